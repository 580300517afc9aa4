// The CUPS filter tilo-cups. The print server runs it for each job of a queue whose PPD names
// it, with the job's number, user, title, copies and options and the spooled file (or the
// document on standard input); the PCL goes to standard output, asking the printer for the
// copies, and the status lines, each
// with its INFO:, WARNING: or ERROR: prefix, to standard error. It never shows a screen and
// never stores settings.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "base/job_view.h"

struct Run;
struct Settings;
struct Termination;

// Maps the job's options, as the options argument holds them, onto the settings: number-up,
// PageSize or media, sides or Duplex, page-set. Other options are the server's business and are
// ignored. The words of tilo-options are added to *programOptions. False, with the reason in
// *error, for a value of a mapped option that the filter does not know.
bool applyJobOptions(const std::string& options, Settings& settings,
                     std::vector<std::string>* programOptions, std::string* error);

// Sets up the run from the filter's arguments (argv[1..5] job-id user title copies options,
// argv[6] the file, if any): the stored defaults, the job's options, then tilo-options through
// the program's own command line (a bad one ends through terminate with its code), the file or
// standard input, the title that the file variables show, the printer on standard output.
// Nothing of the job names a file: tilo-options that would (-D, -N with a name, --render) are
// left out with a warning, and the text's dot commands open no file (textOpensFiles off); the
// stored settings, the administrator's, keep their fonts. False, with the reason in *error, for
// arguments the filter cannot take; warnings, each a line, go to *warnings.
bool prepareFilterRun(Run& run, int argc, const char* const* argv, std::string* error,
                      std::vector<std::string>* warnings);

// Makes "-" the device on standard output, the one printer of the filter.
void addStandardOutputKind();

// Writes the end of the run as status lines and gives the exit status: 0 after "Completed",
// else 1 with the message and its context as ERROR: lines.
int finishFilterRun(const Termination& end, std::FILE* log);

// Writes each line of text with the prefix ("INFO", "ERROR") as CUPS reads them.
void logLines(std::FILE* log, const char* prefix, const std::string& text);

// What the job shows while it prints, as INFO: lines: the font download, the lines for the user;
// and as a WARNING: line each kind of dot command of the document that was skipped because it
// would open a file (once for the document).
class FilterLog : public JobView {
 public:
  explicit FilterLog(std::FILE* log) : log_(log) {}
  void fontDownload(std::string_view status) override;
  void userLine(const std::string& line) override;
  void dotCommandRefused(std::string_view keyword) override;

 private:
  std::FILE* log_;
  std::vector<std::string> refused_;  // the keywords already told
};
