// The metrics of the font that prints: the advance of every code and the cell height, in dots of
// 1/300 inch. The fonts set them as they are loaded; the text flow and the layout read them.
#pragma once

struct TextMetrics {
  int charWidths[256];    // advance of every code
  int charWidth = 14;     // the default and widest width
  int lineHeight = 16;    // the character cell height
  int uniformWidth = 14;  // the width of every code when all are equal, else -1
};

// All 256 widths := width.
void setAllWidths(TextMetrics& metrics, int width);

// Called after single entries of charWidths changed.
void widthsChanged(TextMetrics& metrics);
