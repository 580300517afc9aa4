// Tests of the layout preview: the box pictures, their numbering and the setting lines, read
// back from the page as text rows.
#include "ui/layout_preview.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/front_end_support.h"
#include "tests/test_backend.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

struct LayoutPreviewTest : ::testing::Test {
  TestFrontEnd t;
  Screen& s = t->screen;

  void SetUp() override { detectDisplay(s); }

  void settings(int rows, int columns, bool zigzag) {
    t->settings.rows = rows;
    t->settings.columns = columns;
    t->settings.zigzag = zigzag;
  }

  // The preview as its callers show it: over a window of 23 lines, wide enough for the
  // picture and the setting lines, blank where they go.
  void showInWindow() {
    const std::string wide(60, ' ');
    std::vector<const char*> lines(23, " ");
    lines[0] = wide.c_str();
    lines.push_back(nullptr);
    ASSERT_EQ(showMessageWindow(*t, lines.data(), true), 0);
  }

  // Rows 8 on of the picture's columns.
  std::vector<std::string> picture(int width, int rows) {
    std::vector<std::string> out;
    for (int r = 8; r < 8 + rows; ++r) out.push_back(rowText(s, r, 29, 29 + width));
    return out;
  }
};

std::string line(const std::string& piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

TEST_F(LayoutPreviewTest, TwoRowsOfThreeAcrossFirst) {
  settings(2, 3, true);
  showInWindow();
  const std::string top = line("┌─────┐", 3), bottom = line("└─────┘", 3);
  const std::string inner = line("│     │", 3), gap(21, ' ');
  EXPECT_EQ(
      picture(21, 15),
      (std::vector<std::string>{top, "│ 1   ││ 2   ││ 3   │", inner, inner, inner, inner, bottom,
                                gap,  // the row between the two rows of boxes
                                top, "│ 4   ││ 5   ││ 6   │", inner, inner, inner, inner, bottom}));
  EXPECT_EQ(rowText(s, 12, 15, 23), "ZigZag  ");
  EXPECT_EQ(rowText(s, 13, 15, 25), "3 Columns ");
  EXPECT_EQ(rowText(s, 14, 15, 22), "2 Rows ");
}

TEST_F(LayoutPreviewTest, NumberingFollowsTheOrder) {
  struct Case {
    bool zigzag;
    const char* firstRow;
    const char* secondRow;
    const char* orderLine;
  } cases[] = {
      {true, "│ 1   ││ 2   ││ 3   │", "│ 4   ││ 5   ││ 6   │", "ZigZag  "},
      {false, "│ 1   ││ 3   ││ 5   │", "│ 2   ││ 4   ││ 6   │", "NoZigZag"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zigzag);
    settings(2, 3, c.zigzag);
    showInWindow();
    EXPECT_EQ(rowText(s, 9, 29, 50), c.firstRow);
    EXPECT_EQ(rowText(s, 17, 29, 50), c.secondRow);
    EXPECT_EQ(rowText(s, 12, 15, 23), c.orderLine);
  }
}

TEST_F(LayoutPreviewTest, FiveByFiveHasTwoDigitNumbers) {
  settings(5, 5, true);
  showInWindow();
  const std::string top = line("┌──┐", 5), bottom = line("└──┘", 5);
  EXPECT_EQ(picture(20, 15),
            (std::vector<std::string>{top, "│ 1││ 2││ 3││ 4││ 5│", bottom, top,
                                      "│ 6││ 7││ 8││ 9││10│", bottom, top, "│11││12││13││14││15│",
                                      bottom, top, "│16││17││18││19││20│", bottom, top,
                                      "│21││22││23││24││25│", bottom}));
}

TEST_F(LayoutPreviewTest, OneByOneIsASingleLargeBox) {
  settings(1, 1, false);
  showInWindow();
  std::vector<std::string> expected = {"┌" + line("─", 18) + "┐",
                                       "│ 1" + std::string(16, ' ') + "│"};
  for (int i = 0; i < 12; ++i) expected.push_back("│" + std::string(18, ' ') + "│");
  expected.push_back("└" + line("─", 18) + "┘");
  EXPECT_EQ(picture(20, 15), expected);
  EXPECT_EQ(rowText(s, 23, 29, 49), std::string(20, ' '));
  EXPECT_EQ(rowText(s, 13, 15, 24), "1 Columns");
  EXPECT_EQ(rowText(s, 14, 15, 21), "1 Rows");
}

TEST_F(LayoutPreviewTest, TwoColumnsWriteABlankAfterEachBox) {
  settings(1, 2, true);
  fillRect(s, 0, 79, 0, 24, 'x', 0x07);
  drawLayoutPreview(*t);
  const std::string top = "┌" + line("─", 8) + "┐ ┌" + line("─", 8) + "┐ x";
  EXPECT_EQ(rowText(s, 8, 29, 52), top);
  EXPECT_EQ(rowText(s, 9, 29, 52), "│ 1      │ │ 2      │ x");
  EXPECT_EQ(rowText(s, 22, 29, 52), "└" + line("─", 8) + "┘ └" + line("─", 8) + "┘ x");
  EXPECT_EQ(rowText(s, 23, 29, 52), std::string(23, 'x'));
  EXPECT_EQ(rowAttrs(s, 9, 29, 51, {{0x71, 'n'}}), std::string(22, 'n'));
}

TEST_F(LayoutPreviewTest, TwoRowsSkipOneScreenRow) {
  settings(2, 1, true);
  fillRect(s, 0, 79, 0, 24, 'x', 0x07);
  drawLayoutPreview(*t);
  EXPECT_EQ(rowText(s, 14, 29, 49), "└" + line("─", 18) + "┘");
  EXPECT_EQ(rowText(s, 15, 29, 49), std::string(20, 'x'));  // left as it was
  EXPECT_EQ(rowText(s, 16, 29, 49), "┌" + line("─", 18) + "┐");
  EXPECT_EQ(rowText(s, 17, 29, 49), "│ 2" + std::string(16, ' ') + "│");
}

TEST_F(LayoutPreviewTest, FourRowsReachRow23) {
  settings(4, 4, false);
  showInWindow();
  EXPECT_EQ(rowText(s, 9, 29, 49), "│ 1 ││ 5 ││ 9 ││13 │");
  EXPECT_EQ(rowText(s, 21, 29, 49), "│ 4 ││ 8 ││12 ││16 │");
  EXPECT_EQ(rowText(s, 23, 29, 49), line("└───┘", 4));
}

// The rows and columns screen, opened from the page layout screen, over a scripted keyboard.
struct RowsColumns {
  TestFrontEnd t;
  Screen& s = t->screen;
  TestBackend backend{s};
  bool left = false;  // the screen was left and the option screen drawn again

  RowsColumns(int rows, int columns, bool zigzag, const std::vector<int>& keys) {
    detectDisplay(s);
    backend.idlePollLimit = 50;
    t->settings.rows = rows;
    t->settings.columns = columns;
    t->settings.zigzag = zigzag;
    t->menu = {7, 7, 701, 707, 702};
    for (int k : keys) backend.key(k);
    try {
      rowsColumnsScreen(*t);
      left = true;
    } catch (const ScriptEnded&) {
    }
  }
};

TEST(RowsColumnsScreen, KeysChangeRowsColumnsAndOrder) {
  struct Case {
    const char* what;
    int rows, columns;
    bool zigzag;
    std::vector<int> keys;
    int toRows, toColumns;
    bool toZigzag;
  } cases[] = {
      {"R from 5", 5, 2, false, {'R'}, 1, 2, false},
      {"C from 5", 2, 5, false, {'C'}, 2, 1, false},
      {"r and c in lower case", 2, 3, false, {'r', 'c', 'c'}, 3, 5, false},
      {"Z twice, z once", 2, 2, false, {'Z', 'Z', 'z'}, 2, 2, true},
      {"other characters", 2, 2, true, {'x', '5', ' ', key::kEnter}, 2, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RowsColumns screen(c.rows, c.columns, c.zigzag, c.keys);
    EXPECT_FALSE(screen.left);
    EXPECT_EQ(screen.t->settings.rows, c.toRows);
    EXPECT_EQ(screen.t->settings.columns, c.toColumns);
    EXPECT_EQ(screen.t->settings.zigzag, c.toZigzag);
    // The picture follows at once.
    char columns[16];
    std::snprintf(columns, sizeof columns, "%d Columns", c.toColumns);
    EXPECT_EQ(rowText(screen.s, 13, 15, 15 + static_cast<int>(std::strlen(columns))), columns);
    EXPECT_EQ(rowText(screen.s, 12, 15, 23), c.toZigzag ? "ZigZag  " : "NoZigZag");
    EXPECT_TRUE(screen.backend.beeps.empty());
  }
}

TEST(RowsColumnsScreen, WindowText) {
  RowsColumns screen(2, 3, true, {});
  const std::vector<std::string> lines = {
      "║ TILO prints 1 to 5 rows of 1 to 5 columns of page images ║",
      "║ on one side of a piece of paper.                         ║",
      "║         Press R to change the number of Rows             ║",
      "║         Press C to change the number of Columns          ║",
      "║         Press Z to change the order (Zigzag)             ║",
      "║         Press F3 when correct.                           ║",
  };
  for (int i = 0; i < 6; ++i) EXPECT_EQ(rowText(screen.s, 1 + i, 10, 70), lines[i]);
  EXPECT_EQ(rowAttrs(screen.s, 3, 12, 56, {{0x71, '.'}, {0x74, 'h'}}),
            "..............h.........................h...");
  EXPECT_EQ(rowAttrs(screen.s, 6, 12, 32, {{0x71, '.'}, {0x74, 'h'}}), "..............hh....");
  EXPECT_EQ(rowText(screen.s, 9, 29, 50), "│ 1   ││ 2   ││ 3   │");
  EXPECT_EQ(rowText(screen.s, 24, 0, 3), "░░░");
}

TEST(RowsColumnsScreen, LeavingDrawsTheOptionScreen) {
  for (int key : {0, key::kEsc}) {
    std::vector<int> keys = {'C'};
    if (key == 0) {
      keys.insert(keys.end(), {0, key::kF3});
    } else {
      keys.push_back(key);
    }
    RowsColumns screen(2, 2, false, keys);
    EXPECT_TRUE(screen.left);
    EXPECT_EQ(rowText(screen.s, 10, 3, 27), "╔═╡About the Page Layout");
    EXPECT_EQ(rowText(screen.s, 12, 6, 33), "3 Columns, 2 Rows, NoZigzag");
    EXPECT_EQ(rowText(screen.s, 0, 0, 3), "░░░");
  }
}

TEST(RowsColumnsScreen, OtherExtendedKeysComplainWithTopic1203) {
  for (int scan : {key::kF1, key::kUp, key::kF1 + 9}) {
    SCOPED_TRACE(scan);
    RowsColumns complaint(2, 3, true, {0, scan});
    EXPECT_TRUE(helpShown(complaint.s, 1203));
    EXPECT_EQ(complaint.backend.beeps, (std::vector<Beep>{{300, 300}}));
    RowsColumns reference(2, 3, true, {});
    RowsColumns after(2, 3, true, {0, scan, 'x'});
    for (int r = 0; r < kScreenRows; ++r) {
      EXPECT_EQ(rowText(after.s, r), rowText(reference.s, r)) << "row " << r;
    }
    EXPECT_EQ(after.t->settings.columns, 3);
  }
}

}  // namespace
