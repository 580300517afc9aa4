// Tests of the drawing primitives, beeps, keys and the mouse over the in-memory page, driven by
// the scripted backend. Screens are compared as row texts plus the attributes that matter.
#include "ui/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/front_end_support.h"
#include "tests/test_backend.h"

namespace {

const std::string kShade = "░";

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct ScreenTest : ::testing::Test {
  TestFrontEnd t;
  Screen& s = t->screen;
  TestBackend backend{s};

  void SetUp() override { detectDisplay(s); }

  // Legend for colour attributes: n normal (also selected), i item, h hot key.
  std::string attrs(int row, int from, int to) {
    return rowAttrs(s, row, from, to, {{0x70, 'i'}, {0x71, 'n'}, {0x74, 'h'}});
  }
};

TEST(DetectDisplay, AttributesFollowWhatTheDisplayCanShow) {
  struct Case {
    const char* what;
    bool withBackend;
    bool colours;
    bool monochrome;
    unsigned char normal, item, hotKey, selected;
  } cases[] = {
      {"no terminal", false, false, false, 0x71, 0x70, 0x74, 0x71},
      {"colour terminal", true, true, false, 0x71, 0x70, 0x74, 0x71},
      {"terminal without colours", true, false, true, 0x07, 0x07, 0x0F, 0x70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Screen screen;
    TestBackend backend(screen);
    backend.colours = c.colours;
    if (!c.withBackend) screen.backend = nullptr;
    detectDisplay(screen);
    EXPECT_EQ(screen.monochrome, c.monochrome);
    EXPECT_EQ(screen.normalAttr, c.normal);
    EXPECT_EQ(screen.itemAttr, c.item);
    EXPECT_EQ(screen.hotKeyAttr, c.hotKey);
    EXPECT_EQ(screen.selectedAttr, c.selected);
    EXPECT_EQ(screen.hotKeyMarker, 0xFE);
  }
}

TEST_F(ScreenTest, WriteRowFillsTheWholeRowAndCutsAt80) {
  writeRow(s, 0x1E, 3, "");
  EXPECT_EQ(rowText(s, 3), std::string(80, ' '));
  EXPECT_EQ(rowAttrs(s, 3, 0, 80, {{0x1E, 'a'}}), std::string(80, 'a'));

  std::string hundred;
  for (int i = 0; i < 100; ++i) hundred.push_back(static_cast<char>('!' + i % 90));
  writeRow(s, 0x70, 4, hundred.c_str());
  EXPECT_EQ(rowText(s, 4), hundred.substr(0, 80));

  Screen before = s;
  writeRow(s, 0x70, 25, "off the page");
  writeRow(s, 0x70, -1, "off the page");
  const Cell* cells = &s.cells[0][0];
  EXPECT_TRUE(std::equal(cells, cells + kScreenRows * kScreenColumns, &before.cells[0][0]));
}

TEST_F(ScreenTest, MessageWindowPlacementByLineCount) {
  struct Case {
    int lines;
    int top;
    bool bannerKept;
  } cases[] = {{13, 10, true}, {14, 5, false}, {23, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    fillRect(s, 0, 79, 0, 24, 'X', 0x07);  // stands for the banner and an older screen
    std::vector<std::string> texts(c.lines, "some text");
    std::vector<const char*> lines;
    for (const std::string& text : texts) lines.push_back(text.c_str());
    lines.push_back(nullptr);

    EXPECT_EQ(showMessageWindow(*t, lines.data(), false), c.top);
    const int bottom = c.top + c.lines + 1;
    EXPECT_EQ(rowText(s, c.top, 33, 35), "╔═");
    EXPECT_EQ(rowText(s, bottom, 33, 35), "╚═");
    EXPECT_EQ(rowText(s, c.top + 1, 33, 46), "║ some text ║");
    for (int r = 0; r < 25; ++r) {
      if (r >= c.top && r <= bottom) continue;
      const bool kept = c.bannerKept && r < 9;
      EXPECT_EQ(rowText(s, r), kept ? std::string(80, 'X') : repeat(kShade, 80)) << "row " << r;
    }
  }
}

TEST_F(ScreenTest, MessageWindowFrameAndHotKeys) {
  const char* lines[] = {"Hello", "a\xfeKey", nullptr};
  ASSERT_EQ(showMessageWindow(*t, lines, false), 10);
  // Five bytes wide, so the text starts at column 37 and the frame spans 35-43.
  EXPECT_EQ(rowText(s, 10, 34, 45), kShade + "╔═══════╗" + kShade);
  EXPECT_EQ(rowText(s, 11, 34, 45), kShade + "║ Hello ║" + kShade);
  EXPECT_EQ(rowText(s, 12, 34, 45), kShade + "║ aKey  ║" + kShade);
  EXPECT_EQ(rowText(s, 13, 34, 45), kShade + "╚═══════╝" + kShade);
  EXPECT_EQ(attrs(12, 35, 44), "nnnhnnnnn");
  EXPECT_EQ(s.cursorRow, 24);
  EXPECT_EQ(s.cursorColumn, 79);
}

TEST_F(ScreenTest, HotKeyMarkerTakesNoCell) {
  drawOptionRow(s, 2, 30, 12, "No\xfeGrid lines", false);
  EXPECT_EQ(rowText(s, 12, 2, 34), "║  NoGrid lines" + std::string(16, ' ') + "║");
  EXPECT_EQ(attrs(12, 2, 34), "niiiih" + std::string(25, 'i') + "n");
}

TEST_F(ScreenTest, OptionRowSelectedAndNot) {
  struct Case {
    bool selected;
    const char* text;
    const char* attrs;
  } cases[] = {
      {true, "║═►Leading  6  ║", "nnnnnnnnnnnnnnnn"},
      {false, "║  Leading  6  ║", "niiiiiiiiiiiiiin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected);
    setCursor(s, 0, 0);
    drawOptionRow(s, 40, 14, 15, "Leading  6", c.selected);
    EXPECT_EQ(rowText(s, 15, 40, 56), c.text);
    EXPECT_EQ(attrs(15, 40, 56), c.attrs);
    EXPECT_EQ(s.cursorRow, c.selected ? 15 : 0);
    EXPECT_EQ(s.cursorColumn, c.selected ? 43 : 0);
  }
}

TEST_F(ScreenTest, SelectedRowOnMonochromeIsReverseVideo) {
  backend.colours = false;
  detectDisplay(s);
  drawOptionRow(s, 0, 10, 5, "Paper", true);
  EXPECT_EQ(rowAttrs(s, 5, 0, 12, {{0x07, 'n'}, {0x70, 'r'}}), "nrrrrrrrrrrn");
}

TEST_F(ScreenTest, TitledFrame) {
  fillRect(s, 0, 79, 0, 24, 'X', 0x07);
  drawTitledFrame(s, 9, 0, 39, 6, "\xfeOptions");
  EXPECT_EQ(rowText(s, 9, 0, 41), "╔═╡Options╞" + repeat("═", 28) + "╗X");
  EXPECT_EQ(attrs(9, 0, 12), "nnnhnnnnnnnn");
  EXPECT_EQ(rowText(s, 15, 0, 41), "╚" + repeat("═", 38) + "╝X");
  EXPECT_EQ(rowText(s, 10), std::string(80, 'X'));  // the sides come from the rows inside
}

TEST_F(ScreenTest, PrimitivesStayOnThePage) {
  fillRect(s, -5, 100, -3, 30, 'x', 0x07);
  EXPECT_EQ(rowText(s, 0), std::string(80, 'x'));
  EXPECT_EQ(rowText(s, 24), std::string(80, 'x'));
  drawTitledFrame(s, 24, 70, 120, 5, "A title far too long for the room");
  EXPECT_EQ(rowText(s, 24, 68, 80), "xx╔═╡A title");
  drawOptionRow(s, 75, 20, 30, "off the page", true);
  drawOptionRow(s, -10, 20, 3, "partly off", false);

  // More lines and wider lines than fit: 23 lines of 76 cells, from edge to edge.
  std::string wide(100, 'w');
  std::vector<const char*> lines(30, wide.c_str());
  lines.push_back(nullptr);
  EXPECT_EQ(showMessageWindow(*t, lines.data(), false), 0);
  EXPECT_EQ(rowText(s, 0), "╔" + repeat("═", 78) + "╗");
  EXPECT_EQ(rowText(s, 1), "║ " + std::string(76, 'w') + " ║");
  EXPECT_EQ(rowText(s, 24), "╚" + repeat("═", 78) + "╝");
}

TEST_F(ScreenTest, ClickIsAButtonGoingDown) {
  mouseInit(s);
  ASSERT_TRUE(s.mouse.present);
  struct Step {
    bool change;  // the buttons change before this poll
    unsigned buttons;
    int column, row;
    bool click;
    bool left, right;  // checked on clicks
    int pointerColumn, pointerRow;
  } steps[] = {
      {true, 1, 10, 5, true, true, false, 10, 5},    // left down
      {false, 0, 0, 0, false, false, false, 10, 5},  // held
      {false, 0, 0, 0, false, false, false, 10, 5},  // still held
      {true, 3, 20, 6, true, false, true, 20, 6},    // right down while left held
      {true, 1, 30, 7, false, false, false, 20, 6},  // right up
      {true, 0, 30, 7, false, false, false, 20, 6},  // all up
      {true, 2, 40, 8, true, false, true, 40, 8},    // right alone
      {true, 0, 40, 8, false, false, false, 40, 8},
      {true, 4, 50, 9, false, false, false, 40, 8},  // a third button the mouse does not have
  };
  int i = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(i++);
    if (step.change) backend.mouse(step.buttons, step.column, step.row);
    EXPECT_EQ(mousePoll(s), step.click);
    if (step.click) {
      EXPECT_EQ(s.mouse.leftClicked, step.left);
      EXPECT_EQ(s.mouse.rightClicked, step.right);
    }
    EXPECT_EQ(s.mouse.pointerColumn, step.pointerColumn);
    EXPECT_EQ(s.mouse.pointerRow, step.pointerRow);
  }
}

TEST_F(ScreenTest, WithoutAMouseNoClickIsReported) {
  backend.mouseButtons = 0;
  mouseInit(s);
  EXPECT_FALSE(s.mouse.present);
  backend.mouse(1, 3, 3);
  EXPECT_FALSE(mousePoll(s));
  mouseShowPointer(s);
  EXPECT_TRUE(s.mouse.pointerShown);
  EXPECT_EQ(backend.showCalls, 0);
  EXPECT_EQ(backend.scriptLeft(), 1u);  // the driver was never asked
}

TEST_F(ScreenTest, ShowTwiceHideOnceLeavesThePointerHidden) {
  mouseInit(s);
  mouseShowPointer(s);
  mouseShowPointer(s);
  EXPECT_TRUE(backend.pointerVisible());
  mouseHidePointer(s);
  EXPECT_FALSE(s.mouse.pointerShown);
  EXPECT_FALSE(backend.pointerVisible());

  // Drawing hides the pointer while it writes and shows it afterwards.
  mouseShowPointer(s);
  fillBackground(s, 9, 24);
  EXPECT_TRUE(backend.pointerVisible());
  EXPECT_EQ(backend.hideCalls, 2);
}

TEST_F(ScreenTest, BeepsRingTheirTones) {
  menuBeep(s);
  errorBeep(s);
  EXPECT_EQ(backend.beeps, (std::vector<Beep>{{100, 100}, {300, 300}}));
}

TEST_F(ScreenTest, ExtendedKeysComeAsZeroThenScanCode) {
  backend.type("r");
  backend.extendedKey(61);
  EXPECT_TRUE(keyWaiting(s));
  EXPECT_EQ(readKey(s), 'r');
  EXPECT_EQ(readKey(s), 0);
  EXPECT_TRUE(keyWaiting(s));
  EXPECT_EQ(readKey(s), 61);
  EXPECT_FALSE(keyWaiting(s));
  EXPECT_GE(backend.refreshes, 3);  // the page is shown before every wait
  EXPECT_THROW(readKey(s), ScriptEnded);
}

TEST_F(ScreenTest, PollingPastTheScriptEndsTheTest) {
  backend.idlePollLimit = 100;
  mouseInit(s);
  backend.pause(3);
  EXPECT_THROW(
      {
        while (!keyWaiting(s)) mousePoll(s);
      },
      ScriptEnded);
}

TEST(ScreenWithoutTerminal, NothingWaitsAndReadKeyGivesEsc) {
  Screen screen;
  detectDisplay(screen);
  mouseInit(screen);
  mouseShowPointer(screen);
  menuBeep(screen);
  EXPECT_FALSE(keyWaiting(screen));
  EXPECT_EQ(readKey(screen), 27);
  EXPECT_FALSE(mousePoll(screen));
}

TEST_F(ScreenTest, ConsoleWriteKeepsTheCellAttributes) {
  fillBackground(s, 0, 0);
  setCursor(s, 0, 7);
  consoleWrite(s, "Modify");
  EXPECT_EQ(rowText(s, 0, 6, 14), kShade + "Modify" + kShade);
  EXPECT_EQ(attrs(0, 6, 14), "nnnnnnnn");
  EXPECT_EQ(s.cursorColumn, 13);
  setCursor(s, 0, 76);
  consoleWrite(s, "abcdef");
  EXPECT_EQ(rowText(s, 0, 76, 80), "abcd");
}

TEST_F(ScreenTest, OutputLinesShowOnRowZeroAndAreKeptForTheEnd) {
  showOutputLine(*t, "Font select: caf\xc3\xa9.sfp");
  EXPECT_EQ(rowText(s, 0, 0, 22), "Font select: café.sfp ");
  ASSERT_EQ(t->deferredOutput.size(), 1u);
  EXPECT_EQ(t->deferredOutput[0], "Font select: caf\xc3\xa9.sfp\n");
}

}  // namespace
