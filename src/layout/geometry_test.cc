#include "layout/geometry.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/test_support.h"

namespace {

// What the geometry of a box reads: the delivered settings, the built-in font's metrics, no user
// font and no header bands unless a test sets them.
struct GeometryRun : TestSettings {
  TextMetrics metrics;
  BodyFont bodyFont;
  HeaderState headers;
  BoxLayout box;
  GeometryRun() {
    metrics.charWidth = 14;
    metrics.lineHeight = 16;
    setAllWidths(metrics, 14);
  }
  BoxLayout at(int row, int column) {
    box.boxRow = row;
    box.boxColumn = column;
    computeBoxGeometry(box, settings, metrics, bodyFont, headers);
    return box;
  }
};

TEST(Geometry, LetterTwoByTwo) {
  GeometryRun g;
  BoxLayout b = g.at(0, 0);
  EXPECT_EQ(b.boxWidth, 1150);
  EXPECT_EQ(b.boxHeight, 1525);
  EXPECT_EQ(b.lineWidth, 1120);
  EXPECT_EQ(b.textInset, 15);
  EXPECT_EQ(b.boxX, 50);
  EXPECT_EQ(b.boxY, 100);
  EXPECT_EQ(b.lineY, 18);
  EXPECT_EQ(b.linePitch, 16);
  EXPECT_EQ(b.ruleThickness, 3);
  // One box plus one gap further each way: x = (1150 + 50) + 100 - 50, y = (1525 + 50) + 100.
  b = g.at(1, 1);
  EXPECT_EQ(b.boxX, 1250);
  EXPECT_EQ(b.boxY, 1675);
}

TEST(Geometry, MarginsHeadersLandscapeAndUserFonts) {
  {
    GeometryRun g;
    g.settings.leftMargin = 300;
    BoxLayout b = g.at(0, 0);
    EXPECT_EQ(b.boxWidth, 1050);
    EXPECT_EQ(b.lineWidth, 950);
    EXPECT_EQ(b.textInset, 50);
    EXPECT_EQ(b.boxX, 250);
  }
  {
    GeometryRun g;
    g.headers.counts[0] = 1;
    g.headers.counts[2] = 1;
    BoxLayout b = g.at(0, 0);
    EXPECT_EQ(b.boxHeight, 1425);
    EXPECT_EQ(b.boxY, 200);
    EXPECT_EQ(b.lineWidth, 1120);  // bands take height only
  }
  {
    GeometryRun g;
    g.settings.paperSize = 5;
    g.settings.rows = g.settings.columns = 1;
    g.metrics.charWidth = 13;
    BoxLayout b = g.at(0, 0);
    EXPECT_EQ(b.boxWidth, 3100);
    EXPECT_EQ(b.boxHeight, 2350);
    EXPECT_EQ(b.lineWidth, 236 * 13);
  }
  {
    // A user font shares the default margins' rounding and takes the text width from the box.
    GeometryRun g;
    std::strcpy(g.settings.userFontFile, "font.sfp");
    BoxLayout b = g.at(0, 0);
    EXPECT_EQ(b.boxWidth, 1150);
    EXPECT_EQ(b.lineWidth, 1050);
    EXPECT_EQ(b.textInset, 50);
  }
  {
    // Executive with five rows and columns and the widest margins still gives a usable box.
    GeometryRun g;
    Settings& s = g.settings;
    s.paperSize = 2;
    s.rows = s.columns = 5;
    s.leftMargin = s.rightMargin = s.topMargin = s.bottomMargin = 500;
    BoxLayout b = g.at(4, 4);
    EXPECT_EQ(b.boxWidth, 363 - (800 + 4) / 5);
    EXPECT_EQ(b.boxHeight, 558 - (800 + 4) / 5);
    EXPECT_EQ(b.lineWidth, b.boxWidth - 100);
    EXPECT_GT(b.lineWidth, 0);
  }
}

TEST(Geometry, LineSpacing) {
  struct Case {
    int leading;
    bool wrap;
    int linesPerBox, extraLeading, pitch;
  };
  // A 1525-dot box, first baseline 18 dots down: room = 1525 - 18 + 16 = 1523.
  const Case cases[] = {
      {6, false, 0, 6, 22},     {0, false, 0, 0, 16},     {24, false, 0, 24, 40},
      {999, false, 999, 0, 16}, {60, false, 60, 9, 25},   {25, false, 25, 40, 56},
      {25, true, 25, 44, 60},   {200, false, 200, 0, 16},
  };
  for (const Case& c : cases) {
    GeometryRun g;
    g.settings.leading = c.leading;
    g.settings.wrap = c.wrap;
    g.at(0, 0);
    computeLineSpacing(g.box, g.settings, g.metrics);
    EXPECT_EQ(g.box.linesPerBox, c.linesPerBox) << c.leading;
    EXPECT_EQ(g.box.extraLeading, c.extraLeading) << c.leading;
    EXPECT_EQ(g.box.linePitch, c.pitch) << c.leading;
  }
}

}  // namespace
