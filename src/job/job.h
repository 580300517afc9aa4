// The job: settings from the stored block and the command line, then the print job itself
// (headers, the printer, the file loop, the end). Front ends call these in this order, with
// whatever they show or ask in between; every run ends through terminate.
#pragma once

#include "job/settings_files.h"

struct Run;

// The start of a run: the default text metrics, the stored block decoded, the settings files
// of `files` applied over it (job/settings_files.h), the command line applied, the version taken
// from the block. With the user's file among the files, --save is an option: the settings are
// then saved into that file and the run ends with the report (code 0, or kSettingsNotSaved).
void loadSettings(Run& run, int argc, const char* const* argv, SettingsFiles files);

// Prints the files of run.files: prepares the headers, opens the printer, flows every file and
// ends the job. Ends with terminate(0), "Completed", or with the code of what failed.
[[noreturn]] void printFiles(Run& run);
