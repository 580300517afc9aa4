// The glyphs of every Unicode character in the built-in font's three forms, as the build's page
// tables of pcl/char_glyphs.h: the BDF fonts' glyphs first, then GNU Unifont's (8 x 16 and
// 16 x 16 dots) placed in the 14 x 18 cell or the 28 x 18 double cell, then the replacement box.
// A character takes as many cells as utf8proc's charwidth says (wcwidth's rules), the soft hyphen
// none. Rows are top to bottom, the leftmost dot in the top bit.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "tools/glyph_bdf.h"

namespace glyph_pages {

constexpr int kRows = 18;
constexpr int kSlotBytes = 36;  // a narrow glyph: 18 rows of 2 bytes; a wide one takes two
constexpr char32_t kCharacters = 0x110000;

// A glyph of Unifont: 16 rows of 8 or 16 dots, the leftmost in bit 15.
struct UnifontGlyph {
  int width = 8;
  std::array<std::uint16_t, 16> rows{};
};
using Unifont = std::map<char32_t, UnifontGlyph>;

// Reads unifont.hex ("XXXX:" and 32 or 64 hex digits a line). Returns what is wrong with it, its
// line first, or an empty string.
std::string readUnifontHex(std::string_view text, Unifont& glyphs);

// Unifont's pictures of invisible characters (a dashed box with the code point in it) are no
// glyph of theirs.
bool controlPicture(const UnifontGlyph& glyph);

// The cells a character takes: 0, 1 or 2.
int cellsOf(char32_t u);

// Zero-width characters that print nothing: all but the combining marks (variation selectors,
// which are marks, print nothing either).
bool invisible(char32_t u);

// A glyph placed in its cell: 18 rows of 32 dots, the leftmost in bit 31; a narrow glyph's row
// holds 16 dots (14 and the two that line characters run into), a wide one 28.
using CellRows = std::array<std::uint32_t, kRows>;

// A 14 x 18 glyph of the fonts in a cell of `cells` (0, 1 or 2): a narrow cell as it is, the
// double cell with the glyph in its middle.
CellRows placeFontGlyph(const glyph_bdf::CellGlyph& glyph, int cells);

// A Unifont glyph in a cell of `cells`: one row down, so that its baseline is ours; 8 dots wide
// in the middle of either cell; 16 dots wide in the middle of the double cell, or in a narrow
// cell with its two outer column pairs merged into one column each.
CellRows placeUnifontGlyph(const UnifontGlyph& glyph, int cells);

// The replacement box, narrow or wide.
CellRows replacementGlyph(bool wide);

// What the reader does with a character of a decoded line (platform/text_classes.h): 0 takes it
// as it is; 1 normalises the run it stands in (to NFC), since the normalisation may change it or
// join it to the character before (a combining mark, a character that composes as the second of
// a pair, one that NFC replaces); 2 leaves it out, for it prints nothing and takes no room (the
// invisible characters but the soft hyphen and the zero-width space, where a line may break).
int textClassOf(char32_t u);

// The source of platform/text_classes.h's tables: textClassOf of every character, two bits each,
// in pages of 256 characters, identical pages once.
std::string textClassesSource();

// The source of the tables (pcl/char_glyphs.h's charGlyphPageOf, charGlyphPages, charGlyphDots
// and unifontGlyphsBuiltIn) for the glyphs of the three forms and those of Unifont, which may
// be empty.
std::string tablesSource(const std::map<char32_t, glyph_bdf::CellGlyph> (&forms)[3],
                         const Unifont& unifont, bool unifontRead);

}  // namespace glyph_pages
