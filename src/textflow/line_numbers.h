// Line numbers of a listing: each input line's number stands in a column of its own at the left
// of the first output line that holds its text; the lines that continue it get none. The column
// is five of the font's widest digits and a blank wide, in dots; the text area is that much
// narrower. Nothing here runs per line unless the numbers are asked for.
#pragma once

#include "textflow/reader.h"

struct TextFlow;

struct LineNumbers {
  int count[kIncludeLimit] = {};     // lines read of the file at each include depth
  bool midLine[kIncludeLimit] = {};  // the last piece read there ended before its line feed
  int started = 0;     // the number of the line the last read began, 0 when it went on with one
  int pending = 0;     // an input line whose number has not stood at a line yet
  int from = 0;        // where its text begins in the output line being built
  bool empty = false;  // that line is empty: the empty output line it ends is its own
  int shown = 0;       // the number the output line being built shows, when it is settled
};

// A file (depth 0) or an included one (depth above 0) begins: its lines count from 1.
void restartLineCount(LineNumbers& numbers, int depth);

// A piece of a line was read at depth; `full` when it ended before the line's line feed.
void countInputPiece(LineNumbers& numbers, int depth, bool full);

// The line just read begins to go into the output line, which holds `outLen` characters.
void beginNumberedLine(LineNumbers& numbers, const char* text, int outLen);

// The number that an output line of `len` characters shows as it goes out (0: none), after
// which the next output line begins.
int takeLineNumber(LineNumbers& numbers, int len);

// Prints the output line's number, if it shows one, right-aligned in the number column that
// begins at x0; returns where the line's text begins.
int printLineNumber(TextFlow& flow, int len, int x0, int y);
