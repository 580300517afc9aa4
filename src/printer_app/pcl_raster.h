// PCL raster graphics for pictures of pages (PWG and Apple raster, JPEG, PNG): one bit a dot,
// black 1, rows compressed with PackBits (mode 2), runs of blank rows skipped. Positions are
// dots at the raster's resolution from the paper's top left corner.
#pragma once

#include <cstddef>
#include <string>

// The PCL paper size code of a PWG name; 2 (Letter) for one it does not know.
int pclPaperCode(const std::string& pwgName);

struct RasterJob {
  int paperCode = 2;
  int duplex = 0;  // 0 one-sided, 1 long edge, 2 short edge
};

// The job's start: reset, paper, duplex, portrait, no top margin.
void startRasterJob(std::string& out, const RasterJob& job);
// The page's start: its resolution (75, 100, 150, 300 or 600), the raster's width in dots and
// where the first row goes.
void startRasterPage(std::string& out, int resolution, int width, int left, int top);
// One row of width dots (bits, high bit first, (width + 7) / 8 bytes). Blank rows are held and
// sent as one move down before the next row that has ink.
class RasterRows {
 public:
  void row(std::string& out, const unsigned char* bits, std::size_t bytes);
  void end(std::string& out);  // the end of the page's raster and the page
 private:
  int blank_ = 0;
};
void endRasterJob(std::string& out);

// PackBits: literal runs (n, n+1 bytes) and repeats (-(n-1), byte).
void packBits(std::string& out, const unsigned char* data, std::size_t n);
