// The in-memory text page: 25 rows of 80 cells, rows and columns from 0. Writes here are memory
// writes only; screenChanged lets the backend know.
#include "ui/text_page.h"

#include "ui/screen_backend.h"

void writeRow(Screen& screen, unsigned char attr, int row, const char* text) {
  if (row < 0 || row >= kScreenRows) return;
  if (text == nullptr) text = "";
  Cell* cells = screen.cells[row];
  int c = 0;
  for (; c < kScreenColumns && text[c] != '\0'; ++c)
    cells[c] = {static_cast<unsigned char>(text[c]), attr};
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
