// The program's own print font: 256 glyphs of 14 x 18 dots for code page 437, 18 rows top to
// bottom, each row two bytes with the leftmost dot in the top bit of the first byte.
#pragma once

#include <cstdint>

extern const std::uint8_t builtinGlyphs[256][36];
