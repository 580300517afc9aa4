// The glyph of every Unicode character (pcl/char_glyphs.h): rows of 2 bytes for a narrow glyph
// and 4 for a wide one, 18 rows, the leftmost dot in the top bit. What the built-in font must
// cover, what must stay apart, the double cells of East Asian scripts, the replacement box, the
// zero-width characters, and the code page 437 tables left as they were.
#include "pcl/char_glyphs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace {

constexpr GlyphStyle kStyles[] = {GlyphStyle::Regular, GlyphStyle::Bold, GlyphStyle::Oblique};

const char* nameOf(GlyphStyle style) {
  return style == GlyphStyle::Bold ? "bold" : style == GlyphStyle::Oblique ? "oblique" : "regular";
}

std::string hex(char32_t u) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(u));
  return buf;
}

// A glyph's rows as 32-bit values, the leftmost dot in bit 31.
std::vector<std::uint32_t> rowsOf(const CharGlyph& g) {
  std::vector<std::uint32_t> rows(18);
  for (int r = 0; r < 18; ++r) {
    std::uint32_t v = 0;
    for (int b = 0; b < 4; ++b) {
      v = v << 8 | (b < g.rowBytes() ? g.rows[r * g.rowBytes() + b] : 0u);
    }
    rows[r] = v;
  }
  return rows;
}

int inkOf(const CharGlyph& g) {
  int n = 0;
  for (std::uint32_t row : rowsOf(g)) n += __builtin_popcount(row);
  return n;
}

// WGL4, the character set that fonts for Western, Greek and Cyrillic text cover: 652 characters,
// as ranges of code points. U+F001 and U+F002 are the private-use copies of ﬁ and ﬂ it lists.
struct Range {
  char32_t first, last;
};
const Range kWgl4[] = {
    {0x0020, 0x007E}, {0x00A0, 0x017F}, {0x0192, 0x0192}, {0x01FA, 0x01FF}, {0x02C6, 0x02C7},
    {0x02C9, 0x02C9}, {0x02D8, 0x02DD}, {0x0384, 0x0386}, {0x0388, 0x038A}, {0x038C, 0x038C},
    {0x038E, 0x03A1}, {0x03A3, 0x03CE}, {0x0401, 0x040C}, {0x040E, 0x044F}, {0x0451, 0x045C},
    {0x045E, 0x045F}, {0x0490, 0x0491}, {0x1E80, 0x1E85}, {0x1EF2, 0x1EF3}, {0x2013, 0x2015},
    {0x2017, 0x201E}, {0x2020, 0x2022}, {0x2026, 0x2026}, {0x2030, 0x2030}, {0x2032, 0x2033},
    {0x2039, 0x203A}, {0x203C, 0x203C}, {0x203E, 0x203E}, {0x2044, 0x2044}, {0x207F, 0x207F},
    {0x20A3, 0x20A4}, {0x20A7, 0x20A7}, {0x20AC, 0x20AC}, {0x2105, 0x2105}, {0x2113, 0x2113},
    {0x2116, 0x2116}, {0x2122, 0x2122}, {0x2126, 0x2126}, {0x212E, 0x212E}, {0x215B, 0x215E},
    {0x2190, 0x2195}, {0x21A8, 0x21A8}, {0x2202, 0x2202}, {0x2206, 0x2206}, {0x220F, 0x220F},
    {0x2211, 0x2212}, {0x2215, 0x2215}, {0x2219, 0x221A}, {0x221E, 0x221F}, {0x2229, 0x2229},
    {0x222B, 0x222B}, {0x2248, 0x2248}, {0x2260, 0x2261}, {0x2264, 0x2265}, {0x2302, 0x2302},
    {0x2310, 0x2310}, {0x2320, 0x2321}, {0x2500, 0x2500}, {0x2502, 0x2502}, {0x250C, 0x250C},
    {0x2510, 0x2510}, {0x2514, 0x2514}, {0x2518, 0x2518}, {0x251C, 0x251C}, {0x2524, 0x2524},
    {0x252C, 0x252C}, {0x2534, 0x2534}, {0x253C, 0x253C}, {0x2550, 0x256C}, {0x2580, 0x2580},
    {0x2584, 0x2584}, {0x2588, 0x2588}, {0x258C, 0x258C}, {0x2590, 0x2593}, {0x25A0, 0x25A1},
    {0x25AA, 0x25AC}, {0x25B2, 0x25B2}, {0x25BA, 0x25BA}, {0x25BC, 0x25BC}, {0x25C4, 0x25C4},
    {0x25CA, 0x25CB}, {0x25CF, 0x25CF}, {0x25D8, 0x25D9}, {0x25E6, 0x25E6}, {0x263A, 0x263C},
    {0x2640, 0x2640}, {0x2642, 0x2642}, {0x2660, 0x2660}, {0x2663, 0x2663}, {0x2665, 0x2666},
    {0x266A, 0x266B}, {0xF001, 0xF002}, {0xFB01, 0xFB02},
};

TEST(CharGlyphs, CoverWgl4InEveryForm) {
  int count = 0;
  for (const Range& range : kWgl4) {
    for (char32_t u = range.first; u <= range.last; ++u) {
      ++count;
      for (GlyphStyle style : kStyles) {
        const CharGlyph g = charGlyph(u, style);
        EXPECT_TRUE(g.real) << hex(u) << " " << nameOf(style);
        EXPECT_EQ(g.cells, u == 0xAD ? 0 : 1) << hex(u) << " " << nameOf(style);
        // Only the spaces and the soft hyphen print nothing.
        EXPECT_EQ(inkOf(g) == 0, u == 0x20 || u == 0xA0 || u == 0xAD) << hex(u);
      }
    }
  }
  EXPECT_EQ(count, 652);
}

TEST(CharGlyphs, CoverTheSymbolsOfTextFiles) {
  for (char32_t u : U"✓✗★•→⇒≤≥≈∞‰✔✘☆⇐⇔←↑↓€™©®°±×÷…‹›«»") {
    if (!u) break;
    for (GlyphStyle style : kStyles) {
      const CharGlyph g = charGlyph(u, style);
      EXPECT_TRUE(g.real && g.cells == 1 && inkOf(g) > 0) << hex(u) << " " << nameOf(style);
    }
  }
}

// Characters that a reader tells apart, which the rendering at this size can make alike.
TEST(CharGlyphs, CharactersReadersTellApartDiffer) {
  const char32_t pairs[][2] = {
      {U'—', U'–'}, {U'—', U'-'}, {U'–', U'-'},  {U'−', U'-'},  {U'−', U'–'},  {U'‒', U'-'},
      {U'‒', U'—'}, {U'—', U'─'}, {U'“', U'"'},  {U'”', U'"'},  {U'„', U'"'},  {U'“', U'”'},
      {U'“', U'„'}, {U'”', U'„'}, {U'‘', U'\''}, {U'’', U'\''}, {U'‚', U'\''}, {U'‘', U'’'},
      {U'‘', U'`'}, {U'’', U'`'}, {U'`', U'\''}, {U'‚', U'’'},  {U'′', U'\''}, {U'″', U'"'},
      {U'l', U'1'}, {U'l', U'I'}, {U'l', U'|'},  {U'1', U'I'},  {U'1', U'|'},  {U'I', U'|'},
      {U'0', U'O'}, {U'×', U'x'}, {U'Ἢ', U'Ἣ'},  {U'‹', U'<'},  {U'›', U'>'},  {U'∙', U'•'},
  };
  for (GlyphStyle style : kStyles) {
    for (const auto& pair : pairs) {
      EXPECT_NE(rowsOf(charGlyph(pair[0], style)), rowsOf(charGlyph(pair[1], style)))
          << hex(pair[0]) << " and " << hex(pair[1]) << " " << nameOf(style);
    }
  }
}

// Box drawing and block characters leave the cell where the code page's lines do, so that any
// two join: a light stroke in rows 8-9 or columns 6-7, a heavy one in rows 7-10 or columns 5-8, a
// double one in rows 7 and 10 or columns 5 and 8; blocks fill an edge.
TEST(CharGlyphs, LineCharactersLeaveTheCellWhereTheCodePagesDo) {
  auto rowsAt = [](const std::vector<std::uint32_t>& rows, int column) {
    std::uint32_t mask = 0;
    for (int r = 0; r < 18; ++r) {
      if (rows[r] & (0x80000000u >> column)) mask |= 1u << r;
    }
    return mask;
  };
  auto columnsAt = [](std::uint32_t row) { return row >> 16; };
  const std::uint32_t rowStrokes[] = {0,       3u << 8, 0xFu << 7, 1u << 7 | 1u << 10,
                                      0x3FFFF, 0x1FF,   0x3FE00};
  const std::uint32_t columnStrokes[] = {0, 0x0300, 0x0780, 0x0480, 0xFFFF, 0xFE00, 0x01FF};
  auto oneOf = [](std::uint32_t v, const std::uint32_t* set, int n) {
    for (int i = 0; i < n; ++i) {
      if (set[i] == v) return true;
    }
    return false;
  };
  for (char32_t u = 0x2500; u <= 0x259F; ++u) {
    const bool shadeOrDiagonal = (u >= 0x2571 && u <= 0x2573) || (u >= 0x2591 && u <= 0x2593);
    if (shadeOrDiagonal) continue;
    for (GlyphStyle style : kStyles) {
      const CharGlyph g = charGlyph(u, style);
      ASSERT_TRUE(g.real && g.cells == 1) << hex(u);
      const auto rows = rowsOf(g);
      // Strokes across the vertical edges, and across the horizontal ones; eighths of blocks
      // cover any rows or columns and are left out of that check.
      const bool eighths = u >= 0x2581 && u <= 0x2595;
      if (!eighths) {
        EXPECT_TRUE(oneOf(rowsAt(rows, 0), rowStrokes, 7)) << hex(u) << " column 0";
        EXPECT_EQ(rowsAt(rows, 15), rowsAt(rows, 14)) << hex(u) << " columns 14-15";
        EXPECT_TRUE(oneOf(columnsAt(rows[0]), columnStrokes, 7)) << hex(u) << " row 0";
        EXPECT_TRUE(oneOf(columnsAt(rows[17]), columnStrokes, 7)) << hex(u) << " row 17";
      }
      // Lines and blocks look the same in every form, so that they join whichever form is next.
      EXPECT_EQ(rows, rowsOf(charGlyph(u, GlyphStyle::Regular))) << hex(u) << nameOf(style);
    }
  }
}

TEST(CharGlyphs, StyledLettersBeyondTheCodePageAreTheirForms) {
  // Latin Extended-A, Greek and Cyrillic letters rendered from the bold and oblique faces.
  for (char32_t u : U"ĀĞŁŒŠŽαβγδλπωΩΔЖЯЮфщыэ") {
    if (!u) break;
    const CharGlyph regular = charGlyph(u, GlyphStyle::Regular);
    EXPECT_GT(inkOf(charGlyph(u, GlyphStyle::Bold)), inkOf(regular)) << hex(u);
    EXPECT_NE(rowsOf(charGlyph(u, GlyphStyle::Oblique)), rowsOf(regular)) << hex(u);
  }
}

TEST(CharGlyphs, EastAsianCharactersTakeTwoCells) {
  // Two cells as wcwidth counts them, whatever font has them.
  for (char32_t u : U"中日本語한국어あアー。，") {
    if (!u) break;
    EXPECT_EQ(charGlyph(u, GlyphStyle::Regular).cells, 2) << hex(u);
  }
  if (!unifontGlyphsBuiltIn) {
    GTEST_SKIP() << "the build found no GNU Unifont (Debian: unifont), so these have no glyphs";
  }
  for (char32_t u : U"中日本語한국어あアー") {
    if (!u) break;
    for (GlyphStyle style : kStyles) {
      const CharGlyph g = charGlyph(u, style);
      EXPECT_TRUE(g.real) << hex(u);
      // Unifont's 16 x 16 glyph in the middle of the double cell, its baseline on ours: ink in
      // columns 6-21 and rows 1-16 only.
      const auto rows = rowsOf(g);
      EXPECT_EQ(rows[0] | rows[17], 0u) << hex(u);
      for (std::uint32_t row : rows) EXPECT_EQ(row & ~0x03FFFC00u, 0u) << hex(u);
      EXPECT_GT(inkOf(g), 10) << hex(u);
      // The forms of Unifont's glyphs are its one glyph.
      EXPECT_EQ(rows, rowsOf(charGlyph(u, GlyphStyle::Regular))) << hex(u);
    }
  }
  // Scripts of one cell from Unifont: Thai, Devanagari, Georgian, Ethiopic, Hebrew.
  for (char32_t u : U"กคकखაბሀሁאב") {
    if (!u) break;
    const CharGlyph g = charGlyph(u, GlyphStyle::Regular);
    EXPECT_TRUE(g.real && g.cells == 1 && inkOf(g) > 0) << hex(u);
  }
}

TEST(CharGlyphs, CharactersNoFontHasShowTheReplacementBox) {
  const CharGlyph narrow = charGlyph(0xE000, GlyphStyle::Regular);  // private use
  const CharGlyph wide = charGlyph(0x1F600, GlyphStyle::Regular);   // 😀
  EXPECT_FALSE(narrow.real);
  EXPECT_EQ(narrow.cells, 1);
  EXPECT_FALSE(wide.real);
  EXPECT_EQ(wide.cells, 2);
  // A box: a visible outline of ink with nothing inside, unlike the white square □.
  EXPECT_GT(inkOf(narrow), 30);
  EXPECT_GT(inkOf(wide), inkOf(narrow));
  EXPECT_NE(rowsOf(narrow), rowsOf(charGlyph(U'□', GlyphStyle::Regular)));
  EXPECT_NE(rowsOf(narrow), rowsOf(charGlyph(U'?', GlyphStyle::Regular)));
  const struct {
    char32_t u;
    int cells;
  } cases[] = {
      {0x1F4A9, 2},   // 💩
      {0x1F44D, 2},   // 👍
      {0x10FFFD, 1},  // the last private use character
      {0x20000, 2},   // CJK Extension B, beyond the plane Unifont covers
      {0x0001, 1},    // a control character
      {0xD800, 1},    // a surrogate
      {0x110000, 1},  // no character at all
  };
  for (const auto& c : cases) {
    for (GlyphStyle style : kStyles) {
      const CharGlyph g = charGlyph(c.u, style);
      EXPECT_FALSE(g.real) << hex(c.u);
      EXPECT_EQ(g.cells, c.cells) << hex(c.u);
      EXPECT_EQ(rowsOf(g), rowsOf(c.cells == 2 ? wide : narrow)) << hex(c.u);
    }
  }
}

TEST(CharGlyphs, ZeroWidthCharacters) {
  // Joiners, directional marks, variation selectors, the byte order mark and the soft hyphen
  // take no cell and print nothing.
  for (char32_t u : {0x200B, 0x200C, 0x200D, 0x200E, 0x200F, 0x2060, 0x202A, 0x2066, 0xFE0F, 0xFE00,
                     0xFEFF, 0x00AD, 0xE0101}) {
    for (GlyphStyle style : kStyles) {
      const CharGlyph g = charGlyph(u, style);
      EXPECT_EQ(g.cells, 0) << hex(u);
      EXPECT_TRUE(g.real) << hex(u);
      EXPECT_EQ(inkOf(g), 0) << hex(u);
    }
  }
  // Combining marks take no cell but have their glyph, to print over the character before.
  for (char32_t u : {0x0301, 0x0308, 0x0327, 0x0E49}) {
    const CharGlyph g = charGlyph(u, GlyphStyle::Regular);
    EXPECT_EQ(g.cells, 0) << hex(u);
    if (u < 0x0E00 || unifontGlyphsBuiltIn) {
      EXPECT_TRUE(g.real) << hex(u);
      EXPECT_GT(inkOf(g), 0) << hex(u);
    }
  }
  // The acute accent stands above the x-height of the letter it goes over, over its middle.
  const auto acute = rowsOf(charGlyph(0x0301, GlyphStyle::Regular));
  const auto e = rowsOf(charGlyph(U'e', GlyphStyle::Regular));
  int accentBottom = -1, letterTop = 18;
  for (int r = 0; r < 18; ++r) {
    if (acute[r]) accentBottom = r;
    if (e[r] && letterTop == 18) letterTop = r;
  }
  EXPECT_LT(accentBottom, letterTop);
  EXPECT_EQ(acute[accentBottom] & 0x0003FFFFu, 0u);  // inside the 14 columns
}

TEST(CharGlyphs, CodePageTablesAreAsTheyWere) {
  // A hash of the three code page 437 tables as the committed fonts made them before the fonts
  // grew beyond the code page: new glyphs must leave every old one as it was.
  std::uint64_t h = 1469598103934665603ull;
  for (const GlyphTable* table : {&builtinGlyphs, &builtinBoldGlyphs, &builtinObliqueGlyphs}) {
    for (int code = 0; code < 256; ++code) {
      for (int i = 0; i < 36; ++i) {
        h ^= (*table)[code][i];
        h *= 1099511628211ull;
      }
    }
  }
  EXPECT_EQ(h, 0x048FBC434769A4BBull);
  // And each character of the code page has the same glyph through the lookup, but code 0,
  // which stands for the control character U+0000.
  for (GlyphStyle style : kStyles) {
    for (int code = 1; code < 256; ++code) {
      const CharGlyph g = charGlyph(cp437ToUnicode[code], style);
      ASSERT_EQ(g.cells, 1) << code;
      EXPECT_TRUE(g.real) << code;
      EXPECT_EQ(std::vector<std::uint8_t>(g.rows, g.rows + 36),
                std::vector<std::uint8_t>(glyphTable(style)[code], glyphTable(style)[code] + 36))
          << code << " " << nameOf(style);
    }
  }
}

}  // namespace
