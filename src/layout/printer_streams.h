// The printer output of a job: the device stream, the discard stream for skipped sheets, and
// the one of them that receives page output now; and the end of a run whose printer failed.
#pragma once

#include <sys/types.h>

#include <string>

#include "base/job_view.h"
#include "base/settings.h"
#include "platform/out_stream.h"

struct PrinterStreams {
  OutStream printer;  // the device itself
  OutStream discard;  // swallows the sheets that odd-only or even-only printing skips
  OutStream* output = nullptr;
  bool discardAll = false;  // the job goes nowhere: a pass that only measures it
  // The file the printer stream writes, so that it is never read back as input.
  bool identified = false;
  dev_t device = 0;
  ino_t inode = 0;
  // What the printer took so far: the side it took last (0: none yet), the counts of the job's
  // end, and the file (its stamp's serial) and sheet of paper counted last.
  int lastSideSent = 0;
  JobSummary sent;
  int lastFileSent = 0;
  int lastPaperSent = 0;
};

// The stream of sheet side `sideNumber`: the discard stream for a side that the settings skip.
// On two-sided paper each side that prints keeps its own face of its own sheet: after skipped
// sides the printer is turned to that face first.
void selectOutputStream(PrinterStreams& streams, const Settings& settings, int sideNumber);

// A page box begins on the side being printed; fileSerial is its file's stamp serial.
void countPageBox(PrinterStreams& streams, int fileSerial);
// Side `sideNumber` went to the printer whole.
void countSideSent(PrinterStreams& streams, const Settings& settings, int sideNumber);

// Ends the run with code 5: the device's name, and the note (control bytes shown as '?').
[[noreturn]] void printerFailed(const std::string& deviceName, std::string note);

// Ends the run with code 5 when the printer stopped taking the job before its end: the device
// name, and what the device says happened.
[[noreturn]] void printerStopped(const PrinterStreams& streams, const Settings& settings);

// Flushes and closes both streams; false when some bytes did not reach the device.
bool closePrinterStreams(PrinterStreams& streams);

// Held while a job prints: a run that leaves before endJob has ended the printer (a termination
// of any kind) abandons the job on it, so that pictures of a job that did not complete never
// replace earlier ones.
class PrinterJobGuard {
 public:
  explicit PrinterJobGuard(PrinterStreams& streams) : streams_(streams) {}
  ~PrinterJobGuard();
  PrinterJobGuard(const PrinterJobGuard&) = delete;
  PrinterJobGuard& operator=(const PrinterJobGuard&) = delete;

 private:
  PrinterStreams& streams_;
};
