// The layout preview. Each box is a single-line frame around w x h blank cells, w and h chosen by
// the count of boxes in that direction so that the picture keeps about the same size.
#include "ui/layout_preview.h"

#include <array>
#include <cstdio>

#include "ui/front_end.h"
#include "ui/keys.h"
#include "ui/option_menus.h"
#include "ui/screen.h"

namespace {

constexpr int kTop = 8;
constexpr int kLeft = 29;
constexpr int kSettingsColumn = 15;
constexpr int kInnerWidth[kBoxCountRange.high + 1] = {0, 18, 8, 5, 3, 2};   // by columns
constexpr int kInnerHeight[kBoxCountRange.high + 1] = {0, 13, 5, 3, 2, 1};  // by rows

int countOf(int n) {
  return n < kBoxCountRange.low    ? kBoxCountRange.low
         : n > kBoxCountRange.high ? kBoxCountRange.high
                                   : n;
}

void put(Screen& screen, int row, int column, unsigned char ch) {
  if (row >= 0 && row < kScreenRows && column >= 0 && column < kScreenColumns) {
    screen.cells[row][column] = {ch, screen.normalAttr};
  }
}

void putText(Screen& screen, int row, int column, const char* text) {
  for (; *text != '\0'; ++text) put(screen, row, column++, static_cast<unsigned char>(*text));
}

// One screen row across all box columns: the left piece, w fill cells, the right piece, and a
// blank after each box when there are two columns. label(c) may put the box number in.
template <typename Label>
void drawBoxLine(Screen& screen, int row, int columns, int w, unsigned char leftCh,
                 unsigned char fill, unsigned char rightCh, Label label) {
  int x = kLeft;
  for (int c = 0; c < columns; ++c) {
    put(screen, row, x, leftCh);
    for (int i = 0; i < w; ++i) put(screen, row, x + 1 + i, fill);
    label(c, x + 1);
    put(screen, row, x + w + 1, rightCh);
    x += w + 2;
    if (columns == 2) put(screen, row, x++, ' ');
  }
}

constexpr int kRowsColumnsTextLines = 6;
constexpr const char* kRowsColumnsText[kRowsColumnsTextLines] = {
    "TILO prints 1 to 5 rows of 1 to 5 columns of page images",
    "on one side of a piece of paper.",
    "        Press \376R to change the number of \376Rows",
    "        Press \376C to change the number of \376Columns",
    "        Press \376Z to change the order (\376Zigzag)",
    "        Press \376F\3763 when correct.",
};

// The window of the rows and columns screen: its text, then single blanks up to 23 lines, which
// give the picture its room.
const char* const* rowsColumnsWindow() {
  static const auto lines = [] {
    std::array<const char*, 24> l;
    l.fill(" ");
    for (int i = 0; i < kRowsColumnsTextLines; ++i) l[i] = kRowsColumnsText[i];
    l[23] = nullptr;
    return l;
  }();
  return lines.data();
}

// One key of the rows and columns screen, upper-cased: counts run from 5 back to 1.
void changeLayout(Settings& s, int c) {
  static_assert(kBoxCountRange.low == 1, "the counts step from the highest round to 1");
  if (c == 'R') s.rows = s.rows % kBoxCountRange.high + 1;
  if (c == 'C') s.columns = s.columns % kBoxCountRange.high + 1;
  if (c == 'Z') s.zigzag = !s.zigzag;
}

}  // namespace

void drawLayoutPreview(FrontEnd& run) {
  Screen& screen = run.screen;
  const Settings& s = run.settings;
  const int rows = countOf(s.rows);
  const int columns = countOf(s.columns);
  const int w = kInnerWidth[columns];
  const int h = kInnerHeight[rows];
  const auto noLabel = [](int, int) {};
  int y = kTop;
  for (int r = 0; r < rows; ++r) {
    drawBoxLine(screen, y++, columns, w, 0xDA, 0xC4, 0xBF, noLabel);
    for (int line = 0; line < h; ++line, ++y) {
      drawBoxLine(screen, y, columns, w, 0xB3, ' ', 0xB3, [&](int c, int x) {
        if (line != 0) return;
        const int number = s.zigzag ? r * columns + c + 1 : c * rows + r + 1;
        put(screen, y, x, number < 10 ? ' ' : static_cast<unsigned char>('0' + number / 10));
        put(screen, y, x + 1, static_cast<unsigned char>('0' + number % 10));
      });
    }
    drawBoxLine(screen, y++, columns, w, 0xC0, 0xC4, 0xD9, noLabel);
    if (rows == 2 && r == 0) ++y;
  }
  char text[16];
  putText(screen, 12, kSettingsColumn, s.zigzag ? "ZigZag" : "NoZigZag");
  std::snprintf(text, sizeof text, "%d Columns", columns);
  putText(screen, 13, kSettingsColumn, text);
  std::snprintf(text, sizeof text, "%d Rows", rows);
  putText(screen, 14, kSettingsColumn, text);
  screenChanged(screen);
}

void rowsColumnsScreen(FrontEnd& run) {
  Screen& screen = run.screen;
  parkCursor(screen);
  fillBackground(screen, 0, kScreenRows - 1);
  for (;;) {
    showMessageWindow(run, rowsColumnsWindow(), true);
    const int c = readKey(screen);
    if (c == key::kEsc) break;
    if (c != 0) {
      changeLayout(run.settings, c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
      continue;
    }
    if (readKey(screen) == key::kF3) break;
    fillBackground(screen, 0, kScreenRows - 1);
    complain(run, 3);
    fillBackground(screen, 0, kScreenRows - 1);
  }
  fillBackground(screen, 0, kScreenRows - 1);
  repaintBanner(run);
  drawOptionScreen(run);
}
