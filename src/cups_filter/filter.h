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

#include "cups_filter/filter_log.h"

class Highlighter;
struct Run;
struct Termination;

// What the filter prints: one document of the job, or one of its banner pages.
struct FilterDocument {
  std::string file;      // the file to print; empty for standard input
  std::string name;      // what its headers call it: the document's own name, else the title
  std::string owner;     // the job's user, as the server names it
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

// Sets up the run from the filter's arguments (argv[1..5] job-id user title copies options,
// argv[6] the file, if any): the stored defaults, the queue's defaults from its PPD ($PPD), the
// job's options (cups_filter/job_options.h), then tilo-options through the program's own command
// line, each option on its own: one that the program refuses is left out with a warning, and the
// job prints with the rest. Then the file or standard input, the title that the file variables
// show, the job's user for %us, the printer on standard output. Nothing of the job names a file:
// tilo-options that would (-D, -N with a name, --render) and words that are no options are left
// out with a warning, and the text's dot commands open no file (textOpensFiles off); the stored
// settings, the administrator's, keep their fonts. False, with the reason in *error, for
// arguments the filter cannot take; warnings, each a line, go to *warnings.
bool prepareFilterRun(Run& run, int argc, const char* const* argv, std::string* error,
                      std::vector<std::string>* warnings);
// The same for a document read already: its file (standard input when empty) and its name.
void prepareDocumentRun(Run& run, const char* program, const std::string& options,
                        const FilterDocument& document, std::vector<std::string>* warnings);

// Makes "-" the device on standard output, the one printer of the filter.
void addStandardOutputKind();

// Writes the end of the run as status lines and gives the exit status: 0 after "Completed",
// else 1 with what went wrong as ERROR: lines (cups_filter/filter_log.h).
int finishFilterRun(const Termination& end, std::FILE* log);

// The whole filter: the arguments, the banner page or the document, once or as whole sets, the
// status lines in `log`; the exit status. The run's highlighter is `highlighter` (may be null).
int runFilter(int argc, const char* const* argv, FilterLog& log, Highlighter* highlighter);
