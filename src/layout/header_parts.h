// The parts of one header line side by side: where a part would come too close to the one
// beside it, it gives way. Positions and widths are dots; widths are given per character code.
#pragma once

#include <string>

#include "pcl/text_metrics.h"

// One part of a header line where it prints.
struct PlacedPart {
  std::string text;
  int x = 0;
  int width = 0;
};

// How the font of a header measures: the advance of each code, and the form of its page fonts,
// by which a character form (platform/text_file.h) advances.
struct PartWidths {
  const int* codes;
  FormMetrics forms;
};

// The width of a text as the font of `widths` prints it; printer commands take no room, and the
// characters they make print as glyphs take theirs.
int partWidth(const std::string& text, const PartWidths& widths);

// Keeps the left part whole, cuts the right part where it would come closer to the left one
// than a blank's width, then the centre where it would come that close to either; the
// characters that stay keep their places.
void separateParts(PlacedPart& left, PlacedPart& centre, PlacedPart& right,
                   const PartWidths& widths);

// Cuts a part to the dots from `from` to `to`, the edges of the band or box it prints in; the
// characters that stay keep their places.
void keepWithin(PlacedPart& part, int from, int to, const PartWidths& widths);
