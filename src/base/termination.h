// The single end of every run. `terminate` never returns: it throws a Termination carrying the
// code, the context the message is about and a note, which the front end that started the run
// catches to tell its view, restore the terminal, write the message and exit with the code. Any
// part of the job may end the run so; none needs to know who catches it.
#pragma once

#include <string>
#include <string_view>

#include "base/job_view.h"

inline constexpr int kContextSize = 80;  // a context shows at most 79 characters

// Files were named, and none of them can be printed: the run ends before the printer is opened.
inline constexpr int kNoFileToPrint = 20;
// A settings file that cannot be read, or a line of it that is no option that sets something.
inline constexpr int kBadSettingsFile = 21;
// The settings could not be saved where a run asked (--save).
inline constexpr int kSettingsNotSaved = 22;

struct Termination {
  int code = 0;
  std::string text;     // written in place of the code's message (usage, version, a file's line)
  std::string context;  // the argument, line or name the message is about, cut at 79 characters
  std::string note;     // a line under the context that says what to do, when there is one
  // The run's view is still to hear of this end (JobView::runEnds): every termination of
  // terminate() or terminateWithMessage() until it is told; one of finishWithText never.
  bool tellsView = false;
};

// Tells the view of the run's end, if it is still to hear of it: the first thing whoever
// catches a run's Termination does, before the job is abandoned or the terminal given back.
void tellView(JobView& view, Termination& t);

// The fixed message of a termination code; "No message" for a code without one.
const char* terminationMessage(int code);

// Ends the run with the code; the context (up to its NUL, cut at 79 characters) shows under the
// message unless it is empty or begins with a blank, the note under that.
[[noreturn]] void terminate(int code);
[[noreturn]] void terminate(int code, const char* context, std::string note = {});

// Ends the run with the code and a message of the caller's own in place of the code's (the
// line of a settings file with its file and line number), with its line end; the view is told
// as for terminate. The context is kept for whoever inspects the termination.
[[noreturn]] void terminateWithMessage(int code, std::string message, std::string_view context);

// Ends a run with a text in place of the code's message: one that asked only for a text
// (--help, --version, with exit status 0), or one that a front end cannot start or go on with.
// The run's view is not told.
[[noreturn]] void finishWithText(std::string text, int code = 0);

// Text from outside (a name, a line of a file) as a message shows it: its control bytes never
// act, a line feed shows as '?'.
std::string shownContext(std::string_view text);

// What a front end writes for a termination: the message (or the text), then the context when
// it has one, then the note when there is one, each followed by a line end.
std::string terminationOutput(const Termination& t);
