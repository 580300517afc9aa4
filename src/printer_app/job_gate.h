// One job at a time on a printer's device, and each job printed once. PAPPL 1.3.1 looks whether
// a printer is busy before it takes the printer's lock, so clients that finish sending at the
// same moment can each start the same pending job; the gate keeps such a second start from
// printing and from running beside the first, and the check for the next job runs one at a time
// until the job it started has been taken (job_gate.cc).
#pragma once

#include <pappl/pappl.h>

class DeviceTurn {
 public:
  // Waits until the printer's device is free or already the job's own, then holds it.
  DeviceTurn(pappl_printer_t* printer, int jobId);
  ~DeviceTurn();
  DeviceTurn(const DeviceTurn&) = delete;
  DeviceTurn& operator=(const DeviceTurn&) = delete;

  // The first turn of this job on this printer: false for a start of a job that has already
  // printed or is printing, which then must print nothing.
  bool first() const { return first_; }

 private:
  pappl_printer_t* printer_;
  int jobId_;
  bool first_ = false;
};

// The same turn held from a raster job's start to its end (the raster callbacks).
void takeDeviceTurn(pappl_printer_t* printer, int jobId);
void giveDeviceTurn(pappl_printer_t* printer, int jobId);

// Forgets the printer (it was deleted).
void forgetPrinterTurns(pappl_printer_t* printer);
