// Reading the built-in font's glyphs from a BDF font (Glyph Bitmap Distribution Format 2.1): the
// cell of 16 x 18 dots of 1/300 inch, 15 rows above the baseline, every glyph advancing 14 dots.
// Rows run top to bottom, bit 15 of a row is its leftmost dot.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace glyph_bdf {

constexpr int kCellRows = 18;
constexpr int kCellColumns = 16;
constexpr int kAscent = 15;   // FONT_ASCENT: the baseline is the top edge of row 15
constexpr int kAdvance = 14;  // DWIDTH of every glyph

using CellGlyph = std::array<std::uint16_t, kCellRows>;

// Reads the font in `text` and places in glyphs[i] the glyph whose ENCODING is characters[i].
// Glyphs of other characters and unencoded ones (ENCODING -1) are checked the same way and then
// left out. Returns what is wrong with the font, its line number first ("line 12: ..."), or an
// empty string when it was read.
std::string readCellGlyphs(std::string_view text, std::span<const char32_t> characters,
                           std::span<CellGlyph> glyphs);

// Reads the font in `text` as readCellGlyphs does and appends every encoded glyph to `glyphs`,
// with its character, in the font's order. Appends nothing when the font cannot be read.
std::string readAllCellGlyphs(std::string_view text,
                              std::vector<std::pair<char32_t, CellGlyph>>& glyphs);

}  // namespace glyph_bdf
