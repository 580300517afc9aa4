// The start-up and job driver: the order of everything in a run, from the settings block to the
// job end. It never returns normally; every run ends through terminate.
#pragma once

struct Run;

[[noreturn]] void runJob(Run& run, int argc, const char* const* argv);

// Start-up metrics of the built-in fonts: 14 dots wide (13 on landscape paper), 16 high.
void resetBuiltinMetrics(Run& run);
