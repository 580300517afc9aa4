// The 80 x 25 text page: cells of a code page 437 character and a PC attribute byte. Every
// screen of the program writes here; a terminal backend shows it. Rows and columns count from 0.
#pragma once

#include <cstdint>

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

struct Cell {
  unsigned char ch = ' ';
  unsigned char attr = 0x07;
};

class ScreenBackend;

struct Screen {
  Cell cells[kScreenRows][kScreenColumns];
  bool monochrome = false;
  unsigned char normalAttr = 0x71;
  unsigned char itemAttr = 0x70;
  unsigned char hotKeyAttr = 0x74;
  unsigned char selectedAttr = 0x71;
  unsigned char hotKeyMarker = 0xFE;
  int cursorRow = 0;
  int cursorColumn = 0;
  // Where the page is shown; none when standard input or output is not a terminal.
  ScreenBackend* backend = nullptr;
  unsigned changes = 0;  // cell writes since the backend last looked
};

// Writes all 80 cells of a row: the text while it lasts, then blanks; every cell gets attr.
void writeRow(Screen& screen, unsigned char attr, int row, const char* text);

// Tells the backend that cells changed; it refreshes the terminal at its own pace.
void screenChanged(Screen& screen);

// Every cell a blank in attribute 0x07, the cursor at the top left.
void clearScreen(Screen& screen);
