// The built-in glyphs (14 x 18 dots, rows as 16-bit values with column 0 in the top bit) and the
// small proportional soft font file made from them (PCL download format, big-endian numbers,
// advances in quarter dots).
#include "pcl/glyphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>

#include "pcl/builtin_font.h"
#include "tests/test_support.h"

namespace {

std::uint16_t row(int code, int r) {
  return static_cast<std::uint16_t>(builtinGlyphs[code][2 * r] << 8 |
                                    builtinGlyphs[code][2 * r + 1]);
}

bool dot(int code, int r, int c) {
  return row(code, r) & (0x8000u >> c);
}

bool blank(int code) {
  for (int r = 0; r < 18; ++r) {
    if (row(code, r)) return false;
  }
  return true;
}

// The rows that hold ink in column c, as a bit mask (bit r for row r).
std::uint32_t columnRows(int code, int c) {
  std::uint32_t mask = 0;
  for (int r = 0; r < 18; ++r) {
    if (dot(code, r, c)) mask |= 1u << r;
  }
  return mask;
}

int topRow(int code) {
  for (int r = 0; r < 18; ++r) {
    if (row(code, r)) return r;
  }
  return -1;
}

int bottomRow(int code) {
  for (int r = 17; r >= 0; --r) {
    if (row(code, r)) return r;
  }
  return -1;
}

TEST(Glyphs, FixedGlyphsDotForDot) {
  struct Case {
    int code;
    std::array<std::uint16_t, 18> rows;
  };
  const Case cases[] = {
      {65,
       {0x0000, 0x0700, 0x0700, 0x0F80, 0x0C80, 0x18C0, 0x18C0, 0x1040, 0x3060, 0x3FE0, 0x3FF0,
        0x6030, 0x6030, 0xC018, 0xC018, 0x0000, 0x0000, 0x0000}},
      {196, {0, 0, 0, 0, 0, 0, 0, 0, 0xFFFF, 0xFFFF, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    for (int r = 0; r < 18; ++r) EXPECT_EQ(row(c.code, r), c.rows[r]) << c.code << " row " << r;
  }
}

TEST(Glyphs, OnlyNulSpaceAndNoBreakSpaceAreBlank) {
  for (int code = 0; code < 256; ++code) {
    EXPECT_EQ(blank(code), code == 0 || code == 32 || code == 255) << code;
  }
}

TEST(Glyphs, CharactersStayInTheirColumns) {
  // Only the line and block characters reach columns 14 and 15, which the fixed font never shows
  // and the proportional measuring never looks at.
  for (int code = 0; code < 256; ++code) {
    if (code >= 176 && code <= 223) continue;
    for (int r = 0; r < 18; ++r) EXPECT_EQ(row(code, r) & 0x0003, 0) << code << " row " << r;
  }
}

TEST(Glyphs, CapitalsAndDescendersSitOnTheBaseline) {
  for (int code = 'A'; code <= 'Z'; ++code) {
    EXPECT_EQ(topRow(code), 1) << static_cast<char>(code);
    if (code != 'Q') {
      EXPECT_EQ(bottomRow(code), 14) << static_cast<char>(code);
    }
  }
  const int descending[] = {'g', 'j', 'p', 'q', 'y', 128, 135};  // with the cedillas of Ç, ç
  for (int code : descending) {
    EXPECT_EQ(bottomRow(code), 16) << code;
  }
  for (int code : {'a', 'c', 'e', 'm', 'o', 'x', 'z'}) {
    EXPECT_EQ(bottomRow(code), 14) << static_cast<char>(code);
  }
  // Accented capitals keep their accent inside the cell and stand on the same baseline.
  for (int code : {142, 143, 144, 153, 154, 165}) {
    EXPECT_EQ(topRow(code), 0) << code;
    EXPECT_GE(bottomRow(code), 14) << code;
  }
}

// The four arms of every line character, from its Unicode name: '-' none, 's' single, 'd' double;
// in the order up, down, left, right.
struct Arms {
  int code;
  const char* arms;
};
const Arms kLineCharacters[] = {
    {179, "ss--"}, {180, "sss-"}, {181, "ssd-"}, {182, "dds-"}, {183, "-ds-"}, {184, "-sd-"},
    {185, "ddd-"}, {186, "dd--"}, {187, "-dd-"}, {188, "d-d-"}, {189, "d-s-"}, {190, "s-d-"},
    {191, "-ss-"}, {192, "s--s"}, {193, "s-ss"}, {194, "-sss"}, {195, "ss-s"}, {196, "--ss"},
    {197, "ssss"}, {198, "ss-d"}, {199, "dd-s"}, {200, "d--d"}, {201, "-d-d"}, {202, "d-dd"},
    {203, "-ddd"}, {204, "dd-d"}, {205, "--dd"}, {206, "dddd"}, {207, "s-dd"}, {208, "d-ss"},
    {209, "-sdd"}, {210, "-dss"}, {211, "d--s"}, {212, "s--d"}, {213, "-s-d"}, {214, "-d-s"},
    {215, "ddss"}, {216, "ssdd"}, {217, "s-s-"}, {218, "-s-s"},
};

TEST(Glyphs, LineCharactersJoinTheirNeighbours) {
  // A vertical arm leaves through row 0 or 17 at the columns of 179 or 186; a horizontal arm
  // through column 0 or 15 at the rows of 196 or 205. A missing arm leaves nothing at that edge.
  auto vertical = [](char arm) -> std::uint16_t {
    return arm == 's' ? row(179, 9) : arm == 'd' ? row(186, 9) : 0;
  };
  auto horizontal = [](char arm) -> std::uint32_t {
    return arm == 's' ? columnRows(196, 7) : arm == 'd' ? columnRows(205, 7) : 0;
  };
  ASSERT_EQ(row(179, 9), 0x0300);
  ASSERT_EQ(columnRows(205, 7), (1u << 7) | (1u << 10));
  for (const Arms& a : kLineCharacters) {
    EXPECT_EQ(row(a.code, 0), vertical(a.arms[0])) << a.code << " top";
    EXPECT_EQ(row(a.code, 17), vertical(a.arms[1])) << a.code << " bottom";
    EXPECT_EQ(columnRows(a.code, 0), horizontal(a.arms[2])) << a.code << " left";
    EXPECT_EQ(columnRows(a.code, 15), horizontal(a.arms[3])) << a.code << " right";
  }
}

TEST(Glyphs, BlocksFillTheirPartOfTheCell) {
  for (int r = 0; r < 18; ++r) {
    EXPECT_EQ(row(219, r), 0xFFFF) << r;
    EXPECT_EQ(row(220, r), r >= 9 ? 0xFFFF : 0) << r;
    EXPECT_EQ(row(223, r), r < 9 ? 0xFFFF : 0) << r;
    EXPECT_EQ(row(221, r), 0xFE00) << r;  // columns 0-6: half of the 14-dot advance
    EXPECT_EQ(row(222, r), 0x01FF) << r;
  }
}

TEST(Glyphs, ShadesTileAcrossNeighbours) {
  // Each shade repeats a 2 x 2 pattern over the whole cell, so it continues seamlessly into the
  // characters beside, above and below it.
  const int quarters[] = {1, 2, 3};  // dots in each 2 x 2 square
  for (int i = 0; i < 3; ++i) {
    int code = 176 + i;
    int dots = 0;
    for (int r = 0; r < 18; ++r) {
      for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(dot(code, r, c), dot(code, r % 2, c % 2)) << code << " " << r << "," << c;
        dots += dot(code, r, c);
      }
    }
    EXPECT_EQ(dots, quarters[i] * 18 * 16 / 4) << code;
  }
}

// ---------------------------------------------------------------------------------------------
// The bold and oblique forms, against the regular glyphs.

struct StyledForm {
  const char* name;
  const GlyphTable& glyphs;
};
const StyledForm kStyledForms[] = {{"bold", builtinBoldGlyphs}, {"oblique", builtinObliqueGlyphs}};

std::array<std::uint16_t, 18> rowsOf(const GlyphTable& table, int code) {
  std::array<std::uint16_t, 18> rows;
  for (int r = 0; r < 18; ++r) {
    rows[r] = static_cast<std::uint16_t>(table[code][2 * r] << 8 | table[code][2 * r + 1]);
  }
  return rows;
}

int inkDots(const GlyphTable& table, int code) {
  int n = 0;
  for (std::uint16_t bits : rowsOf(table, code)) n += std::popcount(bits);
  return n;
}

int lowestRow(const GlyphTable& table, int code) {
  auto rows = rowsOf(table, code);
  for (int r = 17; r >= 0; --r) {
    if (rows[r]) return r;
  }
  return -1;
}

bool isLetterOrDigit(int code) {
  return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
         (code >= 'a' && code <= 'z');
}

TEST(GlyphForms, PrintInTheRegularGlyphsPlace) {
  for (const StyledForm& form : kStyledForms) {
    for (int code = 0; code < 256; ++code) {
      auto regular = rowsOf(builtinGlyphs, code);
      auto styled = rowsOf(form.glyphs, code);
      EXPECT_EQ(blank(code), inkDots(form.glyphs, code) == 0) << form.name << " " << code;
      if (code >= 176 && code <= 223) {
        // Lines and blocks must still join whichever form the character beside them is in.
        EXPECT_EQ(styled, regular) << form.name << " " << code;
        continue;
      }
      for (int r = 0; r < 18; ++r) {
        EXPECT_EQ(styled[r] & 0x0003, 0) << form.name << " " << code << " row " << r;
      }
      // Only the integral halves, which join each other, reach the bottom row.
      EXPECT_EQ(styled[17], regular[17]) << form.name << " " << code;
      // The proportional font moves the ink by the regular glyph's shift and advances by the
      // regular glyph's width: the styled ink must start at the same column and its bitmap
      // must end inside that advance, leaving the dot before it blank where the regular does.
      GlyphMeasure r = measureGlyph(code, regular.data());
      GlyphMeasure m = measureGlyph(code, styled.data());
      int advance = std::min(r.width + 3, 14);
      EXPECT_EQ(m.shift, r.shift) << form.name << " " << code;
      EXPECT_LE(m.width, std::max(r.width, advance - 1)) << form.name << " " << code;
    }
    // Letters keep the baseline and the depth of their descenders.
    for (int code = 0; code < 128; ++code) {
      if (!isLetterOrDigit(code)) continue;
      EXPECT_EQ(lowestRow(form.glyphs, code), lowestRow(builtinGlyphs, code))
          << form.name << " " << static_cast<char>(code);
    }
  }
}

TEST(GlyphForms, BoldLettersCarryMoreInk) {
  for (int code = 0; code < 128; ++code) {
    if (!isLetterOrDigit(code)) continue;
    EXPECT_GE(inkDots(builtinBoldGlyphs, code) * 10, inkDots(builtinGlyphs, code) * 11)
        << static_cast<char>(code);
  }
}

// How far the ink of the upper half of the glyph (from its top row down to the baseline) lies
// right of the ink of the lower half, in dots.
double lean(const GlyphTable& table, int code, int top) {
  auto rows = rowsOf(table, code);
  const int half = (15 - top) / 2;
  auto meanColumn = [&](int from, int to) {
    double sum = 0;
    int n = 0;
    for (int r = from; r < to; ++r) {
      for (int c = 0; c < 16; ++c) {
        if (rows[r] & (0x8000u >> c)) sum += c, ++n;
      }
    }
    return n ? sum / n : 0.0;
  };
  return meanColumn(top, top + half) - meanColumn(15 - half, 15);
}

TEST(GlyphForms, ObliqueLettersLeanRight) {
  for (int code = 0; code < 128; ++code) {
    if (!isLetterOrDigit(code)) continue;
    double slant =
        lean(builtinObliqueGlyphs, code, topRow(code)) - lean(builtinGlyphs, code, topRow(code));
    EXPECT_GT(slant, 0.5) << static_cast<char>(code);
  }
  // Letters of one upright stroke show it plainly: their tops stand well right of their feet.
  for (int code : {'l', 'I', 'T', '1', 'h'}) {
    double slant =
        lean(builtinObliqueGlyphs, code, topRow(code)) - lean(builtinGlyphs, code, topRow(code));
    EXPECT_GT(slant, 1.5) << static_cast<char>(code);
  }
}

// ---------------------------------------------------------------------------------------------
// The small soft font file.

int be16(const std::string& s, std::size_t at) {
  return static_cast<unsigned char>(s[at]) << 8 | static_cast<unsigned char>(s[at + 1]);
}

// Reads a decimal number of 1-3 digits at pos and the letter that ends it.
bool number(const std::string& s, std::size_t* pos, char end, int* value) {
  std::size_t start = *pos;
  *value = 0;
  while (*pos < s.size() && *pos - start < 4 && s[*pos] >= '0' && s[*pos] <= '9') {
    *value = *value * 10 + (s[(*pos)++] - '0');
  }
  std::size_t digits = *pos - start;
  if (digits < 1 || digits > 3 || *pos >= s.size() || s[*pos] != end) return false;
  ++*pos;
  return true;
}

TEST(SmallSoftFont, IsAProportionalFontOfOurGlyphs) {
  const std::string file = readFile(std::string(TILO_SOURCE_DIR) + "/tests/data/tilo-small.sfp");
  ASSERT_GE(file.size(), 256u);
  ASSERT_EQ(file.substr(0, 6), "\x1b)s64W");
  const std::string d = file.substr(6, 64);
  EXPECT_EQ(be16(d, 0), 64);
  EXPECT_EQ(be16(d, 10), 20);   // cell height
  EXPECT_EQ(d[12], 0);          // portrait
  EXPECT_EQ(d[13], 1);          // proportional
  EXPECT_EQ(be16(d, 14), 341);  // 10U
  EXPECT_EQ(be16(d, 16), 48);   // pitch: 12 dots

  // Advances the tests of the font reader rely on (tools/README.md lists them).
  std::array<int, 256> advance{};
  std::size_t pos = 70;
  int expectedCode = 32;
  while (pos < file.size()) {
    int code = 0, count = 0;
    ASSERT_EQ(file.compare(pos, 3, "\x1b*c"), 0) << pos;
    pos += 3;
    ASSERT_TRUE(number(file, &pos, 'E', &code)) << pos;
    ASSERT_EQ(file.compare(pos, 3, "\x1b(s"), 0) << pos;
    pos += 3;
    ASSERT_TRUE(number(file, &pos, 'W', &count)) << pos;
    ASSERT_EQ(code, expectedCode++);
    ASSERT_LE(pos + count, file.size()) << code;
    const std::string c = file.substr(pos, count);
    pos += count;

    ASSERT_EQ(c.substr(0, 4), std::string("\x04\x00\x0e\x01", 4)) << code;
    int width = be16(c, 10), height = be16(c, 12), top = be16(c, 8);
    EXPECT_EQ(height, 18) << code;
    EXPECT_EQ(top, 15) << code;
    ASSERT_EQ(count, 16 + (width + 7) / 8 * height) << code;
    ASSERT_EQ(be16(c, 14) % 4, 0) << code;
    advance[code] = be16(c, 14) / 4;
    EXPECT_GE(advance[code], width) << code;

    // The bitmap is the glyph with its ink moved to the left edge.
    int shift = 0;
    while (code != 32 && shift < 8 && (columnRows(code, shift) == 0)) ++shift;
    for (int r = 0; r < 18; ++r) {
      std::uint16_t bits = static_cast<unsigned char>(c[16 + r * ((width + 7) / 8)]) << 8;
      if (width > 8) bits |= static_cast<unsigned char>(c[16 + r * 2 + 1]);
      EXPECT_EQ(bits >> shift, row(code, r)) << code << " row " << r;
    }
  }
  EXPECT_EQ(expectedCode, 127);  // codes 32-126, in order, each once; nothing after the last
  struct Width {
    int code, advance;
  };
  for (Width w : {Width{' ', 9}, Width{'.', 6}, Width{'|', 5}, Width{'i', 13}, Width{'W', 14},
                  Width{'j', 9}, Width{'1', 12}}) {
    EXPECT_EQ(advance[w.code], w.advance) << static_cast<char>(w.code);
  }
}

}  // namespace
