// The printer output of a job: the device stream, the discard stream for skipped sheets, and
// the one of them that receives page output now.
#pragma once

#include "layout/printer_streams.h"

struct Run;
struct Settings;

void openPrinter(Run& run);

// The device "-" (or "pdf:-", the job as a PDF) is standard output: it then carries the job's bytes
// and nothing else, and every message of the run goes to standard error. Asked each time a
// message is written, since the menu may change the device.
bool jobOnStandardOutput(const Settings& settings);

// The soft font step of the printer start: built-in fonts downloaded or measured, or the user's
// font file downloaded or selected as resident, as the settings say.
void loadSoftFont(Run& run);
void endJob(Run& run);
