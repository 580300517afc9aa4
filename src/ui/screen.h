// Drawing primitives, beeps, keys and the mouse over the text page. Rows 0-24 and columns 0-79,
// counted from 0; every primitive clips to the page. Labels are in the program's form (names
// from outside hold characters beyond code page 437) and may hold the hot-key marker: it takes
// no cell, and the character after it is drawn in hotKeyAttr.
#pragma once

#include <string>
#include <string_view>

#include "ui/text_page.h"

struct FrontEnd;

inline constexpr unsigned char kBackgroundChar = 0xB0;  // light shade, in normalAttr

// Chooses the colour or the monochrome attributes, as the backend can show them (colour when
// there is no backend).
void detectDisplay(Screen& screen);

// Sets rows top..bottom, columns left..right (inclusive) to ch in attr.
void fillRect(Screen& screen, int left, int right, int top, int bottom, unsigned char ch,
              unsigned char attr);
// Fills whole rows top..bottom with the background.
void fillBackground(Screen& screen, int top, int bottom);

// Top and bottom borders of a double frame with a title in the top border; rows drawn by
// drawOptionRow supply the sides. The bottom border is on row top + height.
void drawTitledFrame(Screen& screen, int top, int left, int right, int height, const char* title);

// One row of an option list, columns left to left + width + 1, the text in columns left + 3 to
// left + width. A selected row gets the pointer and the hardware cursor.
void drawOptionRow(Screen& screen, int left, int width, int row, const char* text, bool selected);

// A centred, double-framed window of lines (ended by a null entry; at most 23 lines of 76 cells
// are shown). Returns its top row: below 9 means the banner rows were covered.
int showMessageWindow(FrontEnd& run, const char* const* lines, bool withLayoutPreview);

// A name in the program's form as label text that shows it as it stands: each marker byte is
// doubled (a character form is copied whole, whatever its bytes).
std::string nameAsLabel(std::string_view name, unsigned char marker);
// The end of a text in the program's form that fits in `cells` cells.
std::string_view lastCells(std::string_view text, int cells);

// The hardware cursor, in cells from 0. parkCursor puts it in the bottom-right cell.
void setCursor(Screen& screen, int row, int column);
void parkCursor(Screen& screen);
// Writes text at the hardware cursor as a console would: the cells keep their attributes and
// the cursor moves on; nothing is written past column 79.
void consoleWrite(Screen& screen, const char* text);

// Lines that go to standard output while the full screen is up: shown on row 0 and kept for the
// normal screen at the end of the run. text is as the rest of the program holds it (names in
// the bytes of the file system); it ends without a line end.
void showOutputLine(FrontEnd& run, const std::string& text);

// The tones asked of the backend; neither waits for its tone to end.
void menuBeep(Screen& screen);   // 100 Hz, 100 ms
void errorBeep(Screen& screen);  // 300 Hz, 300 ms

// Keys: an ordinary key gives its character code, an extended key 0 and then its scan code.
// Without a backend no key is ever waiting and readKey gives Esc (27). Unless a ClickWait runs,
// both drop the clicks made so far: the screen waiting for a key alone has no use for them.
bool keyWaiting(Screen& screen);
int readKey(Screen& screen);

// Held by a screen while it waits for a key or a click. Presses and releases are kept for
// mousePoll only then; a click made on a screen that does not read the mouse is dropped by its
// wait for a key, and so never acts later on another screen.
class ClickWait {
 public:
  explicit ClickWait(Screen& screen) : screen_(screen), outer_(screen.mouse.readingClicks) {
    screen.mouse.readingClicks = true;
  }
  ~ClickWait() { screen_.mouse.readingClicks = outer_; }
  ClickWait(const ClickWait&) = delete;
  ClickWait& operator=(const ClickWait&) = delete;

 private:
  Screen& screen_;
  bool outer_;
};

// Held by a text field while it edits: pasted text reaches it as typed characters (it reaches no
// other screen). When the outermost one ends, the input already waiting is dropped, so that keys
// typed or pasted ahead of the field's end never act as commands on the screen after it.
class TextEntry {
 public:
  explicit TextEntry(Screen& screen) : screen_(screen), outer_(screen.takingText) {
    screen.takingText = true;
  }
  ~TextEntry();
  TextEntry(const TextEntry&) = delete;
  TextEntry& operator=(const TextEntry&) = delete;

 private:
  Screen& screen_;
  bool outer_;
};

// The mouse; its state is screen.mouse. Without a mouse nothing is shown and no click reported.
void mouseInit(Screen& screen);
void mouseShowPointer(Screen& screen);
void mouseHidePointer(Screen& screen);
// True when a button went down since the previous poll; the pointer cell is then taken.
bool mousePoll(Screen& screen);
void mouseReset(Screen& screen);
