// The 80 x 25 text page: cells of a code page 437 character and a PC attribute byte, or of a
// character the code page lacks (a name from outside). Every screen of the program writes here;
// a terminal backend shows it. Rows and columns count from 0; the pointer position of the mouse
// is kept in cells too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

// The right half of a character that takes two cells: the backend draws the pair from the left
// cell and passes this one by.
inline constexpr char32_t kRightHalf = 0xFFFFFFFF;

struct Cell {
  unsigned char ch = ' ';
  unsigned char attr = 0x07;
  // 0: ch is the character. Else the character that code page 437 lacks, shown where the
  // terminal can show it (ch is then '?', what it shows elsewhere), or kRightHalf (ch a blank).
  char32_t u = 0;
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

// One character of a text in the program's form (platform/unicode_text.h) as the page shows it:
// a code page 437 code, or a character the code page lacks in one cell or two. A character form
// that no terminal could show (a control, a mark with no cells of its own) is a '?'.
struct PageCharacter {
  unsigned char ch;
  char32_t u;  // 0, or the character beyond the code page (ch is then '?')
  int cells;   // 1 or 2
  int bytes;   // its length in the text
};
PageCharacter pageCharacterAt(std::string_view text, std::size_t at);
// The same for a Unicode character (bytes is 0): its code page 437 code where the code page has
// it (the symbols of codes 9, 10 and 12 as '?').
PageCharacter pageCharacterOf(char32_t u);

// The cells that a text in the program's form takes.
int textCells(std::string_view text);

// Writes one character at a cell of the page, both halves of a wide one; false, and nothing
// written, when it does not fit before column end.
bool putPageCharacter(Screen& screen, int row, int column, int end, const PageCharacter& c,
                      unsigned char attr);

// Writes all 80 cells of a row: the text (in the program's form) while it lasts, then blanks;
// every cell gets attr.
void writeRow(Screen& screen, unsigned char attr, int row, const char* text);

// Tells the backend that cells changed; it refreshes the terminal at its own pace. The banner
// animation changes cells many thousand times a second while printing, so the backend hears of
// every 32nd change only (and of the first after each refresh, which resets the count).
inline void screenChanged(Screen& screen) {
  if ((++screen.changes & 31) == 1 && screen.backend) notifyBackend(screen);
}

// Every cell a blank in attribute 0x07, the cursor at the top left.
void clearScreen(Screen& screen);
