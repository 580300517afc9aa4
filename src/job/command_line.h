// The command line: options override the stored defaults for this run, file specifications are
// collected for printing. A bad option ends the run with its code before anything is opened.
#pragma once

#include <string_view>

#include "base/job_view.h"
#include "base/settings.h"
#include "job/input_files.h"
#include "textflow/source_styles.h"

// What an argument is.
enum class ArgumentKind {
  FileSpec,  // a file specification: anything that is no option, and "-" (standard input)
  Action,    // an option that asks the run for something of its own: --help, --version, --save
  Setting,   // an option that sets something (a bad one among them too)
};
ArgumentKind argumentKind(std::string_view arg);

// The option that stores the settings of the command line in the user's settings file.
inline constexpr std::string_view kSaveOption = "--save";

// What the options of one source (the command line, one settings file) have given so far: the
// header lines of each kind, so that the next --sheet-header of a source adds a line and the
// first replaces the stored ones.
struct OptionSource {
  int headerLinesGiven[3] = {0, 0, 0};
};

// Applies one option that sets something to the settings and the highlighting asked for; an
// option of two dashes takes its value only after "=". Ends the run with the option's code, the
// argument as the context, when it is bad. Without a source, the option is a source of its own.
void applySetting(Settings& settings, SourceStyles& styles, const char* arg, OptionSource& source);
void applySetting(Settings& settings, SourceStyles& styles, const char* arg);

// The device that the command line names last becomes the run's device at once, so that a
// message about anything before it already goes where the messages of that device's runs go.
void takeCommandLineDevice(Settings& settings, int argc, const char* const* argv);

// Applies the arguments to the settings, the files to print and the highlighting asked for, one
// step of work each; --version shows `version` (the stored block's). Ends the run with the code of
// a bad option, its argument as the context, or with the text of --help or --version. --save is
// an option only where saveAsked is given: it is set then.
void parseCommandLine(Settings& settings, InputFiles& files, SourceStyles& styles,
                      Progress progress, std::string_view version, int argc,
                      const char* const* argv, bool* saveAsked = nullptr);

// Whether the argument is an option of two dashes that takes the next argument as its value
// ("--copies" of "--copies 3").
bool takesNextArgument(std::string_view arg);

// The usage text of --help.
const char* usageText();
