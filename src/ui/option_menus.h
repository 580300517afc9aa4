// The option screens: the print options of Settings one per row, each saying its value in words,
// changed with + and - or the mouse buttons. Item n is on screen row n mod 100 + 10; the number is
// also its help topic.
#pragma once

struct FrontEnd;

enum class OptionAction { Draw = 0, Increase = 1, Decrease = 2, HotKeys = 4 };

// Runs one option screen over the items first..last until F3, Esc or a click outside the rows.
// The single item 1001 opens the dialog that names the files to print instead.
void runOptionSubmenu(FrontEnd& run, int first, int last);

// Redraws rows 9-24 of the open submenu (for 1001: runs the files dialog).
void drawOptionScreen(FrontEnd& run);

// Performs the action on the item and draws its row at column left, width cells wide, selected
// when it is the current item. HotKeys draws nothing and gives the characters that select the
// item; every other action gives nullptr.
const char* optionItem(FrontEnd& run, int left, int width, int item, OptionAction action);

// A refused key or value: the error beep, help topic 1200 + n, then the option screen again.
void complain(FrontEnd& run, int n);
