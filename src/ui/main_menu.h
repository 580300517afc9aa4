// The main menu: the title banner on the top rows and nine entries below it, each named by the
// number of its function key, in two columns of boxed slots (screen rows 9-23, columns 5-75).
#pragma once

struct FrontEnd;

// The highlighted entries of the main menu and the state of the option submenu open from it.
// Entries are named by their function-key numbers (1, 2, 3, 5, 6, ..., 10), items by their
// numbers (601-905, 1001).
struct MenuState {
  int menuCurrent = 2;
  int menuPrevious = 2;  // highlighted when the last key arrived: what F1 explains
  int firstItem = 0;
  int lastItem = 0;
  int currentItem = 0;
};

// Key codes of the menu: scan codes of function and cursor keys, and this for anything else.
inline constexpr int kMenuKeyWithoutMeaning = 255;

// Runs until the user prints (returns) or quits (ends the run with code 0).
void runMainMenu(FrontEnd& run);

// Waits for a key or click, the banner twinkling meanwhile: the scan code of a function or
// cursor key (digits, Enter, Esc and clicks on entries give the scan codes they stand for).
int readMenuKey(FrontEnd& run);

void drawMainMenu(FrontEnd& run);
void drawMenuEntry(FrontEnd& run, int entry);

// Asks before the settings are written into the program file: the upper-cased answer (0 for an
// extended key).
int confirmCustomize(FrontEnd& run);

// The label of an entry, which is also the title of its option screen.
const char* menuEntryLabel(int entry);
