// Line output: a finished output line is printed at its absolute place in the current page box,
// in one piece or, justified, word by word. Positions are printer coordinates in dots.
#pragma once

#include "pcl/pcl.h"

struct TextFlow;

// Room for the printable form of a full output line even when every character is an escape
// printed as a glyph (six bytes each), so no line is ever cut.
inline constexpr int kPrintLineSize = 6 * 511 + 1;

struct LineOutput {
  char printLine[kPrintLineSize];
  LineForms forms;
};

void emitLine(TextFlow& flow, const char* text);

// emitLine for a line of n characters known to hold no escape.
void emitPlainLine(TextFlow& flow, const char* text, int n);

// The printable form of a line: a doubled escape becomes one real escape (a printer command),
// a single escape and a decoded symbol's form print as glyphs. Stops before a form that would
// not fit in size bytes.
void makePrintable(const char* source, char* target, int size);

// Prints a line already in its printable form (n bytes) at the next line place of the box: its
// grey bar, the line number (length is that of the output line it was made from), the text in
// one piece or justified, then the box advances.
void printFinishedLine(TextFlow& flow, char* printable, int n, int length);
