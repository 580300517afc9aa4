// The built-in bitmap font: 256 glyphs of 14 x 18 dots of 1/300 inch, one per code page 437 code.
// A glyph is 18 rows top to bottom, 2 bytes a row, the top bit of the first byte the leftmost dot;
// the baseline is the top edge of row 15. Line and block characters fill all 16 x 18 dots.
#pragma once

#include <cstdint>

extern const std::uint8_t builtinGlyphs[256][36];
