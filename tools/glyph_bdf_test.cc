// Reading the built-in font's BDF files: the cell glyphs come out the same however a font tool
// lays out a glyph's box, a font that would misplace a dot is refused with its line, and the
// tables the build made are the committed fonts.
#include "tools/glyph_bdf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pcl/glyphs.h"
#include "platform/cp437.h"

namespace {

using glyph_bdf::CellGlyph;

struct Entry {
  char32_t character;
  CellGlyph glyph;
};

// A capital with ink from column 1 to 12, rows 1-16; the full block; a blank.
const std::vector<Entry> kEntries = {
    {U'A',
     {0, 0x0700, 0x0F80, 0x18C0, 0x3060, 0x3FE0, 0x6030, 0x6030, 0x6030, 0x6030, 0x6030, 0x6030,
      0x6030, 0x6030, 0x6030, 0x4000, 0x0008, 0}},
    {U'\u2588',
     {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
      0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}},
    {U' ', {}},
};
const std::vector<char32_t> kCharacters = {U'A', U'\u2588', U' '};

// One glyph's lines, its box either the whole cell or the box of its ink.
std::string glyphText(const Entry& e, bool tight, const char* dwidth = "DWIDTH 14 0\n") {
  int top = 0, bottom = 17, left = 0, width = 16;
  if (tight) {
    std::uint16_t columns = 0;
    top = 18, bottom = -1;
    for (int r = 0; r < 18; ++r) {
      if (!e.glyph[r]) continue;
      top = std::min(top, r), bottom = r;
      columns |= e.glyph[r];
    }
    if (bottom < 0) top = 0, bottom = -1, width = 0;
    if (width) {
      left = std::countl_zero(columns);
      width = 16 - std::countr_zero(columns) - left;
    }
  }
  const int height = bottom - top + 1;
  std::ostringstream out;
  char buf[64];
  std::snprintf(buf, sizeof buf, "uni%04X\nENCODING %u\n", static_cast<unsigned>(e.character),
                static_cast<unsigned>(e.character));
  out << "STARTCHAR " << buf << "SWIDTH 778 0\n" << dwidth;
  out << "BBX " << width << " " << height << " " << left << " " << (height ? 15 - top - height : 0)
      << "\nBITMAP\n";
  for (int r = top; r <= bottom; ++r) {
    std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(e.glyph[r] << left) & 0xFFFF);
    out << std::string(buf, (width + 7) / 8 * 2) << "\n";
  }
  out << "ENDCHAR\n";
  return out.str();
}

std::string header(int chars, const char* extra = "") {
  return std::string(
             "STARTFONT 2.1\nFONT -TILO-TILO-Medium-R-Normal--18-43-300-300-M-140-ISO10646-1\n"
             "SIZE 4 300 300\nFONTBOUNDINGBOX 16 18 0 -3\n") +
         extra + "STARTPROPERTIES 3\nFONT_ASCENT 15\nFONT_DESCENT 3\nSPACING \"M\"\n" +
         "ENDPROPERTIES\nCHARS " + std::to_string(chars) + "\n";
}

std::string font(bool tight) {
  std::string text = header(static_cast<int>(kEntries.size()));
  for (const Entry& e : kEntries) text += glyphText(e, tight);
  return text + "ENDFONT\n";
}

std::string read(const std::string& text, std::vector<CellGlyph>& glyphs,
                 const std::vector<char32_t>& characters = kCharacters) {
  glyphs.assign(characters.size(), CellGlyph{});
  return glyph_bdf::readCellGlyphs(text, characters, glyphs);
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The text with every bitmap row in lower-case hex.
std::string lowerHex(const std::string& text) {
  std::istringstream in(text);
  std::string out, line;
  while (std::getline(in, line)) {
    if (line.find_first_not_of("0123456789ABCDEF") == std::string::npos) {
      for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    out += line + "\n";
  }
  return out;
}

TEST(GlyphBdf, FontToolLayoutsGiveTheSameCell) {
  std::string crlf;
  for (char c : font(true)) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  // The font-wide DWIDTH in place of each glyph's; a glyph of another character and an
  // unencoded one, both left out; comments inside a glyph and the properties.
  std::string shared = header(5, "DWIDTH 14 0\n");
  for (const Entry& e : kEntries) shared += glyphText(e, true, "COMMENT drawn by hand\n");
  shared += glyphText({U'\u263A', kEntries[0].glyph}, true);
  shared += replaced(glyphText({U'B', kEntries[0].glyph}, true), "ENCODING 66", "ENCODING -1 66");
  shared = replaced(shared + "ENDFONT\n", "FONT_DESCENT 3\n", "COMMENT x\nFONT_DESCENT 3\n");
  const std::vector<std::pair<const char*, std::string>> fonts = {
      {"boxes of the ink", font(true)},
      {"boxes of the cell", font(false)},
      {"carriage returns", crlf},
      {"shared advance, more glyphs, comments", shared},
      {"lower-case hex", lowerHex(font(false))},
  };
  for (const auto& [what, text] : fonts) {
    std::vector<CellGlyph> glyphs;
    EXPECT_EQ(read(text, glyphs), "") << what;
    for (std::size_t i = 0; i < kEntries.size(); ++i) {
      EXPECT_EQ(glyphs[i], kEntries[i].glyph) << what << ", glyph " << i;
    }
  }
}

TEST(GlyphBdf, FontsThatWouldMisplaceADotAreRefused) {
  // The capital's glyph takes lines 11-33: ENCODING on 12, DWIDTH 14, BBX 15, its rows 17-32;
  // the block's ENCODING is on line 35, ENDFONT on 66.
  const std::string good = font(true);
  std::vector<CellGlyph> glyphs;
  ASSERT_EQ(read(good, glyphs), "");
  const std::string box = "BBX 12 16 1 -2\nBITMAP\n0E00\n";
  ASSERT_NE(good.find(box), std::string::npos);
  auto boxed = [&](const std::string& to) { return replaced(good, box, to); };
  struct Case {
    const char* what;
    std::string text;
    const char* fault;
  };
  const Case cases[] = {
      {"not a font", "STARTCHAR x\n", "line 1: not a BDF font: no STARTFONT"},
      {"other ascent", replaced(good, "FONT_ASCENT 15", "FONT_ASCENT 14"),
       "line 6: FONT_ASCENT 14 and FONT_DESCENT 3: the cell has 15 rows above the baseline and 3 "
       "below"},
      {"no descent", replaced(good, "FONT_DESCENT 3\n", "PIXEL_SIZE 18\n"),
       "line 10: the properties give no FONT_ASCENT and FONT_DESCENT"},
      {"properties miscounted", replaced(good, "STARTPROPERTIES 3", "STARTPROPERTIES 4"),
       "line 9: STARTPROPERTIES gives 4 properties, there are 3"},
      {"other advance", replaced(good, "DWIDTH 14 0", "DWIDTH 13 0"),
       "line 14: glyph uni0041: every glyph advances 14 dots (DWIDTH 14 0)"},
      {"a dot below the cell", boxed("BBX 12 16 1 -4\nBITMAP\n0E00\n"),
       "line 32: glyph uni0041: a dot outside the cell of 16 x 18 dots (15 rows above the "
       "baseline)"},
      {"a dot right of the cell", boxed("BBX 12 16 5 -2\nBITMAP\n0E00\n"),
       "line 32: glyph uni0041: a dot outside the cell of 16 x 18 dots (15 rows above the "
       "baseline)"},
      {"a dot left of the cell", boxed("BBX 12 16 -1 -2\nBITMAP\n0E00\n"),
       "line 22: glyph uni0041: a dot outside the cell of 16 x 18 dots (15 rows above the "
       "baseline)"},
      {"a dot past the width", boxed("BBX 12 16 1 -2\nBITMAP\n0E01\n"),
       "line 17: glyph uni0041: a dot past its BBX width"},
      {"a row too short", boxed("BBX 12 16 1 -2\nBITMAP\n0E\n"),
       "line 17: glyph uni0041: a bitmap row of 4 hex digits expected (BBX width 12)"},
      {"a row too long", boxed("BBX 12 16 1 -2\nBITMAP\n0E000\n"),
       "line 17: glyph uni0041: a bitmap row of 4 hex digits expected (BBX width 12)"},
      {"a row missing", boxed("BBX 12 17 1 -2\nBITMAP\n0E00\n"),
       "line 33: glyph uni0041: fewer bitmap rows than its BBX height, 17"},
      {"a row too many", boxed("BBX 12 15 1 -2\nBITMAP\n0E00\n"),
       "line 32: glyph uni0041: more bitmap rows than its BBX height, 15"},
      {"not hex", boxed("BBX 12 16 1 -2\nBITMAP\n0EG0\n"),
       "line 17: glyph uni0041: 0EG0 is not a row of hex digits"},
      {"no BBX", boxed("BITMAP\n0E00\n"), "line 15: glyph uni0041 has no BBX before its BITMAP"},
      {"not a number", boxed("BBX 12 16 1 x\nBITMAP\n0E00\n"), "line 15: BBX: x is not a number"},
      {"a character twice", replaced(good, "ENCODING 9608", "ENCODING 65"),
       "line 35: glyph uni2588: ENCODING 65 was given before, on line 12"},
      {"a character missing", replaced(good, "ENCODING 9608", "ENCODING 9609"),
       "no glyph is encoded U+2588 (ENCODING 9608)"},
      {"glyphs miscounted", replaced(good, "CHARS 3", "CHARS 4"),
       "line 66: CHARS gives 4 glyphs, the font has 3"},
      {"no ENDCHAR", replaced(good, "ENDCHAR\nSTARTCHAR uni2588", "STARTCHAR uni2588"),
       "line 33: glyph uni0041 has no ENDCHAR"},
      {"no ENDFONT", good.substr(0, good.find("ENDFONT")),
       "line 66: the font ends without ENDFONT"},
      {"cut in a bitmap", good.substr(0, good.find(box) + box.size()),
       "line 18: glyph uni0041: the font ends inside its bitmap"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(c.text, glyphs), c.fault) << c.what;
    for (const CellGlyph& g : glyphs) EXPECT_EQ(g, CellGlyph{}) << c.what << ": glyphs changed";
  }
}

// The build turns fonts/ into the tables; each form's table is its own font's.
TEST(GlyphBdf, TablesAreTheCommittedFonts) {
  const std::pair<const char*, const GlyphTable*> forms[] = {{"regular", &builtinGlyphs},
                                                             {"bold", &builtinBoldGlyphs},
                                                             {"oblique", &builtinObliqueGlyphs}};
  for (const auto& [form, table] : forms) {
    std::ifstream in(std::string(TILO_SOURCE_DIR "/fonts/tilo-") + form + ".bdf");
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<CellGlyph> glyphs(256);
    ASSERT_EQ(glyph_bdf::readCellGlyphs(text.str(), cp437ToUnicode, glyphs), "") << form;
    for (int code = 0; code < 256; ++code) {
      for (int r = 0; r < 18; ++r) {
        ASSERT_EQ(glyphs[code][r], (*table)[code][2 * r] << 8 | (*table)[code][2 * r + 1])
            << form << " code " << code << " row " << r;
      }
    }
  }
}

}  // namespace
