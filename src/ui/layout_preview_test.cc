// Tests of the layout preview: the box pictures, their numbering and the setting lines, read
// back from the page as text rows.
#include "ui/layout_preview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_support.h"
#include "ui/screen.h"
#include "ui/test_backend.h"

namespace {

struct LayoutPreviewTest : ::testing::Test {
  TestRun t;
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

}  // namespace
