// Termination codes, their messages, and the end of the run.
#include "base/termination.h"

#include <cstdio>
#include <cstring>

#include "platform/cp437.h"
#include "platform/text_file.h"

namespace {

struct Message {
  int code;
  const char* text;
};

constexpr Message kMessages[] = {
    {0, "Completed"},
    {2, "-Ifontid must be between 0 and 32767"},
    {4, "Bad - code;  enter TILO with no args for list"},
    {5, "Unable to access printer.  Use correct device with -D"},
    {6, "-Ttab must be between 1 and 9"},
    {7, "-S paper size must be between 1 and 4"},
    {9, "-Rrows must be between 1 and 5"},
    {10, "-Ccols must be between 1 and 5"},
    {11, "-Lleading must be between 0 and 999"},
    {12, "-MXmargin: X must be L, R, T, or B"},
    {13, "-MXmargin out of range (100-500)"},
    {14, "-Nfilename - Can't open font filename"},
    {15, "-Nfilename - filename not a font file"},
    {16, ".XX - Can't recognize embedded dot command"},
    {17, ".XX - value out of range"},
    {18, ".IN filename - can't open file "},
    {19, ".IN - nesting limit exceeded"},
    {kNoFileToPrint, "No file to print; nothing was sent to the printer"},
    {kBadSettingsFile, "A settings file cannot be used"},
    {kSettingsNotSaved, "Unable to save settings"},
};

// The context line as the terminal shows it. It comes from outside (a name, a line of a file), so
// its control bytes, and the symbols decoded into the text, show as their glyphs and never act;
// a line feed inside it shows as '?', and a line of a file keeps its own end.
std::string shownArg(std::string_view arg) {
  const bool lineEnd = !arg.empty() && arg.back() == '\n';
  if (lineEnd) arg.remove_suffix(1);
  std::string out;
  for (std::size_t i = 0; i < arg.size(); ++i) {
    const auto c = static_cast<unsigned char>(arg[i]);
    if (c >= 0x20) {
      out += arg[i];
    } else if (c == '\n') {
      out += '?';
    } else if (i + kGlyphFormSize <= arg.size() && isGlyphForm(arg.data() + i)) {
      appendUtf8(out, glyphFormCode(arg.data() + i));
      i += kGlyphFormSize - 1;
    } else {
      appendUtf8(out, c);
    }
  }
  if (lineEnd) out += '\n';
  return out;
}

}  // namespace

const char* terminationMessage(int code) {
  for (const Message& m : kMessages) {
    if (m.code == code) return m.text;
  }
  return "No message";
}

void terminate(int code) {
  throw Termination{code, {}, {}, {}, true};
}

void terminate(int code, const char* context, std::string note) {
  std::size_t n = std::strlen(context);
  if (n > kContextSize - 1) n = kContextSize - 1;
  throw Termination{code, {}, std::string(context, n), std::move(note), true};
}

void terminateWithMessage(int code, std::string message, std::string_view context) {
  if (context.size() > kContextSize - 1) context = context.substr(0, kContextSize - 1);
  throw Termination{code, std::move(message), std::string(context), {}, true};
}

std::string shownContext(std::string_view text) {
  return shownArg(text);
}

void finishWithText(std::string text, int code) {
  throw Termination{code, std::move(text), {}, {}, false};
}

void tellView(JobView& view, Termination& t) {
  if (!t.tellsView) return;
  t.tellsView = false;
  view.runEnds(t.code);
}

std::string terminationOutput(const Termination& t) {
  if (!t.text.empty()) return t.text;
  std::string out = std::string(terminationMessage(t.code)) + "\n";
  if (!t.context.empty() && t.context[0] != ' ') {
    out += shownArg(t.context);
    out += '\n';
  }
  if (!t.note.empty()) out += t.note + '\n';
  return out;
}
