// The options of a print job on the settings: the queue's defaults from its PPD, then the job's
// own, as the server gives them in the filter's fifth argument (name=value, the text form of
// cupsParseOptions). The standard options of a text job where the program has the feature, the
// program's own options of the PPD (tilo-rows, tilo-columns, ...) and its command-line options in
// tilo-options. Nothing here ends the job: a value the program cannot take is left out, or
// brought to the nearest it can, with a warning that says which. Margins are points (1/72 inch)
// in the options and dots (1/300 inch) in the settings.
#pragma once

#include <string>
#include <vector>

struct Settings;

// What the options ask for beside the settings themselves, which the filter settles once they
// are all known.
struct JobRequest {
  // The program's own options from tilo-options, word by word in order, and those that lp split
  // off its value (lp takes blanks between -o values as separators: -R2 arrives as an option).
  std::vector<std::string> programOptions;
  // Highlighting for the program's --highlight: "" off, "--highlight" (the language the
  // document's name shows) or "--highlight=LANG"; and the option that asked for it.
  std::string highlight;
  std::string highlightAskedBy;
  // The lines an inch (lpi); 0 when not asked for. It becomes the leading for the box that the
  // final settings make.
  double linesPerInch = 0;
  std::string linesPerInchAskedBy;
  std::vector<std::string> warnings;  // one line each
};

// Applies the options, as the filter's fifth argument holds them, onto the settings: the
// program's own options (tilo-rows, ...) first, the standard ones on top of them (the queue's
// defaults of the program's options arrive among the job's, and a job's number-up=4 beats the
// queue's tilo-columns), the PPD's own choices (PageSize, Duplex), which the server derives from
// the standard ones, after those, tilo-options last. number-up=1 leaves the grid as it is: every
// client sends it when nothing was asked for (CUPS's number-up-default), so it cannot be told
// from a job's own; tilo-rows=1 and tilo-columns=1 ask for one box a sheet.
void applyJobOptions(const std::string& options, Settings& settings, JobRequest* request);

// The queue's defaults as options ("PageSize=A4 Duplex=None tilo-columns=3"): the default choice
// of every option of the PPD file (as ppdMarkDefaults marks them), leaving out the program's
// options whose default is "Default" (the settings decide). "" when there is no file; a file
// that cannot be read gives a warning.
std::string queueDefaults(const char* ppdPath, std::vector<std::string>* warnings);

// The leading for lines `linesPerInch` apart: extra dots when that is 0-24, else the lines per box
// of the box as these settings make it (its height below the in-box header, with the built-in
// font). A pitch the program cannot make is brought to the nearest, with a warning.
void applyLinePitch(Settings& settings, JobRequest* request);
