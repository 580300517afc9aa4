// The command line: options override the stored defaults for this run, file specifications are
// collected for printing. A bad option ends the run with its code before anything is opened.
#pragma once

#include <string_view>

#include "base/job_view.h"
#include "base/settings.h"
#include "job/input_files.h"
#include "textflow/source_styles.h"

// Applies the arguments to the settings, the files to print and the highlighting asked for, one
// step of work each; --version shows `version` (the stored block's). Ends the run with the code of
// a bad option, its argument as the context, or with the text of --help or --version.
void parseCommandLine(Settings& settings, InputFiles& files, SourceStyles& styles,
                      Progress progress, std::string_view version, int argc,
                      const char* const* argv);

// Whether the argument is an option of two dashes that takes the next argument as its value
// ("--copies" of "--copies 3").
bool takesNextArgument(std::string_view arg);

// The usage text of --help.
const char* usageText();
