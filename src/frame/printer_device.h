// The printer output of a job: the device stream, the discard stream for skipped sheets, and
// the one of them that receives page output now.
#pragma once

#include <sys/types.h>

#include "platform/out_stream.h"

struct Run;
struct Settings;

struct PrinterStreams {
  OutStream printer;  // the device itself
  OutStream discard;  // swallows the sheets that odd-only or even-only printing skips
  OutStream* output = nullptr;
  bool discardAll = false;  // the job goes nowhere: a pass that only measures it
  // The file the printer stream writes, so that it is never read back as input.
  bool identified = false;
  dev_t device = 0;
  ino_t inode = 0;
};

void openPrinter(Run& run);

// The device "-" (or "pdf:-", the job as a PDF) is standard output: it then carries the job's bytes
// and nothing else, and every message of the run goes to standard error. Asked each time a
// message is written, since the menu may change the device.
bool jobOnStandardOutput(const Settings& settings);

// The soft font step of the printer start: built-in fonts downloaded or measured, or the user's
// font file downloaded or selected as resident, as the settings say.
void loadSoftFont(Run& run);
void selectOutputStream(Run& run);
void endJob(Run& run);
// Ends the run with code 5 when the printer stopped taking the job before its end: the device
// name, and what the device says happened.
[[noreturn]] void printerStopped(Run& run);

// Flushes and closes both streams; false when some bytes did not reach the device.
bool closePrinterStreams(Run& run);

// Held while a job prints: a run that leaves before endJob has ended the printer (a termination
// of any kind) abandons the job on it, so that pictures of a job that did not complete never
// replace earlier ones.
class PrinterJobGuard {
 public:
  explicit PrinterJobGuard(Run& run) : run_(run) {}
  ~PrinterJobGuard();
  PrinterJobGuard(const PrinterJobGuard&) = delete;
  PrinterJobGuard& operator=(const PrinterJobGuard&) = delete;

 private:
  Run& run_;
};
