// Termination codes, their messages, and the end of the run.
#include "base/termination.h"

#include <cstdio>
#include <cstring>

#include "job/run.h"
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

void setCurrentArg(Run& run, const char* text) {
  std::size_t n = std::strlen(text);
  if (n > kCurrentArgSize - 1) n = kCurrentArgSize - 1;
  std::memcpy(run.currentArg, text, n);
  run.currentArg[n] = '\0';
}

void clearCurrentArg(Run& run) {
  run.currentArg[0] = ' ';
  run.currentArg[1] = '\0';
}

void terminate(Run& run, int code) {
  run.view->runEnds(code);
  throw Termination{code, {}};
}

void reportToUser(Run& run, const std::string& line) {
  run.view->userLine(line);
}

void finishWithText(Run&, std::string text) {
  throw Termination{0, std::move(text)};
}

std::string terminationOutput(const Run& run, const Termination& t) {
  std::string out = t.text.empty() ? std::string(terminationMessage(t.code)) + "\n" : t.text;
  if (t.text.empty() && run.currentArg[0] != ' ' && run.currentArg[0] != '\0') {
    out += shownArg(run.currentArg);
    out += '\n';
  }
  if (t.text.empty() && !run.terminationNote.empty()) out += run.terminationNote + '\n';
  return out;
}
