// Line numbers of a listing. An output line shows the number of the first input line whose text
// begins on it; with wrap, the lines of a paragraph that begin on an output line already numbered
// show nowhere. Positions in an output line are counted in its characters.
#include "textflow/line_numbers.h"

#include "pcl/pcl.h"
#include "textflow/text_flow.h"

void restartLineCount(LineNumbers& numbers, int depth) {
  if (depth == 0) {
    numbers = LineNumbers{};
    return;
  }
  numbers.count[depth] = 0;
  numbers.midLine[depth] = false;
}

void countInputPiece(LineNumbers& numbers, int depth, bool full) {
  numbers.started = numbers.midLine[depth] ? 0 : ++numbers.count[depth];
  numbers.midLine[depth] = full;
}

void beginNumberedLine(LineNumbers& numbers, const char* text, int outLen) {
  if (numbers.started == 0) return;  // the rest of a line too long for one read
  // The line before, when its text stands in this output line already, numbers it.
  if (numbers.pending != 0 && numbers.shown == 0 && outLen > numbers.from) {
    numbers.shown = numbers.pending;
  }
  numbers.pending = numbers.started;
  numbers.from = outLen;
  numbers.empty = text[0] == '\n';
}

int takeLineNumber(LineNumbers& numbers, int len) {
  int shown = numbers.shown;
  if (numbers.pending != 0 && (len > numbers.from || (numbers.empty && len == 0))) {
    if (shown == 0) shown = numbers.pending;
    numbers.pending = 0;
  }
  numbers.shown = 0;
  numbers.from = 0;
  return shown;
}

int printLineNumber(TextFlow& flow, int len, int x0, int y) {
  const int number = takeLineNumber(flow.numbering, len);
  const int column = flow.box.numberWidth;
  if (number != 0) {
    char digits[24];
    const int n = static_cast<int>(formatInt(digits, number) - digits);
    // Right-aligned against the blank that ends the column; a number of more than five digits
    // reaches to the left, into the box's inset.
    const int right = x0 + column - flow.metrics.charWidths[static_cast<unsigned char>(' ')];
    printPlainAt(flow.outputStream(), right - textWidth(flow.metrics, digits, n), y,
                 std::string_view(digits, n));
  }
  return x0 + column;
}
