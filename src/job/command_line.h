// The command line: options override the stored defaults for this run, file specifications are
// collected for printing. A bad option ends the run with its code before anything is opened.
#pragma once

struct Run;

void parseCommandLine(Run& run, int argc, const char* const* argv);

// The usage text of --help.
const char* usageText();
