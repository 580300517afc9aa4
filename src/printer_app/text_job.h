// A text job of the Printer Application, printed by the program's own job driver exactly as
// the command line prints it: the stored settings, the printer's defaults and the job's options
// on them, the spooled document as the one file, the job's bytes into the printer's device.
// Nothing of the job names a file: the text's dot commands open none and the job prints with
// the built-in soft font.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "printer_app/job_options.h"

// Where a job's bytes go. write() is false when the printer stopped taking them; note() then
// says what happened, naming the device.
class JobOutput {
 public:
  virtual ~JobOutput() = default;
  virtual bool write(const char* data, std::size_t n) = 0;
  virtual bool finish() = 0;  // everything written has been handed on
  virtual std::string note() const = 0;
};

struct TextJobRequest {
  std::string path;     // the document, as spooled
  std::string title;    // what the headers' file-name variables show
  IppOptions defaults;  // the printer's
  IppOptions options;   // the job's own, applied after the defaults
};

struct TextJobResult {
  bool completed = false;
  std::string message;                // why not, in one line; empty when completed
  std::vector<std::string> warnings;  // what was skipped, one line each
};

// Checks the options as the job would apply them; false with the reason.
bool validTextOptions(const IppOptions& defaults, const IppOptions& options, std::string* error);

// Prints the job into out. Throws nothing.
TextJobResult printTextJob(const TextJobRequest& request, JobOutput& out);

// Makes the job's device known to the program's device table, once (printTextJob does it too).
void addJobOutputKind();
