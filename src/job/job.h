// The job: settings from the stored block and the command line, then the print job itself
// (headers, the printer, the file loop, the end). Front ends call these in this order, with
// whatever they show or ask in between; every run ends through terminate.
#pragma once

struct Run;

// The start of a run: the default text metrics, the stored block decoded, the command line
// applied, the version taken from the block.
void loadSettings(Run& run, int argc, const char* const* argv);

// Prints the files of run.files: prepares the headers, opens the printer, flows every file and
// ends the job. Ends with terminate(0), "Completed", or with the code of what failed.
[[noreturn]] void printFiles(Run& run);
