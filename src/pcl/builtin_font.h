// The built-in soft fonts: one set of 14 x 18 glyphs, in a regular, bold or oblique form,
// downloaded as a fixed-space or proportional font, portrait or landscape. Widths are dots of 1/300
// inch; PCL advances are quarter dots.
#pragma once

#include <cstdint>

#include "pcl/glyphs.h"

struct Run;

// The proportional form of a glyph: its ink width w and the left shift s that moves the ink to
// column 0.
struct GlyphMeasure {
  int width;
  int shift;
};
GlyphMeasure measureGlyph(int code, const std::uint16_t rows[18]);

// Builds the font of the given spacing (0 fixed, 1 proportional) in the given style; with send,
// downloads it to the output stream under fontId. Always leaves the font's advances in
// charWidths, which are the regular form's in every style.
void loadBuiltinFont(Run& run, int spacing, int fontId, bool send,
                     GlyphStyle style = GlyphStyle::Regular);
