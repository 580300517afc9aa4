// Pictures read back for tests: PNG sides as grey dots (0 black, 255 white) at their 300 dots
// per inch, jobs rendered through the renderer's own sink, the page boxes a job's rules outline,
// and poppler's tools for reading a PDF back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "render/render.h"

struct PclSheet;

struct Picture {
  int width = 0, height = 0;
  int bitDepth = 0;      // of the PNG file
  int dotsPerMetre = 0;  // from its pHYs chunk, 0 when it has none
  std::vector<std::uint8_t> grey;
  std::string fileBytes;

  int at(int x, int y) const { return grey[static_cast<std::size_t>(y) * width + x]; }
  bool ink(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && at(x, y) < 128;
  }
  // Inked dots in [x0, x1) x [y0, y1), clipped to the picture.
  int inkIn(int x0, int y0, int x1, int y1) const;
};

Picture readPicture(const std::string& pngPath);

// Renders PCL bytes to PNG sides in a temporary directory, fed in chunks of `chunk` bytes (all at
// once when 0), and reads every side back.
std::vector<Picture> renderPng(const std::string& pcl, bool grey = false, std::size_t chunk = 0,
                               RenderResult* result = nullptr, bool readBack = true);

// A rectangle of paper dots.
struct Region {
  int x, y, width, height;
  bool contains(int px, int py) const {
    return px >= x && py >= y && px < x + width && py < y + height;
  }
};

// The page boxes and header bands of a sheet, in paper dots (offset: where the logical page
// starts on the paper): each outline starts with its top rule (w x 3) and its left rule (3 x h)
// at the same corner.
std::vector<Region> outlines(const PclSheet& sheet, int offset);
// Inked dots of the picture that lie in none of the regions.
int inkOutside(const Picture& p, const std::vector<Region>& regions);

// What a shell command line writes to its standard output.
std::string commandOutput(const std::string& line);
// poppler's tools read the PDF back; a machine without them skips those tests.
bool havePoppler();
