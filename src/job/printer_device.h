// The printer of a job: its device opened from the settings' name, the job set up and the soft
// font on it; whether the job goes to standard output; the job's end.
#pragma once

#include "job/input_files.h"
#include "layout/page.h"

// Before the device is opened, the files to print are looked at: each that gives nothing is
// told, a device that is one of them is refused, and with no file to print the run ends
// (kNoFileToPrint). Then the device opens (a device that does not ends the run with code 5), the
// job's set-up and its soft font go to it, and the stream of the first side is chosen.
void openPrinter(PageLayout& page, InputFiles& files);

// The settings' device is standard output, as the kind of device says (the kinds that "-" and
// "pdf:-" stand for): it then carries the job's bytes and nothing else, and every message of the
// run goes to standard error. Asked each time a message is written, since the menu may change
// the device.
bool jobOnStandardOutput(const Settings& settings);

// The soft font step of the printer start: built-in fonts downloaded or measured, or the user's
// font file downloaded or selected as resident, as the settings say.
void loadSoftFont(PageLayout& page);
// The job's end: the last sheet's bottom header, the reset, the device ended, its receipt told;
// code 5 when the device says that not every byte arrived.
void endJob(PageLayout& page);
