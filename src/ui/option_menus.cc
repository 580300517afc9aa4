// The option screens and their items. Item rows are drawn at column 3, 38 cells wide (text in
// columns 6-41); the "To Change Values" box sits at column 47. Margins are in dots of 1/300 inch.
// In labels the byte \376 (the hot-key marker) highlights the character after it.
#include "ui/option_menus.h"

#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "pcl/paper.h"
#include "platform/cp437.h"
#include "platform/devices.h"
#include "platform/text_encoding.h"
#include "platform/unicode_text.h"
#include "ui/front_end.h"
#include "ui/header_editor.h"
#include "ui/help_screen.h"
#include "ui/keys.h"
#include "ui/layout_preview.h"
#include "ui/line_editor.h"
#include "ui/main_menu.h"
#include "ui/screen.h"

namespace {

constexpr int kItemLeft = 3;
constexpr int kItemWidth = 38;
constexpr int kFilesItem = 1001;

enum class Kind {
  Text,     // a fixed text, nothing to change
  Flag,     // Increase and Decrease flip the flag
  Step,     // a number stepped by `step`, held at low and high with a complaint
  Cycle,    // a number stepped by 1 that wraps from high to low and back
  Special,  // changed by `act`
};

struct OptionItem {
  int number;
  Kind kind;
  const char* hotKeys;
  const char* labels[2];  // Flag: when true, when false; otherwise formats of the value
  bool Settings::*flag = nullptr;
  int Settings::*value = nullptr;
  int low = 0, high = 0, step = 1, complaint = 0;
  std::string (*label)(FrontEnd&, const OptionItem&) = nullptr;  // when one format is not enough
  void (*act)(FrontEnd&, OptionAction) = nullptr;
  void (*enter)(FrontEnd&) = nullptr;  // what Enter does instead of Increase
};

// Complaints of the items beyond the Part's: help topics 1200 + n.
constexpr int kHighlightComplaint = 8;
constexpr int kStandardOutputComplaint = 9;

std::string format(const char* text, int a, int b = 0, int c = 0) {
  char out[96];
  std::snprintf(out, sizeof out, text, a, b, c);
  return out;
}

std::string marginLabel(FrontEnd& run, const OptionItem& item) {
  const int dots = run.settings.*item.value;
  const int hundredths = dots * 100 / 300;
  return format(item.labels[0], dots, hundredths / 100, hundredths % 100);
}

std::string layoutLabel(FrontEnd& run, const OptionItem&) {
  const Settings& s = run.settings;
  char out[96];
  std::snprintf(out, sizeof out, "%d \376Columns, %d \376Rows, %s", s.columns, s.rows,
                s.zigzag ? "\376Zigzag" : "No\376Zigzag");
  return out;
}

std::string leadingLabel(FrontEnd& run, const OptionItem& item) {
  const int leading = run.settings.leading;
  return format(item.labels[leading < 25 ? 0 : 1], leading);
}

std::string greyBarLabel(FrontEnd& run, const OptionItem& item) {
  const int lines = run.settings.greyBarLines;
  return format(item.labels[lines == 0 ? 0 : 1], lines);
}

constexpr const char* kSidesLabels[] = {"\376Duplex - side edge", "\376Duplex - top edge",
                                        "\376Odd pages only", "\376Even pages only",
                                        "Both \376Even and Odd pages"};

std::string sidesLabel(FrontEnd& run, const OptionItem&) {
  const int sides = static_cast<int>(run.settings.sides);
  return sides >= 0 && sides <= 4 ? kSidesLabels[sides] : "";
}

void cycleSides(FrontEnd& run, OptionAction action) {
  int sides = static_cast<int>(run.settings.sides) + (action == OptionAction::Increase ? 1 : -1);
  if (sides > 4) sides = 0;
  if (sides < 0) sides = 4;
  run.settings.sides = static_cast<Sides>(sides);
}

// A label and a name from outside after it: the name shows as the screen shows names, and a
// marker byte in it shows as itself.
std::string labelWithName(FrontEnd& run, const char* label, const std::string& name) {
  return label + nameAsLabel(toInternal(name), run.screen.hotKeyMarker);
}

// The device in force: a name given with -D until the row is changed.
std::string deviceLabel(FrontEnd& run, const OptionItem& item) {
  return labelWithName(run, item.labels[0], run.settings.deviceName);
}

// A change steps through the table, whatever name is in force, and names its entry.
void cycleDevice(FrontEnd& run, OptionAction action) {
  Settings& s = run.settings;
  int index = s.deviceIndex + (action == OptionAction::Increase ? 1 : -1);
  if (index >= kDeviceCount) index = 0;
  if (index < 0) index = kDeviceCount - 1;
  s.deviceIndex = index;
  s.deviceName = deviceTable[index];
}

// Enter on the device row: any device name, typed. A name of the table (in any case) is its
// entry; a blank name keeps the device. With the screen on standard output, the job cannot go
// there too.
void typeDevice(FrontEnd& run) {
  Settings& s = run.settings;
  std::string name = s.deviceName;
  fileNameDialog(run, name, FileNameKind::Device);
  const std::size_t first = name.find_first_not_of(' ');
  name =
      first == std::string::npos ? "" : name.substr(first, name.find_last_not_of(' ') - first + 1);
  if (!name.empty() && writesStandardOutput(name) && !run.jobMayUseStandardOutput) {
    errorBeep(run.screen);
    showHelp(run, 1200 + kStandardOutputComplaint);
    name.clear();
  }
  if (!name.empty()) {
    s.deviceName = name;
    for (int i = 0; i < kDeviceCount; ++i) {
      if (strcasecmp(deviceTable[i], name.c_str()) == 0) {
        s.deviceIndex = i;
        s.deviceName = deviceTable[i];
      }
    }
  }
  drawOptionScreen(run);  // the dialog covered the option screen
}

// The character sets that the encoding row steps through; any other is named with --encoding.
constexpr const char* kEncodingChoices[] = {"auto",   "utf-8",  "cp437",  "cp850",  "latin1",
                                            "latin9", "cp1252", "latin2", "cp1250", "utf-16"};
constexpr int kEncodingChoiceCount = sizeof kEncodingChoices / sizeof kEncodingChoices[0];

std::string encodingLabel(FrontEnd& run, const OptionItem& item) {
  const std::string& name = run.settings.encoding;
  if (textEncodingOf(name) == TextEncoding::Auto) return item.labels[1];
  return labelWithName(run, item.labels[0], name);
}

// From a set of the list to the next or the one before; from any other to the list's first or
// last.
void cycleEncoding(FrontEnd& run, OptionAction action) {
  std::string& name = run.settings.encoding;
  int at = -1;
  for (int i = 0; i < kEncodingChoiceCount; ++i) {
    if (sameTextEncodingName(name, kEncodingChoices[i])) at = i;
  }
  const bool up = action == OptionAction::Increase;
  if (at < 0) {
    at = up ? 0 : kEncodingChoiceCount - 1;
  } else {
    at = (at + (up ? 1 : kEncodingChoiceCount - 1)) % kEncodingChoiceCount;
  }
  name = kEncodingChoices[at];
}

std::string paperLabel(FrontEnd& run, const OptionItem& item) {
  const int size = run.settings.paperSize;
  const Paper& paper = paperOf(size);
  const char* name = size >= 1 && size <= 2 * kPaperCount
                         ? (size <= kPaperCount ? paper.name : paper.turnedName)
                         : "";
  return std::string(item.labels[0]) + name;
}

// The papers of one orientation: 1-4 portrait, 5-8 the same turned. A change of paper keeps the
// orientation, which a row of its own changes.
void cyclePaper(FrontEnd& run, OptionAction action) {
  int& size = run.settings.paperSize;
  const int turned = size > kPaperCount ? kPaperCount : 0;
  int paper = size - turned + (action == OptionAction::Increase ? 1 : -1);
  if (paper > kPaperCount) paper = 1;
  if (paper < 1) paper = kPaperCount;
  size = paper + turned;
}

std::string orientationLabel(FrontEnd& run, const OptionItem& item) {
  return item.labels[landscapePaper(run.settings) ? 1 : 0];
}

void turnPaper(FrontEnd& run, OptionAction) {
  int& size = run.settings.paperSize;
  size += landscapePaper(run.settings) ? -kPaperCount : kPaperCount;
}

// Highlighting: by the file name's language, or in the language that the command line named.
std::string highlightLabel(FrontEnd& run, const OptionItem& item) {
  const SourceStyles& st = run.styles;
  if (!st.requested) return item.labels[1];
  if (st.language.empty()) return item.labels[0];
  return labelWithName(run, "\376Highlight source as ", st.language);
}

void toggleHighlight(FrontEnd& run, OptionAction) {
  SourceStyles& st = run.styles;
  if (st.requested) {
    st.requested = false;
    st.language.clear();
    return;
  }
  std::string why;
  if (!st.highlighter || !st.highlighter->ready(&why)) {
    complain(run, kHighlightComplaint);
    return;
  }
  st.requested = true;
}

std::string fontLabel(FrontEnd& run, const OptionItem& item) {
  return item.labels[userFontInUse(run.settings) ? 0 : 1];
}

void openRowsColumns(FrontEnd& run, OptionAction) {
  rowsColumnsScreen(run);
}

void openHeaders(FrontEnd& run, OptionAction) {
  editHeaders(run, run.menu.currentItem);
  fillBackground(run.screen, 0, kScreenRows - 1);
  repaintBanner(run);
  drawOptionScreen(run);
}

void openFontDialog(FrontEnd& run, OptionAction) {
  fileNameDialog(run, run.settings.userFontFile, kUserFontFileSize, FileNameKind::UserFont);
  drawOptionScreen(run);  // the dialog covered the option screen
}

using S = Settings;
using LabelFn = std::string (*)(FrontEnd&, const OptionItem&);
using ActFn = void (*)(FrontEnd&, OptionAction);

// The range of a number: its ends, its step and the complaint for passing an end (0: it wraps).
struct Range {
  int low, high, step, complaint;
};
constexpr Range kTabRange = {1, 9, 1, 6};
constexpr Range kMarginRange = {100, 500, 10, 7};
constexpr Range kLeadingRange = {0, 999, 1, 5};
constexpr Range kGreyBarCycle = {0, 5, 1, 0};

constexpr OptionItem flagItem(int n, const char* keys, bool S::*flag, const char* whenTrue,
                              const char* whenFalse) {
  return {n, Kind::Flag, keys, {whenTrue, whenFalse}, flag};
}

constexpr OptionItem numberItem(int n, const char* keys, int S::*value, Range r, const char* format,
                                const char* format2 = nullptr, LabelFn label = nullptr) {
  OptionItem item{n, r.complaint ? Kind::Step : Kind::Cycle, keys, {format, format2}};
  item.value = value;
  item.low = r.low;
  item.high = r.high;
  item.step = r.step;
  item.complaint = r.complaint;
  item.label = label;
  return item;
}

constexpr OptionItem specialItem(int n, const char* keys, LabelFn label, ActFn act,
                                 const char* text = nullptr, const char* text2 = nullptr) {
  return {n, Kind::Special, keys, {text, text2}, nullptr, nullptr, 0, 0, 1, 0, label, act};
}

// The item with something of its own for Enter (instead of Increase).
constexpr OptionItem withEnter(OptionItem item, void (*enter)(FrontEnd&)) {
  item.enter = enter;
  return item;
}

constexpr OptionItem textItem(int n, const char* text) {
  return {n, Kind::Text, "", {text}};
}

const OptionItem kItems[] = {
    flagItem(601, "12", &S::doubleSpaced, "It is double (\3762) spaced",
             "It is single (\3761) spaced"),
    flagItem(602, "F", &S::respectFormfeeds, "Respect the \376Formfeeds",
             "Ignore the \376Formfeeds"),
    numberItem(603, "T", &S::tabSize, kTabRange, "\376Tab to %d"),
    flagItem(604, "D", &S::dotCommands, "Use \376Dot Commands", "Don't use \376Dot Commands"),
    specialItem(605, "E", encodingLabel, cycleEncoding,
                "\376Encoding: ", "\376Encoding: auto (UTF-8, else cp437)"),

    flagItem(701, "G", &S::gridLines, "Draw \376Grid lines", "No\376Grid lines"),
    specialItem(702, "CRZ", layoutLabel, openRowsColumns),
    numberItem(703, "L", &S::leftMargin, kMarginRange, "\376Left Margin   %3d (%d.%2.2d inches)",
               nullptr, marginLabel),
    numberItem(704, "R", &S::rightMargin, kMarginRange, "\376Right Margin  %3d (%d.%2.2d inches)",
               nullptr, marginLabel),
    numberItem(705, "T", &S::topMargin, kMarginRange, "\376Top Margin    %3d (%d.%2.2d inches)",
               nullptr, marginLabel),
    numberItem(706, "B", &S::bottomMargin, kMarginRange, "\376Bottom Margin %3d (%d.%2.2d inches)",
               nullptr, marginLabel),
    specialItem(707, "H", nullptr, openHeaders, "\376Headers"),

    flagItem(801, "W", &S::wrap, "\376Wrap", "No\376Wrap"),
    flagItem(802, "T", &S::truncate, "\376Truncate words if necessary", "No\376Truncate"),
    flagItem(803, "J", &S::justify, "\376Justify right side", "No\376Justify"),
    flagItem(804, "P", &S::proportional, "\376Proportional font", "Fixed S\376pace font"),
    numberItem(805, "L", &S::leading, kLeadingRange, "\376Line separation of %d dots",
               "\376Lines per box: %d", leadingLabel),
    numberItem(806, "G", &S::greyBarLines, kGreyBarCycle, "No \376Grey bar",
               "\376Grey shade every %d lines", greyBarLabel),
    flagItem(807, "B", &S::breakOnNewFile, "Page \376Break on new file",
             "No Page \376Break on new file"),
    specialItem(808, "DOE", sidesLabel, cycleSides),
    flagItem(809, "N", &S::numbers, "\376Number the lines", "No line \376numbers"),
    specialItem(810, "H", highlightLabel, toggleHighlight, "\376Highlight source by file name",
                "No source \376highlighting"),

    withEnter(specialItem(901, "D", deviceLabel, cycleDevice, "\376Device is "), typeDevice),
    flagItem(902, "P", &S::permanentFont, "Make font \376Permanent", "Font Not \376Permanent"),
    flagItem(903, "R", &S::residentFont, "Soft font is \376Resident",
             "Soft font is not \376Resident"),
    specialItem(904, "S", paperLabel, cyclePaper, "Paper \376Size is: "),
    specialItem(905, "F", fontLabel, openFontDialog, "User's own soft \376Font",
                "Built-in soft \376Font"),
    specialItem(906, "O", orientationLabel, turnPaper, "\376Orientation: Portrait",
                "\376Orientation: Landscape"),

    textItem(1101, "Move cursor to item with"),
    textItem(1102, "arrow keys.  Press + or -"),
    textItem(1103, "keys to change the value."),
    textItem(1104, "F1 for Help; F3 when done."),
};

const OptionItem* findItem(int number) {
  for (const OptionItem& item : kItems) {
    if (item.number == number) return &item;
  }
  return nullptr;
}

// A number stepped up or down, held at the ends of its range with complaint n (margins: 10 dots
// at a time between 100 and 500, complaint 7).
int stepNumber(FrontEnd& run, int value, OptionAction action, int step, int min, int max, int n) {
  if (action == OptionAction::Increase) {
    value += step;
    if (value > max) {
      complain(run, n);
      value = max;
    }
  } else {
    value -= step;
    if (value < min) {
      complain(run, n);
      value = min;
    }
  }
  return value;
}

void change(FrontEnd& run, const OptionItem& item, OptionAction action) {
  Settings& s = run.settings;
  const bool up = action == OptionAction::Increase;
  switch (item.kind) {
    case Kind::Text:
      break;
    case Kind::Flag:
      s.*item.flag = !(s.*item.flag);
      break;
    case Kind::Step:
      s.*item.value =
          stepNumber(run, s.*item.value, action, item.step, item.low, item.high, item.complaint);
      break;
    case Kind::Cycle: {
      int& v = s.*item.value;
      // Only the end it moves towards wraps: a stored landscape paper size steps down to 4.
      if (up) {
        v = v + 1 > item.high ? item.low : v + 1;
      } else {
        v = v - 1 < item.low ? item.high : v - 1;
      }
      break;
    }
    case Kind::Special:
      item.act(run, action);
      break;
  }
}

std::string labelOf(FrontEnd& run, const OptionItem& item) {
  if (item.label) return item.label(run, item);
  switch (item.kind) {
    case Kind::Flag:
      return item.labels[run.settings.*item.flag ? 0 : 1];
    case Kind::Step:
    case Kind::Cycle:
      return format(item.labels[0], run.settings.*item.value);
    default:
      return item.labels[0];
  }
}

void drawItem(FrontEnd& run, int item) {
  optionItem(run, kItemLeft, kItemWidth, item, OptionAction::Draw);
}

// What the submenu waits for: a click, an extended key (Esc counts as F3) or a character.
struct OptionInput {
  enum class Kind { Click, Extended, Character } kind;
  int code;
};

OptionInput readOptionInput(FrontEnd& run) {
  Screen& screen = run.screen;
  ClickWait clicks(screen);
  for (;;) {
    twinkleTick(run, 15);
    if (keyWaiting(screen)) {
      const int c = readKey(screen);
      if (c == 0) return {OptionInput::Kind::Extended, readKey(screen)};
      if (c == key::kEsc) return {OptionInput::Kind::Extended, key::kF3};
      return {OptionInput::Kind::Character, c};
    }
    if (mousePoll(screen)) return {OptionInput::Kind::Click, 0};
  }
}

// A click on an item row selects it, a second one changes it; false for a click elsewhere,
// which closes the submenu.
bool onClick(FrontEnd& run, int previous) {
  MenuState& m = run.menu;
  const Mouse& mouse = run.screen.mouse;
  const int count = m.lastItem - m.firstItem + 1;
  if (mouse.pointerRow <= 10 || mouse.pointerRow > 10 + count || mouse.pointerColumn >= 40) {
    return false;
  }
  m.currentItem = m.firstItem + mouse.pointerRow - 11;
  if (m.currentItem == previous) {
    optionItem(run, kItemLeft, kItemWidth, m.currentItem,
               mouse.leftClicked ? OptionAction::Increase : OptionAction::Decrease);
  } else {
    drawItem(run, previous);
    drawItem(run, m.currentItem);
  }
  return true;
}

// False for F3 (and Esc), which closes the submenu.
bool onExtendedKey(FrontEnd& run, int scan, int previous) {
  MenuState& m = run.menu;
  switch (scan) {
    case key::kF1:
      showHelp(run, m.currentItem);
      drawOptionScreen(run);
      break;
    case key::kF3:
      break;
    case key::kHome:
    case key::kPgUp:
      m.currentItem = m.firstItem;
      break;
    case key::kEnd:
    case key::kPgDn:
      m.currentItem = m.lastItem;
      break;
    case key::kUp:
      m.currentItem = m.currentItem == m.firstItem ? m.lastItem : m.currentItem - 1;
      break;
    case key::kDown:
      m.currentItem = m.currentItem == m.lastItem ? m.firstItem : m.currentItem + 1;
      break;
    default:
      complain(run, 2);
  }
  drawItem(run, previous);
  drawItem(run, m.currentItem);
  return scan != key::kF3;
}

bool hasHotKey(const char* keys, int c) {
  for (const char* k = keys; *k != '\0'; ++k) {
    if (static_cast<unsigned char>(*k) == c) return true;
  }
  return false;
}

// + and - change the item; any other character selects the next item that has it as hot key.
void onCharacter(FrontEnd& run, int c, int previous) {
  MenuState& m = run.menu;
  if (c == key::kEnter) {
    if (const OptionItem* item = findItem(m.currentItem); item && item->enter) {
      item->enter(run);
      return;
    }
  }
  if (c == '+' || c == '=' || c == key::kEnter) {
    optionItem(run, kItemLeft, kItemWidth, m.currentItem, OptionAction::Increase);
    return;
  }
  if (c == '-' || c == '_') {
    optionItem(run, kItemLeft, kItemWidth, m.currentItem, OptionAction::Decrease);
    return;
  }
  if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
  const int count = m.lastItem - m.firstItem + 1;
  for (int i = 1; i <= count; ++i) {
    const int item = m.firstItem + (m.currentItem - m.firstItem + i) % count;
    if (hasHotKey(optionItem(run, kItemLeft, kItemWidth, item, OptionAction::HotKeys), c)) {
      m.currentItem = item;
      drawItem(run, previous);
      drawItem(run, item);
      return;
    }
  }
  complain(run, 2);
}

}  // namespace

void runOptionSubmenu(FrontEnd& run, int first, int last) {
  MenuState& m = run.menu;
  seedRandom(run.banner, static_cast<std::uint32_t>(run.clock.now()));
  m.firstItem = first;
  m.lastItem = last;
  m.currentItem = first;
  drawOptionScreen(run);
  if (m.currentItem > 1000) return;
  for (;;) {
    const int previous = m.currentItem;
    const OptionInput in = readOptionInput(run);
    switch (in.kind) {
      case OptionInput::Kind::Click:
        if (!onClick(run, previous)) return;
        break;
      case OptionInput::Kind::Extended:
        if (!onExtendedKey(run, in.code, previous)) return;
        break;
      case OptionInput::Kind::Character:
        onCharacter(run, in.code, previous);
        break;
    }
  }
}

void drawOptionScreen(FrontEnd& run) {
  Screen& screen = run.screen;
  const MenuState& m = run.menu;
  fillBackground(screen, 9, kScreenRows - 1);
  if (m.firstItem == kFilesItem) {
    fileNameDialog(run, run.files.fileSpecList, FileNameKind::PrintFiles);
    return;
  }
  drawTitledFrame(screen, 10, kItemLeft, kItemLeft + kItemWidth + 1, m.lastItem - m.firstItem + 2,
                  menuEntryLabel(m.firstItem / 100));
  for (int n = m.firstItem; n <= m.lastItem; ++n) drawItem(run, n);
  drawTitledFrame(screen, 10, 47, 76, 5, "To Change Values");
  for (int n = 1101; n <= 1104; ++n) optionItem(run, 47, 28, n, OptionAction::Draw);
}

const char* optionItem(FrontEnd& run, int left, int width, int number, OptionAction action) {
  const OptionItem* item = findItem(number);
  if (!item) return action == OptionAction::HotKeys ? "" : nullptr;
  if (action == OptionAction::HotKeys) return item->hotKeys;
  if (action != OptionAction::Draw) change(run, *item, action);
  const std::string text = labelOf(run, *item);
  drawOptionRow(run.screen, left, width, number % 100 + 10, text.c_str(),
                number == run.menu.currentItem);
  return nullptr;
}

void complain(FrontEnd& run, int n) {
  errorBeep(run.screen);
  showHelp(run, 1200 + n);
  drawOptionScreen(run);
}
