// The single end of every run. `terminate` never returns: it throws a Termination carrying the
// code, which main catches to restore the terminal, write the message and exit with the code.
#pragma once

#include <string>

struct Run;

inline constexpr int kCurrentArgSize = 80;  // at most 79 characters and a NUL

// Files were named, and none of them can be printed: the run ends before the printer is opened.
inline constexpr int kNoFileToPrint = 20;

struct Termination {
  int code;
  std::string text;  // what is written instead of the code's message (usage, version), if set
};

// The fixed message of a termination code; "No message" for a code without one.
const char* terminationMessage(int code);

// currentArg := text, cut at 79 characters.
void setCurrentArg(Run& run, const char* text);
void clearCurrentArg(Run& run);

[[noreturn]] void terminate(Run& run, int code);

// A line for standard output (the font selection, the save report). While the full screen is up
// it shows on screen row 0 and is written again on the normal screen at the end of the run.
void reportToUser(Run& run, const std::string& line);

// Ends a run that asked only for a text (--help, --version), with exit status 0.
[[noreturn]] void finishWithText(Run& run, std::string text);

// What main writes to standard output for a termination: the message (or the text), then
// currentArg when its first character is not a blank, then the run's termination note when it
// has one, each followed by a line end.
std::string terminationOutput(const Run& run, const Termination& t);
