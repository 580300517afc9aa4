// The built-in soft fonts: one set of 14 x 18 glyphs, in a regular, bold or oblique form,
// downloaded as a fixed-space or proportional font, portrait or landscape. Widths are dots of 1/300
// inch; PCL advances are quarter dots.
#pragma once

#include <cstdint>

#include "base/job_view.h"
#include "base/settings.h"
#include "pcl/glyphs.h"
#include "pcl/text_metrics.h"
#include "platform/out_stream.h"

// The proportional form of a glyph: its ink width w and the left shift s that moves the ink to
// column 0.
struct GlyphMeasure {
  int width;
  int shift;
};
GlyphMeasure measureGlyph(int code, const std::uint16_t rows[18]);

// Start-up metrics of the built-in fonts: 14 dots wide (13 on landscape paper), 16 high.
void resetBuiltinMetrics(TextMetrics& metrics, const Settings& settings);

// Builds the font of the given spacing (0 fixed, 1 proportional) in the given style for the
// settings' paper (portrait or landscape); with send, downloads it to `out` under fontId (made
// permanent when the settings say), telling the view before and after and passing a step of
// work a glyph. Always leaves the font's
// advances in the metrics' charWidths, which are the regular form's in every style.
void loadBuiltinFont(OutStream& out, TextMetrics& metrics, Progress progress,
                     const Settings& settings, int spacing, int fontId, bool send,
                     GlyphStyle style = GlyphStyle::Regular);
