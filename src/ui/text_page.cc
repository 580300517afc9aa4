// The in-memory text page: 25 rows of 80 cells, rows and columns from 0. Writes here are memory
// writes only; screenChanged lets the backend know.
#include "ui/text_page.h"

#include "pcl/page_fonts.h"
#include "platform/cp437.h"
#include "platform/text_file.h"
#include "ui/screen_backend.h"

PageCharacter pageCharacterAt(std::string_view text, std::size_t at) {
  const char* p = text.data() + at;
  const std::size_t left = text.size() - at;
  if (p[0] == '\x1b' && left >= kCharFormSize && isCharForm(p)) {
    PageCharacter c = pageCharacterOf(charFormCode(p));
    c.bytes = kCharFormSize;
    return c;
  }
  if (p[0] == '\x1b' && left >= kGlyphFormSize && isGlyphForm(p)) {
    return {glyphFormCode(p), 0, 1, kGlyphFormSize};
  }
  return {static_cast<unsigned char>(p[0]), 0, 1, 1};
}

PageCharacter pageCharacterOf(char32_t u) {
  if (unicodeToCp437(u) >= 0) return {cp437FromUnicode(u), 0, 1, 0};
  const bool shown = u >= 0xA0 && u < 0x110000 && !(u >= 0xD800 && u < 0xE000);
  const int cells = shown ? charCells(u) : 0;
  if (cells < 1 || cells > 2) return {'?', 0, 1, 0};
  return {'?', u, cells, 0};
}

int textCells(std::string_view text) {
  int cells = 0;
  for (std::size_t i = 0; i < text.size();) {
    const PageCharacter c = pageCharacterAt(text, i);
    cells += c.cells;
    i += static_cast<std::size_t>(c.bytes);
  }
  return cells;
}

bool putPageCharacter(Screen& screen, int row, int column, int end, const PageCharacter& c,
                      unsigned char attr) {
  if (end > kScreenColumns) end = kScreenColumns;
  if (row < 0 || row >= kScreenRows || column < 0 || column + c.cells > end) return false;
  Cell* cell = &screen.cells[row][column];
  cell[0] = {c.ch, attr, c.u};
  if (c.cells == 2) cell[1] = {' ', attr, kRightHalf};
  return true;
}

void writeRow(Screen& screen, unsigned char attr, int row, const char* text) {
  if (row < 0 || row >= kScreenRows) return;
  const std::string_view t = text ? text : "";
  Cell* cells = screen.cells[row];
  int c = 0;
  for (std::size_t i = 0; i < t.size() && c < kScreenColumns;) {
    const PageCharacter ch = pageCharacterAt(t, i);
    if (!putPageCharacter(screen, row, c, kScreenColumns, ch, attr)) break;
    c += ch.cells;
    i += static_cast<std::size_t>(ch.bytes);
  }
  for (; c < kScreenColumns; ++c) cells[c] = {' ', attr};
  screenChanged(screen);
}

void notifyBackend(Screen& screen) {
  screen.backend->changed(screen);
}

void clearScreen(Screen& screen) {
  for (auto& row : screen.cells) {
    for (Cell& cell : row) cell = {' ', 0x07};
  }
  screen.cursorRow = screen.cursorColumn = 0;
  screenChanged(screen);
}
