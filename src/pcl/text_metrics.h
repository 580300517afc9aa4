// The metrics of the font that prints: the advance of every code and the cell height, in dots of
// 1/300 inch. The fonts set them as they are loaded; the text flow and the layout read them.
#pragma once

// How the characters beyond the code page measure in the font that prints (pcl/page_fonts.h):
// the width of one cell in dots, the font's size (its em) in dots, and whether a narrow
// character advances as its glyph measures (a proportional font) rather than one cell.
struct FormMetrics {
  int cell = 14;
  int em = 24;
  bool measured = false;
  bool operator==(const FormMetrics&) const = default;
};

struct TextMetrics {
  int charWidths[256];    // advance of every code
  int charWidth = 14;     // the default and widest width
  int lineHeight = 16;    // the character cell height
  int uniformWidth = 14;  // the width of every code when all are equal, else -1
  FormMetrics forms;
};

// All 256 widths := width.
void setAllWidths(TextMetrics& metrics, int width);

// Called after single entries of charWidths changed.
void widthsChanged(TextMetrics& metrics);
