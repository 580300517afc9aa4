// The filter's job log: the status lines that the print server keeps for a job (INFO:, WARNING:,
// ERROR:, PAGE:) and shows its users (lpstat -l, the web pages). They speak of the job, the queue
// and its options, never of the program's command line or devices: the messages of the run's
// end and of the program's status are said again here in those terms.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/job_view.h"

struct Termination;

// Writes each line of text with the prefix ("INFO", "ERROR") as CUPS reads them.
void logLines(std::FILE* log, const char* prefix, const std::string& text);

// Why the program refused one of its options (a word of tilo-options), as the end of the run
// that the option alone made says it.
std::string optionRefusal(const Termination& t);

// The end of the run for the job log: its lines without their prefix, and whether it completed.
// `pdf`: the job was made as a PDF.
std::vector<std::string> endOfRun(const Termination& t, bool pdf, bool* completed);

// What the job shows while it prints, as INFO: lines: the font it prints with (once), the lines
// for the user; as a WARNING: line each kind of dot command of the document that was skipped
// because it would open a file (once for the document); and a "PAGE: N COPIES" line for each
// printed side sent, as the server counts pages (the sides of a two-sided sheet each count, as the
// server's own filters count them; the sides that odd-only or even-only printing skips do not).
class FilterLog : public JobView {
 public:
  explicit FilterLog(std::FILE* log) : log_(log) {}
  std::FILE* stream() const { return log_; }
  // The copies the printer makes of each side from now on.
  void setCopies(int copies) { copies_ = copies; }
  // The job is made as a PDF, not sent to a printer in PCL.
  void setPdf(bool pdf) { pdf_ = pdf; }
  int pagesSent() const { return pages_; }
  void sideSent(int side) override;
  void fontDownload(std::string_view status) override;
  void userLine(const std::string& line) override;
  void dotCommandRefused(std::string_view keyword) override;

 private:
  std::FILE* log_;
  int copies_ = 1;
  bool pdf_ = false;
  int pages_ = 0;  // sides sent, over every set of the job
  std::string lastFontStatus_;
  std::vector<std::string> refused_;  // the keywords already told
};
