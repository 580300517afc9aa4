// The built-in bitmap font: 256 glyphs of 14 x 18 dots of 1/300 inch, one per code page 437 code.
// A glyph is 18 rows top to bottom, 2 bytes a row, the top bit of the first byte the leftmost dot;
// the baseline is the top edge of row 15. Line and block characters fill all 16 x 18 dots. The
// tables are made by the build from the BDF fonts in fonts/ (tools/README.md).
#pragma once

#include <cstdint>

using GlyphTable = std::uint8_t[256][36];

extern const GlyphTable builtinGlyphs;

// The bold and oblique forms share the regular glyphs' cell and baseline. Each of their glyphs
// starts in the column where the regular glyph starts and stays inside the regular glyph's
// proportional advance, leaving its last dot blank where the regular glyph does, so every form
// prints with the regular form's widths. Line and block characters and the symbols drawn by hand
// are the regular ones.
extern const GlyphTable builtinBoldGlyphs;
extern const GlyphTable builtinObliqueGlyphs;

enum class GlyphStyle { Regular, Bold, Oblique };

inline const GlyphTable& glyphTable(GlyphStyle style) {
  switch (style) {
    case GlyphStyle::Bold:
      return builtinBoldGlyphs;
    case GlyphStyle::Oblique:
      return builtinObliqueGlyphs;
    case GlyphStyle::Regular:
      break;
  }
  return builtinGlyphs;
}
