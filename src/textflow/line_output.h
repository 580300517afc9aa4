// Line output: a finished output line is printed at its absolute place in the current page box,
// in one piece or, justified, word by word. Positions are printer coordinates in dots.
#pragma once

#include <string_view>

#include "pcl/page_fonts.h"
#include "pcl/pcl.h"
#include "platform/text_file.h"
#include "textflow/line_builder.h"

struct TextFlow;

// Room for the printable form of a full output line even when every character is an escape
// printed as a glyph (six bytes each) or a character form that selects its page font and then
// the text's own font again, so no line is ever cut.
inline constexpr int kPrintLineSize =
    (kOutLineSize / kCharFormSize + 1) * (PageRun::kMostBytes + kMostOwnFontBytes + 6) + 6 * 511 +
    1;

struct LineOutput {
  char printLine[kPrintLineSize];
  LineForms forms;
};

void emitLine(TextFlow& flow, const char* text);

// emitLine for a line of n characters known to hold no escape.
void emitPlainLine(TextFlow& flow, const char* text, int n);

// The printable form of a line: a doubled escape becomes one real escape (a printer command),
// a single escape and a decoded symbol's form print as glyphs, a character form from its page
// font through `run` (with the metrics, a mark over the width of the character before it), or
// as '?' without one. Stops before a form that would not fit in size bytes. Returns its length:
// a page font's code 0 is a NUL byte in it.
int makePrintable(const char* source, char* target, int size, PageRun* run = nullptr,
                  const TextMetrics* metrics = nullptr);

// Prints a line already in its printable form (n bytes) at the next line place of the box: its
// grey bar, the line number (length is that of the output line it was made from), the text in
// one piece or justified, then the box advances.
void printFinishedLine(TextFlow& flow, char* printable, int n, int length);
