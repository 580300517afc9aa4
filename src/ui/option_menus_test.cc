// Tests of the option screens: every item's label (text and hot-key cell), what Increase and
// Decrease do to each value with the complaints at the ends of ranges, and the keys and clicks
// of a running submenu. Screens are read back as text rows plus the attributes that matter.
#include "ui/option_menus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "devices/devices.h"
#include "tests/front_end_support.h"
#include "tests/test_backend.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

constexpr int kComplaintTopics[] = {1202, 1203, 1205, 1206, 1207, 1208, 1209};

// The first and last item of the screen an item belongs to.
std::pair<int, int> screenOf(int item) {
  switch (item / 100) {
    case 6:
      return {601, 605};
    case 7:
      return {701, 707};
    case 8:
      return {801, 810};
    default:
      return {901, 906};
  }
}

// A step of a script: a character, an extended key or a click (button 1 left, 2 right).
struct Step {
  enum Kind { Char, Ext, Click } kind;
  int code;
  int column = 0, row = 0;
};
Step ch(int c) {
  return {Step::Char, c};
}
Step ext(int scan) {
  return {Step::Ext, scan};
}
Step click(int row, int button = 1, int column = 20) {
  return {Step::Click, button, column, row};
}

// One run on a fresh record with the delivered settings, the submenu of `item` open at it.
struct Options {
  TestFrontEnd t;
  Screen& s = t->screen;
  TestBackend backend{s};
  bool returned = false;  // the submenu (or the action) came back

  explicit Options(const std::vector<Step>& steps = {}) {
    backend.idlePollLimit = 50;
    detectDisplay(s);
    backend.pause();  // mouseInit is not called here, but the first click must still be news
    for (const Step& st : steps) {
      if (st.kind == Step::Char) backend.key(st.code);
      if (st.kind == Step::Ext) backend.extendedKey(st.code);
      if (st.kind == Step::Click) backend.click(st.column, st.row, st.code);
    }
    mouseInit(s);
  }

  void openAt(int item) {
    auto [first, last] = screenOf(item);
    t->menu.firstItem = first;
    t->menu.lastItem = last;
    t->menu.currentItem = item;
  }

  Options& submenu(int first, int last) {
    try {
      runOptionSubmenu(*t, first, last);
      returned = true;
    } catch (const ScriptEnded&) {
    }
    return *this;
  }

  Options& action(int item, OptionAction a) {
    openAt(item);
    try {
      optionItem(*t, 3, 38, item, a);
      returned = true;
    } catch (const ScriptEnded&) {
    }
    return *this;
  }

  // The complaint whose help window is on the screen, or 0.
  int complaintShown() const {
    for (int topic : kComplaintTopics) {
      if (helpShown(s, topic)) return topic;
    }
    return 0;
  }
};

// An item row as expected: the label with '^' before the highlighted character. The text cells
// are columns 6-41; `selected` gives them the highlight.
void expectRow(const Screen& s, int row, const std::string& marked, bool selected = false) {
  std::string text, attrs;
  for (std::size_t i = 0; i < marked.size(); ++i) {
    const bool hot = marked[i] == '^';
    if (hot) ++i;
    text += marked[i];
    attrs += hot ? 'h' : selected ? 's' : 'i';
  }
  text.resize(36, ' ');
  attrs.resize(36, selected ? 's' : 'i');
  EXPECT_EQ(rowText(s, row, 6, 42), text) << "row " << row;
  EXPECT_EQ(rowAttrs(s, row, 6, 42, {{0x70, 'i'}, {s.selectedAttr, 's'}, {0x74, 'h'}}), attrs)
      << "row " << row << ": " << marked;
}

TEST(OptionItems, LabelsSayTheValueWithTheirHotKeys) {
  using Setup = std::function<void(Settings&)>;
  struct Case {
    int item;
    Setup setup;
    const char* label;
  } cases[] = {
      {601, [](Settings& s) { s.doubleSpaced = true; }, "It is double (^2) spaced"},
      {601, [](Settings& s) { s.doubleSpaced = false; }, "It is single (^1) spaced"},
      {602, [](Settings& s) { s.respectFormfeeds = true; }, "Respect the ^Formfeeds"},
      {602, [](Settings& s) { s.respectFormfeeds = false; }, "Ignore the ^Formfeeds"},
      {603, [](Settings& s) { s.tabSize = 4; }, "^Tab to 4"},
      {604, [](Settings& s) { s.dotCommands = true; }, "Use ^Dot Commands"},
      {604, [](Settings& s) { s.dotCommands = false; }, "Don't use ^Dot Commands"},
      {605, [](Settings& s) { s.encoding = ""; }, "^Encoding: auto (UTF-8, else cp437)"},
      {605, [](Settings& s) { s.encoding = "Auto"; }, "^Encoding: auto (UTF-8, else cp437)"},
      {605, [](Settings& s) { s.encoding = "ISO-8859-2"; }, "^Encoding: ISO-8859-2"},
      {701, [](Settings& s) { s.gridLines = true; }, "Draw ^Grid lines"},
      {701, [](Settings& s) { s.gridLines = false; }, "No^Grid lines"},
      {702, [](Settings& s) { s.columns = 3, s.rows = 2, s.zigzag = true; },
       "3 ^Columns, 2 ^Rows, ^Zigzag"},
      {702, [](Settings& s) { s.columns = 1, s.rows = 5, s.zigzag = false; },
       "1 ^Columns, 5 ^Rows, No^Zigzag"},
      {703, [](Settings& s) { s.leftMargin = 250; }, "^Left Margin   250 (0.83 inches)"},
      {704, [](Settings& s) { s.rightMargin = 150; }, "^Right Margin  150 (0.50 inches)"},
      {705, [](Settings& s) { s.topMargin = 100; }, "^Top Margin    100 (0.33 inches)"},
      {706, [](Settings& s) { s.bottomMargin = 500; }, "^Bottom Margin 500 (1.66 inches)"},
      {707, [](Settings&) {}, "^Headers"},
      {801, [](Settings& s) { s.wrap = true; }, "^Wrap"},
      {801, [](Settings& s) { s.wrap = false; }, "No^Wrap"},
      {802, [](Settings& s) { s.truncate = true; }, "^Truncate words if necessary"},
      {802, [](Settings& s) { s.truncate = false; }, "No^Truncate"},
      {803, [](Settings& s) { s.justify = true; }, "^Justify right side"},
      {803, [](Settings& s) { s.justify = false; }, "No^Justify"},
      {804, [](Settings& s) { s.proportional = true; }, "^Proportional font"},
      {804, [](Settings& s) { s.proportional = false; }, "Fixed S^pace font"},
      {805, [](Settings& s) { s.leading = 24; }, "^Line separation of 24 dots"},
      {805, [](Settings& s) { s.leading = 25; }, "^Lines per box: 25"},
      {806, [](Settings& s) { s.greyBarLines = 0; }, "No ^Grey bar"},
      {806, [](Settings& s) { s.greyBarLines = 3; }, "^Grey shade every 3 lines"},
      {807, [](Settings& s) { s.breakOnNewFile = true; }, "Page ^Break on new file"},
      {807, [](Settings& s) { s.breakOnNewFile = false; }, "No Page ^Break on new file"},
      {808, [](Settings& s) { s.sides = Sides::DuplexSideEdge; }, "^Duplex - side edge"},
      {808, [](Settings& s) { s.sides = Sides::DuplexTopEdge; }, "^Duplex - top edge"},
      {808, [](Settings& s) { s.sides = Sides::OddOnly; }, "^Odd pages only"},
      {808, [](Settings& s) { s.sides = Sides::EvenOnly; }, "^Even pages only"},
      {808, [](Settings& s) { s.sides = Sides::Both; }, "Both ^Even and Odd pages"},
      {809, [](Settings& s) { s.numbers = true; }, "^Number the lines"},
      {809, [](Settings& s) { s.numbers = false; }, "No line ^numbers"},
      {901, [](Settings& s) { s.deviceName = "COM1"; }, "^Device is COM1"},
      {902, [](Settings& s) { s.permanentFont = true; }, "Make font ^Permanent"},
      {902, [](Settings& s) { s.permanentFont = false; }, "Font Not ^Permanent"},
      {903, [](Settings& s) { s.residentFont = true; }, "Soft font is ^Resident"},
      {903, [](Settings& s) { s.residentFont = false; }, "Soft font is not ^Resident"},
      {904, [](Settings& s) { s.paperSize = 1; }, "Paper ^Size is: Letter"},
      {904, [](Settings& s) { s.paperSize = 2; }, "Paper ^Size is: Executive"},
      {904, [](Settings& s) { s.paperSize = 3; }, "Paper ^Size is: Legal"},
      {904, [](Settings& s) { s.paperSize = 4; }, "Paper ^Size is: A4"},
      {904, [](Settings& s) { s.paperSize = 5; }, "Paper ^Size is: Letter - Landscape"},
      {904, [](Settings& s) { s.paperSize = 6; }, "Paper ^Size is: Exec.  - Landscape"},
      {904, [](Settings& s) { s.paperSize = 7; }, "Paper ^Size is: Legal  - Landscape"},
      {904, [](Settings& s) { s.paperSize = 8; }, "Paper ^Size is: A4     - Landscape"},
      {905, [](Settings& s) { std::strcpy(s.userFontFile, " x.sfp"); }, "Built-in soft ^Font"},
      {905, [](Settings& s) { std::strcpy(s.userFontFile, "x.sfp"); }, "User's own soft ^Font"},
      {905, [](Settings& s) { s.userFontFile[0] = '\0'; }, "User's own soft ^Font"},
      {906, [](Settings& s) { s.paperSize = 4; }, "^Orientation: Portrait"},
      {906, [](Settings& s) { s.paperSize = 5; }, "^Orientation: Landscape"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Options o;
    c.setup(o.t->settings);
    o.t->menu.currentItem = 0;
    ASSERT_EQ(optionItem(*o.t, 3, 38, c.item, OptionAction::Draw), nullptr);
    expectRow(o.s, c.item % 100 + 10, c.label);
  }
}

// A name given with -D is the device in force: the printer screen shows it (as the screen shows
// names), opening and leaving the screen keeps it, and only a change of the row puts a name of
// the table in its place.
TEST(OptionItems, TheDeviceRowShowsTheNameInForce) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    int index;
    std::string name;
    std::string row;
  } cases[] = {
      {"opened and left",
       {ext(key::kF3)},
       5,
       "pdf:\xc3\xbc\xe2\x96\xa0.pdf",
       "Device is pdf:ü■.pdf"},
      {"opened, help, left",
       {ext(key::kF1), ch('x'), ext(key::kF3)},
       5,
       "pdf:\xc3\xbc\xe2\x96\xa0.pdf",
       "Device is pdf:ü■.pdf"},
      {"increased", {ch('+'), ext(key::kF3)}, 0, "LPT1", "Device is LPT1"},
      {"decreased", {ch('-'), ext(key::kF3)}, 4, "COM2", "Device is COM2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Options o(c.steps);
    o.t->settings.deviceIndex = 5;
    o.t->settings.deviceName = "pdf:\xc3\xbc\xe2\x96\xa0.pdf";
    o.submenu(901, 905);
    EXPECT_TRUE(o.returned);
    EXPECT_EQ(o.t->settings.deviceIndex, c.index);
    EXPECT_EQ(o.t->settings.deviceName, c.name);
    EXPECT_EQ(trimmedRow(o.s, 11, 6, 42), c.row);
  }
}

// The encoding row steps through the common sets, in a ring; a set named otherwise (with
// --encoding) steps to the ring's ends. Only the run's settings change.
TEST(OptionItems, TheEncodingRowStepsThroughTheCommonSets) {
  struct Case {
    const char* from;
    std::vector<Step> steps;
    const char* to;
    const char* row;
  } cases[] = {
      {"", {ch('e'), ch('+')}, "utf-8", "Encoding: utf-8"},
      {"", {ch('e'), ch('+'), ch('+'), ch('+'), ch('+')}, "latin1", "Encoding: latin1"},
      {"auto", {ch('E'), ch('-')}, "utf-16", "Encoding: utf-16"},
      {"utf-16", {ch('e'), ch('+')}, "auto", "Encoding: auto (UTF-8, else cp437)"},
      {"LATIN_1", {ch('e'), ch('+')}, "latin9", "Encoding: latin9"},
      {"ISO-8859-2", {ch('e'), ch('+')}, "auto", "Encoding: auto (UTF-8, else cp437)"},
      {"ISO-8859-2", {ch('e'), ch('-')}, "utf-16", "Encoding: utf-16"},
      {"latin1", {ch('e'), ext(key::kF3)}, "latin1", "Encoding: latin1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " to " + c.to);
    std::vector<Step> steps = c.steps;
    steps.push_back(ext(key::kF3));
    Options o(steps);
    o.t->settings.encoding = c.from;
    o.submenu(601, 605);
    EXPECT_TRUE(o.returned);
    EXPECT_EQ(o.t->settings.encoding, c.to);
    EXPECT_EQ(trimmedRow(o.s, 15, 6, 42), c.row);
    EXPECT_EQ(trimmedRow(o.s, 16, 3, 5), "╚═");
    EXPECT_EQ(o.backend.beeps, std::vector<Beep>{});
  }
}

TEST(OptionItems, IncreaseAndDecrease) {
  using Setup = std::function<void(Settings&)>;
  using Get = std::function<int(const Settings&)>;
  const auto tab = [](const Settings& s) { return s.tabSize; };
  const auto left = [](const Settings& s) { return s.leftMargin; };
  const auto bottom = [](const Settings& s) { return s.bottomMargin; };
  const auto leading = [](const Settings& s) { return s.leading; };
  const auto grey = [](const Settings& s) { return s.greyBarLines; };
  const auto sides = [](const Settings& s) { return static_cast<int>(s.sides); };
  const auto device = [](const Settings& s) { return s.deviceIndex; };
  const auto paper = [](const Settings& s) { return s.paperSize; };
  const auto wrap = [](const Settings& s) { return s.wrap ? 1 : 0; };
  const auto doubled = [](const Settings& s) { return s.doubleSpaced ? 1 : 0; };
  const auto numbers = [](const Settings& s) { return s.numbers ? 1 : 0; };
  constexpr auto kUp = OptionAction::Increase, kDown = OptionAction::Decrease;
  struct Case {
    const char* what;
    int item;
    Setup setup;
    OptionAction action;
    Get get;
    int value;
    int complaint;
  } cases[] = {
      {"tab 8 up", 603, [](Settings& s) { s.tabSize = 8; }, kUp, tab, 9, 0},
      {"tab 9 up", 603, [](Settings& s) { s.tabSize = 9; }, kUp, tab, 9, 1206},
      {"tab 1 down", 603, [](Settings& s) { s.tabSize = 1; }, kDown, tab, 1, 1206},
      {"tab 2 down", 603, [](Settings& s) { s.tabSize = 2; }, kDown, tab, 1, 0},
      {"margin 250 up", 703, [](Settings& s) { s.leftMargin = 250; }, kUp, left, 260, 0},
      {"margin 495 up", 703, [](Settings& s) { s.leftMargin = 495; }, kUp, left, 500, 1207},
      {"margin 100 down", 703, [](Settings& s) { s.leftMargin = 100; }, kDown, left, 100, 1207},
      {"margin 105 down", 706, [](Settings& s) { s.bottomMargin = 105; }, kDown, bottom, 100, 1207},
      {"leading 24 up", 805, [](Settings& s) { s.leading = 24; }, kUp, leading, 25, 0},
      {"leading 999 up", 805, [](Settings& s) { s.leading = 999; }, kUp, leading, 999, 1205},
      {"leading 0 down", 805, [](Settings& s) { s.leading = 0; }, kDown, leading, 0, 1205},
      {"grey 5 up", 806, [](Settings& s) { s.greyBarLines = 5; }, kUp, grey, 0, 0},
      {"grey 0 down", 806, [](Settings& s) { s.greyBarLines = 0; }, kDown, grey, 5, 0},
      {"sides both up", 808, [](Settings& s) { s.sides = Sides::Both; }, kUp, sides, 0, 0},
      {"sides side down", 808, [](Settings& s) { s.sides = Sides::DuplexSideEdge; }, kDown, sides,
       4, 0},
      {"sides odd down", 808, [](Settings& s) { s.sides = Sides::OddOnly; }, kDown, sides, 1, 0},
      {"device PRINTER up", 901, [](Settings& s) { s.deviceIndex = 5; }, kUp, device, 0, 0},
      {"device LPT1 down", 901, [](Settings& s) { s.deviceIndex = 0; }, kDown, device, 5, 0},
      {"paper 4 up", 904, [](Settings& s) { s.paperSize = 4; }, kUp, paper, 1, 0},
      {"paper 1 down", 904, [](Settings& s) { s.paperSize = 1; }, kDown, paper, 4, 0},
      // The paper keeps its orientation, which a row of its own turns.
      {"paper 6 up", 904, [](Settings& s) { s.paperSize = 6; }, kUp, paper, 7, 0},
      {"paper 8 up", 904, [](Settings& s) { s.paperSize = 8; }, kUp, paper, 5, 0},
      {"paper 6 down", 904, [](Settings& s) { s.paperSize = 6; }, kDown, paper, 5, 0},
      {"paper 5 down", 904, [](Settings& s) { s.paperSize = 5; }, kDown, paper, 8, 0},
      {"turned up", 906, [](Settings& s) { s.paperSize = 2; }, kUp, paper, 6, 0},
      {"turned down", 906, [](Settings& s) { s.paperSize = 7; }, kDown, paper, 3, 0},
      {"numbers", 809, [](Settings& s) { s.numbers = false; }, kUp, numbers, 1, 0},
      {"flag up", 801, [](Settings& s) { s.wrap = false; }, kUp, wrap, 1, 0},
      {"flag down", 601, [](Settings& s) { s.doubleSpaced = true; }, kDown, doubled, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without a key for the help window, a complaint leaves its window on the screen.
    Options shown;
    c.setup(shown.t->settings);
    shown.action(c.item, c.action);
    EXPECT_EQ(shown.returned, c.complaint == 0);
    EXPECT_EQ(shown.complaintShown(), c.complaint);
    // With a key for it, the action ends with the value, the beep and the row redrawn.
    Options done({ch('x')});
    c.setup(done.t->settings);
    done.action(c.item, c.action);
    EXPECT_TRUE(done.returned);
    EXPECT_EQ(c.get(done.t->settings), c.value);
    EXPECT_EQ(done.backend.beeps, std::vector<Beep>(c.complaint ? 1 : 0, Beep{300, 300}));
    if (c.complaint) {
      EXPECT_TRUE(screenShows(done.s, "╡To Change Values╞"));
    }
  }
}

TEST(OptionScreens, PageLayoutScreen) {
  Options o;
  o.submenu(701, 707);
  const std::vector<std::string> rows = {
      "╔═╡About the Page Layout╞══════════════╗░░░░╔═╡To Change Values╞═════════╗",
      "║═►Draw Grid lines                     ║░░░░║  Move cursor to item with  ║",
      "║  2 Columns, 2 Rows, NoZigzag         ║░░░░║  arrow keys.  Press + or - ║",
      "║  Left Margin   100 (0.33 inches)     ║░░░░║  keys to change the value. ║",
      "║  Right Margin  100 (0.33 inches)     ║░░░░║  F1 for Help; F3 when done.║",
      "║  Top Margin    100 (0.33 inches)     ║░░░░╚════════════════════════════╝",
      "║  Bottom Margin 100 (0.33 inches)     ║░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
      "║  Headers                             ║░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
      "╚══════════════════════════════════════╝░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
  };
  for (int r = 10; r <= 18; ++r) EXPECT_EQ(rowText(o.s, r, 3, 77), rows[r - 10]) << "row " << r;
  for (int r = 19; r <= 24; ++r) EXPECT_EQ(trimmedRow(o.s, r, 3, 4), "░");
  expectRow(o.s, 11, "Draw ^Grid lines", true);
  expectRow(o.s, 12, "2 ^Columns, 2 ^Rows, No^Zigzag");
  EXPECT_EQ(o.s.cursorRow, 11);
}

TEST(OptionScreens, KeysMoveTheHighlightAndHotKeysChangeNothing) {
  struct Case {
    const char* what;
    int first, last;
    std::vector<Step> steps;
    int current;
    int complaints;
  } cases[] = {
      {"R, R, R", 701, 707, {ch('R'), ch('R'), ch('R')}, 702, 0},
      {"two R", 701, 707, {ch('R'), ch('r')}, 704, 0},
      {"hot key of the item itself", 601, 604, {ch('2')}, 601, 0},
      {"T on the input screen", 601, 604, {ch('t')}, 603, 0},
      {"T on the style screen", 801, 808, {ch('T')}, 802, 0},
      {"E twice on the style screen", 801, 808, {ch('E'), ch('E')}, 808, 0},
      {"Up on the first", 701, 707, {ext(key::kUp)}, 707, 0},
      {"Down on the last", 701, 707, {ext(key::kEnd), ext(key::kDown)}, 701, 0},
      {"PgDn, Up, Home", 801, 808, {ext(key::kPgDn), ext(key::kUp), ext(key::kHome)}, 801, 0},
      {"End, PgUp", 801, 808, {ext(key::kEnd), ext(key::kPgUp)}, 801, 0},
      {"Down, PgDn", 601, 604, {ext(key::kDown), ext(key::kPgDn)}, 604, 0},
      {"X on the printer screen", 901, 905, {ext(key::kDown), ch('X'), ch('x')}, 902, 1},
      {"an extended key without meaning", 601, 604, {ext(key::kIns), ch('x')}, 601, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Options o(c.steps);
    const Settings before = o.t->settings;
    o.submenu(c.first, c.last);
    EXPECT_FALSE(o.returned);
    EXPECT_EQ(o.t->menu.currentItem, c.current);
    EXPECT_EQ(o.backend.beeps, std::vector<Beep>(c.complaints, Beep{300, 300}));
    const Settings& after = o.t->settings;
    EXPECT_TRUE(after.rows == before.rows && after.columns == before.columns &&
                after.rightMargin == before.rightMargin && after.sides == before.sides &&
                after.truncate == before.truncate && after.tabSize == before.tabSize);
    // Exactly the current row is drawn selected.
    for (int item = c.first; item <= c.last; ++item) {
      EXPECT_EQ(o.s.cells[item % 100 + 10][4].ch, item == c.current ? 0xCD : ' ') << item;
    }
  }
}

TEST(OptionScreens, AKeyWithoutMeaningComplainsAndTheScreenComesBack) {
  Options complaint({ch('X')});
  complaint.submenu(901, 905);
  EXPECT_EQ(complaint.complaintShown(), 1202);
  Options reference;
  reference.submenu(901, 905);
  Options after({ch('X'), ch('x')});
  after.submenu(901, 905);
  for (int r = 9; r < kScreenRows; ++r) {
    EXPECT_EQ(rowText(after.s, r), rowText(reference.s, r)) << "row " << r;
  }
}

TEST(OptionScreens, PlusMinusAndEnterChangeTheCurrentItem) {
  Options o({ch('T'), ch('-'), ch('_'), ch('-'), ch('+'), ch('='), ch(key::kEnter)});
  o.t->settings.tabSize = 8;
  o.submenu(601, 604);
  EXPECT_EQ(o.t->settings.tabSize, 8);
  Options steps({ch('T'), ch('-'), ch('_'), ch('-')});
  steps.t->settings.tabSize = 8;
  steps.submenu(601, 604);
  EXPECT_EQ(steps.t->settings.tabSize, 5);
  expectRow(steps.s, 13, "^Tab to 5", true);
  Options wrap({ch(key::kEnter)});
  wrap.submenu(801, 808);
  EXPECT_TRUE(wrap.t->settings.wrap);
  expectRow(wrap.s, 11, "^Wrap", true);
}

TEST(OptionScreens, ClicksSelectChangeAndClose) {
  // The left margin selected by a click, raised twice by the left button, lowered once by the
  // right one; a click on the top margin only moves there.
  Options o({click(13), click(13), click(13), click(13, 2), click(15)});
  o.submenu(701, 707);
  EXPECT_FALSE(o.returned);
  EXPECT_EQ(o.t->settings.leftMargin, 110);
  EXPECT_EQ(o.t->settings.topMargin, 100);
  EXPECT_EQ(o.t->menu.currentItem, 705);
  expectRow(o.s, 13, "^Left Margin   110 (0.36 inches)");
  struct Close {
    const char* what;
    int row, column;
  } closes[] = {{"the title row", 10, 20}, {"below the last item", 18, 20}, {"column 40", 13, 40}};
  for (const Close& c : closes) {
    SCOPED_TRACE(c.what);
    Options closed({click(c.row, 1, c.column)});
    closed.submenu(701, 707);
    EXPECT_TRUE(closed.returned);
    EXPECT_EQ(closed.t->menu.currentItem, 701);
    EXPECT_EQ(closed.t->settings.leftMargin, 100);
  }
}

TEST(OptionScreens, LeavingWithF3OrEsc) {
  for (const Step& leave : {ext(key::kF3), ch(key::kEsc)}) {
    Options o({ext(key::kDown), leave});
    o.submenu(801, 808);
    EXPECT_TRUE(o.returned);
    EXPECT_EQ(o.t->menu.currentItem, 802);
  }
}

TEST(OptionScreens, HelpOnTheCurrentItem) {
  Options shown({ext(key::kDown), ext(key::kF1)});
  shown.submenu(701, 707);
  EXPECT_TRUE(helpShown(shown.s, 702));
  EXPECT_TRUE(screenShows(shown.s, "│ 1      │ │ 3      │"));  // with the layout picture
  Options after({ext(key::kDown), ext(key::kF1), ch('x')});
  after.submenu(701, 707);
  expectRow(after.s, 12, "2 ^Columns, 2 ^Rows, No^Zigzag", true);
}

TEST(OptionScreens, RowsAndColumnsScreenFromItsRow) {
  Options o({ext(key::kDown), ch(key::kEnter), ch('c'), ch('Z'), ext(key::kF3)});
  o.submenu(701, 707);
  EXPECT_EQ(o.t->settings.columns, 3);
  EXPECT_TRUE(o.t->settings.zigzag);
  expectRow(o.s, 12, "3 ^Columns, 2 ^Rows, ^Zigzag", true);
  EXPECT_EQ(rowText(o.s, 10, 3, 27), "╔═╡About the Page Layout");
}

TEST(OptionScreens, HeaderEditorFromItsRow) {
  Options editing({ext(key::kEnd), ch('+')});
  editing.submenu(701, 707);
  EXPECT_TRUE(screenShows(editing.s, "Modify Headers  -  Edit header text"));
  Options after({ext(key::kEnd), ch('+'), ext(key::kF3)});
  after.submenu(701, 707);
  expectRow(after.s, 17, "^Headers", true);
  EXPECT_EQ(rowText(after.s, 0, 0, 5), "░░░░░");
}

TEST(OptionScreens, FontDialogFromItsRow) {
  struct Case {
    const char* what;
    const char* before;
    std::vector<Step> typed;
    const char* after;
    const char* label;
  } cases[] = {
      {"a name typed over the built-in padding",
       "   ",
       {ext(key::kEnd), ch(key::kBackspace), ch(key::kBackspace), ch(key::kBackspace), ch('m'),
        ch('y'), ch('.'), ch('s'), ch('f'), ch('p')},
       "my.sfp",
       "User's own soft ^Font"},
      {"a blank first", "my.sfp", {ch(' ')}, " my.sfp", "Built-in soft ^Font"},
      {"cleared", "ab", {ext(key::kDel), ext(key::kDel)}, "", "User's own soft ^Font"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Step> steps = {ext(key::kEnd), ch(key::kEnter)};
    steps.insert(steps.end(), c.typed.begin(), c.typed.end());
    Options dialog(steps);
    std::strcpy(dialog.t->settings.userFontFile, c.before);
    dialog.submenu(901, 905);
    EXPECT_TRUE(screenShows(dialog.s, "╡File Name of User Supplied Soft Font╞"));
    steps.push_back(ch(key::kEnter));
    Options o(steps);
    std::strcpy(o.t->settings.userFontFile, c.before);
    o.submenu(901, 905);
    EXPECT_STREQ(o.t->settings.userFontFile, c.after);
    expectRow(o.s, 15, c.label, true);
    EXPECT_EQ(rowText(o.s, 10, 3, 23), "╔═╡About the Printer");
  }
}

// Enter on the device row opens a field for any device name; a name of the table is its entry
// whatever its case, a blank one keeps the device, and standard output cannot take the job while
// the screen is there.
TEST(OptionScreens, DeviceDialogFromItsRow) {
  addPrinterDeviceKinds();  // which says that "-" is standard output
  Options shown({ch(key::kEnter)});
  shown.submenu(901, 906);
  EXPECT_TRUE(screenShows(shown.s, "╡Device of the Printer╞"));
  struct Case {
    const char* what;
    const char* typed;
    bool screenOnOutput;
    int index;
    const char* name;
    int complaint;
  } cases[] = {
      {"a path", "out.pcl", false, 0, "out.pcl", 0},
      {"a picture file", "pdf:side.pdf", false, 0, "pdf:side.pdf", 0},
      {"a name of the table", "lpt2", false, 1, "LPT2", 0},
      {"blank", "  ", false, 0, "LPT1", 0},
      {"standard output under the screen", "-", true, 0, "LPT1", 1209},
      {"standard output", "-", false, 0, "-", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Step> steps = {ch(key::kEnter), ext(key::kEnd)};
    for (int i = 0; i < 4; ++i) steps.push_back(ch(key::kBackspace));
    for (const char* p = c.typed; *p; ++p) steps.push_back(ch(*p));
    steps.push_back(ch(key::kEnter));
    Options o(steps);
    o.t->settings.deviceIndex = 0;
    o.t->settings.deviceName = "LPT1";
    o.t->jobMayUseStandardOutput = !c.screenOnOutput;
    o.submenu(901, 906);
    EXPECT_EQ(o.t->settings.deviceIndex, c.index);
    EXPECT_EQ(o.t->settings.deviceName, c.name);
    EXPECT_EQ(o.complaintShown(), c.complaint);
    if (c.complaint == 0) expectRow(o.s, 11, std::string("^Device is ") + c.name, true);
  }
}

// Highlighting is turned on only where the program can highlight; off, it forgets the language.
TEST(OptionScreens, TheHighlightingRow) {
  Options refused({ext(key::kEnd), ch('+')});
  refused.submenu(801, 810);
  EXPECT_EQ(refused.complaintShown(), 1208);
  EXPECT_FALSE(refused.t->styles.requested);
  Options off({ext(key::kEnd), ch('+')});
  off.t->styles.requested = true;
  off.t->styles.language = "Python";
  off.submenu(801, 810);
  EXPECT_FALSE(off.t->styles.requested);
  EXPECT_EQ(off.t->styles.language, "");
  expectRow(off.s, 20, "No source ^highlighting", true);
}

TEST(OptionScreens, FilesDialogEditsTheWholeList) {
  const std::string longList = std::string(150, 'a') + ".txt " + std::string(60, 'b');
  Options o({ext(key::kEnd), ch(' '), ch('c'), ch(key::kEnter)});
  o.t->files.fileSpecList = longList;
  o.submenu(1001, 1001);
  EXPECT_TRUE(o.returned);
  EXPECT_EQ(o.t->files.fileSpecList, longList + " c");
  EXPECT_TRUE(screenShows(o.s, "╡File Name(s) to be printed╞"));
}

}  // namespace
