// The main menu. An entry in slot k of a column covers screen rows 9 + 3k to 11 + 3k and
// columns 5-37 (left) or 43-75 (right); key codes are PC scan codes (F1 = 59 ... F10 = 68).
#include "ui/main_menu.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>
#include <string>

#include "base/termination.h"
#include "platform/cp437.h"
#include "platform/unicode_text.h"
#include "ui/front_end.h"
#include "ui/help_screen.h"
#include "ui/keys.h"
#include "ui/option_menus.h"
#include "ui/save_settings.h"
#include "ui/screen.h"

namespace {

struct MenuEntry {
  int number;  // function key, also the help topic
  const char* label;
  int column;  // 0 left, 1 right
  int slot;
  int firstItem, lastItem;  // the option submenu it opens, if any
};

// In the order of Up and Down.
constexpr MenuEntry kEntries[] = {
    {1, "Get Help (Any Time)", 0, 0, 0, 0},
    {2, "Print Now!", 0, 1, 0, 0},
    {3, "Quit Now!", 0, 2, 0, 0},
    {5, "Customize TILO.EXE", 0, 3, 0, 0},
    {6, "About the Input", 1, 0, 601, 605},
    {7, "About the Page Layout", 1, 1, 701, 707},
    {8, "About the Printing Style", 1, 2, 801, 810},
    {9, "About the Printer", 1, 3, 901, 906},
    {10, "Name the Files", 1, 4, 1001, 1001},
};
constexpr int kEntryCount = sizeof kEntries / sizeof kEntries[0];

constexpr int kFirstRow = 9;
constexpr int kLastRow = 23;
constexpr int kLeftColumns[2] = {5, 43};
constexpr int kBoxWidth = 33;
constexpr int kLabelCells = 24;

// Line characters of an entry box: corners, the tee under and over the key name, the lines.
struct BoxChars {
  unsigned char topLeft, topTee, topRight, bottomLeft, bottomTee, bottomRight, across, down;
};
constexpr BoxChars kSingle = {0xDA, 0xC2, 0xBF, 0xC0, 0xC1, 0xD9, 0xC4, 0xB3};
constexpr BoxChars kDouble = {0xC9, 0xCB, 0xBB, 0xC8, 0xCA, 0xBC, 0xCD, 0xBA};

const char* const kCustomizeQuestion[] = {
    "This command rewrites your TILO.EXE file on disk.  Before",
    "you use it, you should make a backup copy of TILO.EXE.",
    " ",
    "TILO has several options, such as how many rows or columns",
    "to print per page, and what margins to use.  All of these",
    "settings have a default value.  You don't have to make any",
    "changes if the defaults are what you want.",
    " ",
    "You can write the current settings for all options",
    "directly in the TILO.EXE file on your disk now.  When",
    "run TILO in the future, the default values will be ",
    "what you currently have them set at now.",
    " ",
    "Do you want to update TILO.EXE now? [Press Y or N]",
    nullptr,
};

// The same question when the save goes to the user's own file, whose name takes a line.
const char* const kCustomizeOwnQuestion[] = {
    "This command writes the current settings into your own",
    "settings file:",
    nullptr,  // the file's name
    " ",
    "TILO has several options, such as how many rows or columns",
    "to print per page, and what margins to use.  All of these",
    "settings have a default value.  You don't have to make any",
    "changes if the defaults are what you want.",
    " ",
    "Your file keeps the settings that differ from the defaults,",
    "one option a line, and TILO reads it whenever you run it.",
    "The program file and other users' settings stay as they are.",
    " ",
    "Do you want to save your settings now? [Press Y or N]",
    nullptr,
};
constexpr int kOwnFileLine = 2;
constexpr int kShownNameMax = 58;                  // cells
constexpr unsigned char kHotKeyMarkerByte = 0xFE;  // doubled, it shows as itself

// A file's name as a line of a window: its end when it is long, the hot-key marker shown as
// itself.
std::string shownFileName(const std::string& path) {
  std::string name = toInternal(path);
  if (textCells(name) > kShownNameMax)
    name = "..." + std::string(lastCells(name, kShownNameMax - 3));
  return "    " + nameAsLabel(name, kHotKeyMarkerByte);
}

int indexOf(int number) {
  for (int i = 0; i < kEntryCount; ++i) {
    if (kEntries[i].number == number) return i;
  }
  return -1;
}

const MenuEntry* entryAt(int column, int slot) {
  for (const MenuEntry& e : kEntries) {
    if (e.column == column && e.slot == slot) return &e;
  }
  return nullptr;
}

// The entry in the lowest slot of a column.
const MenuEntry& bottomOf(int column) {
  const MenuEntry* bottom = nullptr;
  for (const MenuEntry& e : kEntries) {
    if (e.column == column && (!bottom || e.slot > bottom->slot)) bottom = &e;
  }
  return *bottom;
}

int keyOf(const MenuEntry* e) {
  return e ? key::kF1 - 1 + e->number : kMenuKeyWithoutMeaning;
}

const MenuEntry* entryOfKey(int code) {
  const int i = indexOf(code - (key::kF1 - 1));
  return i < 0 ? nullptr : &kEntries[i];
}

// What an ordinary character stands for.
int characterKey(const FrontEnd& run, int c) {
  if (c == key::kEnter) return key::kF1 - 1 + run.menu.menuCurrent;
  if (c == key::kEsc) return key::kF3;
  if (c >= '0' && c <= '9') {
    const int i = indexOf(c == '0' ? 10 : c - '0');
    return keyOf(i < 0 ? nullptr : &kEntries[i]);
  }
  return kMenuKeyWithoutMeaning;
}

int clickKey(const Mouse& mouse) {
  if (mouse.pointerRow < kFirstRow || mouse.pointerRow > kLastRow) return kMenuKeyWithoutMeaning;
  return keyOf(entryAt(mouse.pointerColumn >= 40 ? 1 : 0, (mouse.pointerRow - kFirstRow) / 3));
}

// The entry that a cursor key moves the highlight to, or 0 for a key that moves nothing.
int movedTo(int scan, int current) {
  const int i = indexOf(current);
  const MenuEntry& e = kEntries[i];
  switch (scan) {
    case key::kHome:
      return 1;
    case key::kEnd:
      return 10;
    case key::kUp:
      return kEntries[(i + kEntryCount - 1) % kEntryCount].number;
    case key::kDown:
      return kEntries[(i + 1) % kEntryCount].number;
    case key::kPgUp:
      return entryAt(e.column, 0)->number;
    case key::kPgDn:
      return bottomOf(e.column).number;
    case key::kLeft:
    case key::kRight: {
      const MenuEntry* other = entryAt(1 - e.column, e.slot);
      return other ? other->number : bottomOf(1 - e.column).number;
    }
    default:
      return 0;
  }
}

[[noreturn]] void quit(FrontEnd& run) {
  mouseReset(run.screen);
  clearScreen(run.screen);
  setCursor(run.screen, 0, 0);
  terminate(0);
}

// Acts on one key; false when the menu is to be left for printing.
bool actOnKey(FrontEnd& run, int code) {
  MenuState& m = run.menu;
  if (const MenuEntry* e = entryOfKey(code)) {
    switch (e->number) {
      case 1:
        showHelp(run, m.menuPrevious);
        m.menuCurrent = m.menuPrevious;
        drawMainMenu(run);
        return true;
      case 2:
        mouseReset(run.screen);
        return false;
      case 3:
        quit(run);
      case 5:
        if (confirmCustomize(run) == 'Y') saveSettings(run);
        drawMainMenu(run);
        return true;
      default:
        runOptionSubmenu(run, e->firstItem, e->lastItem);
        drawMainMenu(run);
        return true;
    }
  }
  if (const int to = movedTo(code, m.menuCurrent)) {
    m.menuCurrent = to;
  } else {
    menuBeep(run.screen);
  }
  return true;
}

void put(Screen& screen, int row, int column, unsigned char ch, unsigned char attr) {
  screen.cells[row][column] = {ch, attr};
}

// A top or bottom edge: corner, five lines over the key name, the tee, the lines, corner.
void drawEdge(Screen& screen, int row, int c, unsigned char left, unsigned char tee,
              unsigned char right, unsigned char across) {
  const unsigned char a = screen.normalAttr;
  put(screen, row, c, left, a);
  for (int i = 1; i < kBoxWidth - 1; ++i) put(screen, row, c + i, i == 6 ? tee : across, a);
  put(screen, row, c + kBoxWidth - 1, right, a);
}

}  // namespace

const char* menuEntryLabel(int entry) {
  const int i = indexOf(entry);
  return i < 0 ? "" : kEntries[i].label;
}

void runMainMenu(FrontEnd& run) {
  Screen& screen = run.screen;
  MenuState& m = run.menu;
  mouseInit(screen);
  mouseShowPointer(screen);
  fillBackground(screen, 0, kScreenRows - 1);
  seedRandom(run.banner, static_cast<std::uint32_t>(run.clock.now()));
  buildBanner(run, (std::string("TILO ") + run.version).substr(0, 8).c_str());
  m.menuCurrent = 2;
  drawMainMenu(run);
  for (;;) {
    const int code = readMenuKey(run);
    m.menuPrevious = m.menuCurrent;
    if (const MenuEntry* e = entryOfKey(code)) m.menuCurrent = e->number;
    if (!actOnKey(run, code)) return;
    drawMenuEntry(run, m.menuPrevious);
    drawMenuEntry(run, m.menuCurrent);
  }
}

int readMenuKey(FrontEnd& run) {
  Screen& screen = run.screen;
  ClickWait clicks(screen);
  for (;;) {
    twinkleTick(run, 15);
    if (keyWaiting(screen)) {
      const int c = readKey(screen);
      return c == 0 ? readKey(screen) : characterKey(run, c);
    }
    if (mousePoll(screen)) return clickKey(screen.mouse);
  }
}

void drawMainMenu(FrontEnd& run) {
  fillBackground(run.screen, kFirstRow, kScreenRows - 1);
  for (const MenuEntry& e : kEntries) drawMenuEntry(run, e.number);
}

void drawMenuEntry(FrontEnd& run, int entry) {
  const int i = indexOf(entry);
  if (i < 0) return;
  Screen& screen = run.screen;
  const MenuEntry& e = kEntries[i];
  const bool highlighted = entry == run.menu.menuCurrent;
  const BoxChars& b = highlighted ? kDouble : kSingle;
  const unsigned char text = highlighted ? screen.selectedAttr : screen.itemAttr;
  const unsigned char normal = screen.normalAttr;
  const int c = kLeftColumns[e.column];
  const int r = kFirstRow + 3 * e.slot;
  mouseHidePointer(screen);
  drawEdge(screen, r, c, b.topLeft, b.topTee, b.topRight, b.across);
  drawEdge(screen, r + 2, c, b.bottomLeft, b.bottomTee, b.bottomRight, b.across);
  char name[8];
  std::snprintf(name, sizeof name, "F%2d", e.number);
  char label[kLabelCells + 1];
  std::snprintf(label, sizeof label, "%-*s", kLabelCells, e.label);
  put(screen, r + 1, c, b.down, normal);
  put(screen, r + 1, c + 1, ' ', normal);
  for (int k = 0; k < 3; ++k) put(screen, r + 1, c + 2 + k, name[k], text);
  put(screen, r + 1, c + 5, ' ', normal);
  put(screen, r + 1, c + 6, b.down, normal);
  put(screen, r + 1, c + 7, ' ', normal);
  for (int k = 0; k < kLabelCells; ++k) put(screen, r + 1, c + 8 + k, label[k], text);
  put(screen, r + 1, c + kBoxWidth - 1, b.down, normal);
  screenChanged(screen);
  mouseShowPointer(screen);
}

int confirmCustomize(FrontEnd& run) {
  Screen& screen = run.screen;
  if (saveTarget(run) == SaveTarget::ProgramFile) {
    showMessageWindow(run, kCustomizeQuestion, false);
  } else {
    const char* lines[std::size(kCustomizeOwnQuestion)];
    std::copy(std::begin(kCustomizeOwnQuestion), std::end(kCustomizeOwnQuestion), lines);
    const std::string name = shownFileName(run.layers.userPath);
    lines[kOwnFileLine] = name.c_str();
    showMessageWindow(run, lines, false);
  }
  int answer = readKey(screen);
  if (answer == 0) {
    readKey(screen);
  } else if (answer < 128) {
    answer = std::toupper(answer);
  }
  fillBackground(screen, 0, kScreenRows - 1);
  return answer;
}
