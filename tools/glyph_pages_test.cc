// The pieces of the glyph pages: reading Unifont's .hex lines, placing its 8 x 16 and 16 x 16
// glyphs and the fonts' 14 x 18 ones in the cell (rows of 32 dots, the leftmost in bit 31), and
// the cells a character takes.
#include "tools/glyph_pages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using glyph_pages::CellRows;
using glyph_pages::UnifontGlyph;

TEST(GlyphPages, ReadsUnifontHex) {
  glyph_pages::Unifont glyphs;
  const std::string text =
      "0041:0000000018242442427E424242420000\n"
      "4E00:0000000000000000000000000000FFFE00000000000000000000000000000000\r\n"
      "\n"
      "10FFFD:FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF\n";
  ASSERT_EQ(glyph_pages::readUnifontHex(text, glyphs), "");
  ASSERT_EQ(glyphs.size(), 3u);
  EXPECT_EQ(glyphs[U'A'].width, 8);
  EXPECT_EQ(glyphs[U'A'].rows[4], 0x1800);  // the top of the A, in the top 8 bits
  EXPECT_EQ(glyphs[U'A'].rows[9], 0x7E00);
  EXPECT_EQ(glyphs[0x4E00].width, 16);
  EXPECT_EQ(glyphs[0x4E00].rows[7], 0xFFFE);
  EXPECT_EQ(glyphs[0x10FFFD].rows[15], 0xFF00);

  const struct {
    const char* line;
    const char* fault;
  } bad[] = {
      {"0041:00000000182424424", "line 1: a glyph of 32 or 64 hex digits expected"},
      {"0041 0000000018242442427E424242420000", "line 1: not a code point, a colon"},
      {"00G1:0000000018242442427E424242420000", "line 1: not a code point, a colon"},
      {"0041:000000001824244242ZE424242420000", "line 1: not a row of hex digits"},
      {"110000:0000000018242442427E424242420000", "line 1: a code point past U+10FFFF"},
      {"0041:0000000018242442427E424242420000\n0041:0000000018242442427E424242420000",
       "line 2: a character given before"},
  };
  for (const auto& b : bad) {
    glyph_pages::Unifont none;
    const std::string fault = glyph_pages::readUnifontHex(b.line, none);
    EXPECT_EQ(fault.rfind(b.fault, 0), 0u) << b.line << ": " << fault;
  }
}

TEST(GlyphPages, PlacesUnifontGlyphsOnOurBaseline) {
  // A glyph with a full row 13 (its last above its baseline) and one dot in column 0 of row 0.
  UnifontGlyph narrow;
  narrow.rows[13] = 0xFF00;
  narrow.rows[0] = 0x8000;
  CellRows one = glyph_pages::placeUnifontGlyph(narrow, 1);
  EXPECT_EQ(one[0], 0u);
  EXPECT_EQ(one[1], 0x80000000u >> 3);   // columns 3-10: the middle of 14
  EXPECT_EQ(one[14], 0xFF000000u >> 3);  // the row above our baseline
  CellRows two = glyph_pages::placeUnifontGlyph(narrow, 2);
  EXPECT_EQ(two[14], 0xFF000000u >> 10);  // the middle of 28
  CellRows mark = glyph_pages::placeUnifontGlyph(narrow, 0);
  EXPECT_EQ(mark, one);  // a combining mark stands where the letter it goes over does

  UnifontGlyph wide;
  wide.width = 16;
  wide.rows[13] = 0xFFFF;
  CellRows doubled = glyph_pages::placeUnifontGlyph(wide, 2);
  EXPECT_EQ(doubled[14], 0xFFFF0000u >> 6);  // columns 6-21 of 28

  // A 16-dot glyph in one cell: its outer column pairs merge, its middle 12 columns stay.
  const struct {
    int column, placed;
  } columns[] = {{0, 0}, {1, 0}, {2, 1}, {7, 6}, {8, 7}, {13, 12}, {14, 13}, {15, 13}};
  for (const auto& c : columns) {
    UnifontGlyph g;
    g.width = 16;
    g.rows[5] = static_cast<std::uint16_t>(0x8000u >> c.column);
    EXPECT_EQ(glyph_pages::placeUnifontGlyph(g, 1)[6], 0x80000000u >> c.placed) << c.column;
  }
}

TEST(GlyphPages, PlacesFontGlyphsInTheMiddleOfTheDoubleCell) {
  glyph_bdf::CellGlyph g{};
  g[3] = 0xC003;  // columns 0-1 and 14-15
  EXPECT_EQ(glyph_pages::placeFontGlyph(g, 1)[3], 0xC0030000u);
  EXPECT_EQ(glyph_pages::placeFontGlyph(g, 2)[3], 0xC0030000u >> 7);
}

TEST(GlyphPages, ReplacementBoxesAreOutlines) {
  for (bool wide : {false, true}) {
    const CellRows box = glyph_pages::replacementGlyph(wide);
    const std::uint32_t cell = wide ? 0xFFFFFFF0u : 0xFFFC0000u;
    for (int r = 0; r < 18; ++r) EXPECT_EQ(box[r] & ~cell, 0u) << r;
    EXPECT_EQ(box[0] | box[15] | box[16] | box[17], 0u);
    EXPECT_EQ(box[1], box[14]);
    EXPECT_EQ(__builtin_popcount(box[7]), 4) << "two sides of two dots, hollow inside";
  }
}

TEST(GlyphPages, UnifontControlPicturesAreNoGlyphs) {
  glyph_pages::Unifont glyphs;
  ASSERT_EQ(glyph_pages::readUnifontHex(
                "200B:AAAA00019E44024584540855906C1E4580000E3990240C3982201C2180005555\n"
                "0080:AA818181818181818181818181818155\n"
                "0041:0000000018242442427E424242420000\n",
                glyphs),
            "");
  EXPECT_TRUE(glyph_pages::controlPicture(glyphs[0x200B]));
  EXPECT_TRUE(glyph_pages::controlPicture(glyphs[0x0080]));
  EXPECT_FALSE(glyph_pages::controlPicture(glyphs[U'A']));
}

TEST(GlyphPages, CellsAsWcwidthCountsThem) {
  const struct {
    char32_t u;
    int cells;
    bool invisible;
  } cases[] = {
      {U'A', 1, false},    {0x00E9, 1, false},  {0x0301, 0, false}, {0x0E49, 0, false},
      {0x4E00, 2, false},  {0xAC00, 2, false},  {0x3000, 2, false}, {0xFF21, 2, false},
      {0x1F600, 2, false}, {0x20000, 2, false}, {0x0001, 1, false}, {0x009B, 1, false},
      {0xD800, 1, false},  {0x00AD, 0, true},   {0x200B, 0, true},  {0x200D, 0, true},
      {0x200F, 0, true},   {0xFE0F, 0, true},   {0xFEFF, 0, true},  {0xE0100, 0, true},
  };
  for (const auto& c : cases) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c.u));
    EXPECT_EQ(glyph_pages::cellsOf(c.u), c.cells) << name;
    EXPECT_EQ(glyph_pages::invisible(c.u), c.invisible) << name;
  }
}

}  // namespace
