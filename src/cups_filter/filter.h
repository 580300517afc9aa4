// The CUPS filter tilo-cups. The print server runs it for each document of a job on a queue whose
// PPD names it, with the job's number, user, title, copies and options and the spooled file (or
// the document on standard input); the PCL or the PDF goes to standard output, and the status
// lines, each with its INFO:, WARNING:, ERROR: or PAGE: prefix, to standard error. Copies are the
// printer's (each side as often as asked; in a PDF, each page as often, as a printer makes them)
// unless they come as whole sets: collated copies are the job printed again. It never shows a
// screen and never stores settings.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "base/job_view.h"

class FilterLog;
class Highlighter;
struct Run;
struct Settings;
struct Termination;

// What the filter prints: one document of the job, or one of its banner pages.
struct FilterDocument {
  std::string file;      // the file to print; empty for standard input
  std::string name;      // what its headers call it: the document's own name, else the title
  int copies = 1;        // 1-32767
  bool collate = false;  // the copies come as whole sets
  bool banner = false;   // a banner page of the job (file is the server's banner description)
};

// Reads the arguments (argv[1..5] job-id user title copies options, argv[6] the file, if any)
// and the environment the server sets. False, with the reason in *error, for arguments the
// filter cannot take.
bool readFilterArguments(int argc, const char* const* argv, FilterDocument* document,
                         std::string* error);

// Every value of an option that the options argument holds more than once, in order (the server
// gives document-name-supplied once for each document of the job).
std::vector<std::string> optionValues(const std::string& options, const std::string& name);

// Copies as whole sets: collate, or multiple-document-handling that asks for collated copies.
bool collatedCopies(const std::string& options);

// The name of the job's document in `file` (the server spools document N of job J as dJJJJJ-NNN,
// after a start banner if the job has one): its document-name-supplied, else the title.
std::string documentName(const std::string& options, const std::string& file,
                         const std::string& title);

// The text of a banner page from the server's description of one (its Show, Header, Notice and
// Footer lines): the job's attributes that the filter knows, one "label: value" line each.
std::string bannerText(const std::string& description, int argc, const char* const* argv);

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
// The same for a document read already: its file (standard input when empty) and its name.
bool prepareDocumentRun(Run& run, const char* program, const std::string& options,
                        const FilterDocument& document, std::string* error,
                        std::vector<std::string>* warnings);

// Makes "-" the device on standard output, the one printer of the filter.
void addStandardOutputKind();

// Writes the end of the run as status lines and gives the exit status: 0 after "Completed",
// else 1 with the message and its context as ERROR: lines.
int finishFilterRun(const Termination& end, std::FILE* log);

// The whole filter: the arguments, the banner page or the document, once or as whole sets, the
// status lines in `log`; the exit status. The run's highlighter is `highlighter` (may be null).
int runFilter(int argc, const char* const* argv, FilterLog& log, Highlighter* highlighter);

// Writes each line of text with the prefix ("INFO", "ERROR") as CUPS reads them.
void logLines(std::FILE* log, const char* prefix, const std::string& text);

// What the job shows while it prints, as INFO: lines: the font download (once), the lines for
// the user; as a WARNING: line each kind of dot command of the document that was skipped because
// it would open a file (once for the document); and a "PAGE: N COPIES" line for each printed side
// sent, as the server counts pages (the sides of a two-sided sheet each count, as the server's
// own filters count them; the sides that odd-only or even-only printing skips do not).
class FilterLog : public JobView {
 public:
  explicit FilterLog(std::FILE* log) : log_(log) {}
  std::FILE* stream() const { return log_; }
  // The copies the printer makes of each side from now on.
  void setCopies(int copies) { copies_ = copies; }
  int pagesSent() const { return pages_; }
  void sideSent(int side) override;
  void fontDownload(std::string_view status) override;
  void userLine(const std::string& line) override;
  void dotCommandRefused(std::string_view keyword) override;

 private:
  std::FILE* log_;
  int copies_ = 1;
  int pages_ = 0;  // sides sent, over every set of the job
  std::string lastFontStatus_;
  std::vector<std::string> refused_;  // the keywords already told
};
