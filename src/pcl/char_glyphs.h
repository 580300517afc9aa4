// The built-in font's glyph of every Unicode character, in its regular, bold and oblique forms:
// a narrow glyph is 18 rows of 2 bytes (the 14 dots of the cell and the two that line characters
// run into), a wide one, for the characters that take two cells, 18 rows of 4 bytes (28 dots and
// 4 blank); top row first, the leftmost dot in the top bit, the baseline the top edge of row 15.
// The tables are made by the build from the BDF fonts in fonts/ and GNU Unifont
// (tools/README.md): a lookup is two table reads, constant data, nothing allocated.
#pragma once

#include <cstdint>

#include "pcl/glyphs.h"

struct CharGlyph {
  const std::uint8_t* rows;
  int cells;  // 0 (printed over the character before it), 1 or 2, as wcwidth counts them
  bool real;  // false: no font has the character, and the glyph is the replacement box

  int rowBytes() const { return cells == 2 ? 4 : 2; }
};

// The tables (made by tools/glyph_tables.cc --pages): for each form and each page of 256
// characters the page's number; for each character of a page its entry: bits 0-23 the first
// 36-byte slot of its glyph in charGlyphDots, bits 24-25 its cells, bit 26 set for a real glyph.
extern const std::uint16_t charGlyphPageOf[3][0x1100];
extern const std::uint32_t charGlyphPages[][256];
extern const std::uint8_t charGlyphDots[];
// Whether the build found GNU Unifont: without it, only the characters of the BDF fonts have
// glyphs of their own.
extern const bool unifontGlyphsBuiltIn;

// The glyph of the Unicode character u (a character past U+10FFFF is the narrow replacement).
// Zero-width characters that print nothing (joiners, directional marks, variation selectors, the
// byte order mark, the soft hyphen) are blank; control characters and surrogates take one cell
// and show the replacement box.
inline CharGlyph charGlyph(char32_t u, GlyphStyle style) {
  constexpr std::uint32_t kOutside = 1u | 1u << 24;  // the narrow replacement, one cell
  const std::uint32_t e =
      u < 0x110000 ? charGlyphPages[charGlyphPageOf[static_cast<int>(style)][u >> 8]][u & 0xFF]
                   : kOutside;
  return {charGlyphDots + 36 * (e & 0xFFFFFF), static_cast<int>(e >> 24 & 3), (e >> 26 & 1) != 0};
}
