// The 80 x 25 text page: cells of a code page 437 character and a PC attribute byte. Every
// screen of the program writes here; a terminal backend shows it. Rows and columns count from 0;
// the pointer position of the mouse is kept in cells too.
#pragma once

#include <cstdint>

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

struct Cell {
  unsigned char ch = ' ';
  unsigned char attr = 0x07;
  bool operator==(const Cell&) const = default;
};

// What this program knows of the mouse. Button bits: 1 left, 2 right, 4 middle.
struct Mouse {
  bool present = false;  // the backend has a mouse; false until mouseInit
  int buttonCount = 0;
  unsigned lastButtons = 0;  // buttons down at the previous poll
  bool pointerShown = false;
  int pointerColumn = 0;  // cell of the pointer, taken at mouseInit and at each click
  int pointerRow = 0;
  bool leftClicked =
      false;  // at the last poll that saw a button down: went down since the one before
  bool rightClicked = false;
  // A wait that reads the mouse as well as the keys is running (ClickWait, ui/screen.h).
  bool readingClicks = false;
};

class ScreenBackend;
struct Screen;
void notifyBackend(Screen& screen);

struct Screen {
  Cell cells[kScreenRows][kScreenColumns];
  bool monochrome = false;
  unsigned char normalAttr = 0x71;
  unsigned char itemAttr = 0x70;
  unsigned char hotKeyAttr = 0x74;
  unsigned char selectedAttr = 0x71;
  unsigned char hotKeyMarker = 0xFE;
  int cursorRow = 0;  // the hardware cursor
  int cursorColumn = 0;
  Mouse mouse;
  // Where the page is shown; none when standard input or output is not a terminal.
  ScreenBackend* backend = nullptr;
  unsigned changes = 0;  // cell writes since the backend last looked
  // The character typed for the key code just read when code page 437 has none for it, or when
  // its code is one that a control key gives (the code is then '?'), so that a text field can
  // keep what was typed; 0 for every other key.
  char32_t typedCharacter = 0;
  // A text field takes the keys (TextEntry, ui/screen.h): only then does pasted text arrive.
  bool takingText = false;
};

// Writes all 80 cells of a row: the text while it lasts, then blanks; every cell gets attr.
void writeRow(Screen& screen, unsigned char attr, int row, const char* text);

// Tells the backend that cells changed; it refreshes the terminal at its own pace. The banner
// animation changes cells many thousand times a second while printing, so the backend hears of
// every 32nd change only (and of the first after each refresh, which resets the count).
inline void screenChanged(Screen& screen) {
  if ((++screen.changes & 31) == 1 && screen.backend) notifyBackend(screen);
}

// Every cell a blank in attribute 0x07, the cursor at the top left.
void clearScreen(Screen& screen);
