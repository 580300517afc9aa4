// PNG files are read with cairo, which turns grey into colour; the low byte is the grey level.
#include "tests/picture_reader.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "tests/pcl_reader.h"
#include "tests/test_support.h"

namespace {

// Measures rendered pages for tests: PCL goes through the renderer's sink into PNG files, which
// are loaded as one grey byte per dot, and ink is then counted inside or outside given areas. A
// dot counts as ink below 128 throughout. Bit depth and resolution come from the raw file bytes,
// because the decoded surface no longer tells them. The areas come from the parsed PCL, which lets
// a picture be checked against the rules that were sent.
std::uint32_t be32(const std::string& s, std::size_t at) {
  auto b = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(s[i]));
  };
  return b(at) << 24 | b(at + 1) << 16 | b(at + 2) << 8 | b(at + 3);
}

}  // namespace

int Picture::inkIn(int x0, int y0, int x1, int y1) const {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(height, y1); ++y) {
    for (int x = std::max(0, x0); x < std::min(width, x1); ++x) n += at(x, y) < 128;
  }
  return n;
}

Picture readPicture(const std::string& pngPath) {
  Picture p;
  p.fileBytes = readFile(pngPath);
  // The 8-byte signature, the chunk's length and type (4 each) and width and height (4 each) put
  // the bit depth at offset 24.
  if (p.fileBytes.size() > 33) p.bitDepth = static_cast<unsigned char>(p.fileBytes[24]);
  const std::size_t phys = p.fileBytes.find("pHYs");
  if (phys != std::string::npos && phys + 8 <= p.fileBytes.size()) {
    // The value follows the four letters of the chunk type; 300 dots per inch reads as 11811.
    p.dotsPerMetre = static_cast<int>(be32(p.fileBytes, phys + 4));
  }
  cairo_surface_t* s = cairo_image_surface_create_from_png(pngPath.c_str());
  // If the file cannot be decoded, width and height stay 0 and grey stays empty, so loops over the
  // picture do nothing.
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    p.width = cairo_image_surface_get_width(s);
    p.height = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const cairo_format_t format = cairo_image_surface_get_format(s);
    p.grey.resize(static_cast<std::size_t>(p.width) * p.height);
    for (int y = 0; y < p.height; ++y) {
      // Rows are found by stride, as cairo may pad them; grey is packed without padding.
      const unsigned char* row = data + static_cast<std::size_t>(y) * stride;
      for (int x = 0; x < p.width; ++x) {
        std::uint8_t v;
        if (format == CAIRO_FORMAT_A8) {
          v = row[x];
        } else {
          v = static_cast<std::uint8_t>(reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFF);
        }
        p.grey[static_cast<std::size_t>(y) * p.width + x] = v;
      }
    }
  }
  cairo_surface_destroy(s);
  return p;
}

std::vector<Picture> renderPng(const std::string& pcl, bool grey, std::size_t chunk,
                               RenderResult* result, bool readBack) {
  TempDir dir;
  RenderOptions options;
  options.kind = PictureKind::Png;
  options.path = dir.file("side");
  options.grey = grey;
  PictureSink sink(options);
  // One more than the size keeps the step above zero even for empty input, where the loop never
  // runs.
  if (chunk == 0) chunk = pcl.size() + 1;
  for (std::size_t at = 0; at < pcl.size(); at += chunk) {
    sink.write(pcl.data() + at, std::min(chunk, pcl.size() - at));
  }
  RenderResult r = sink.finish();
  std::vector<Picture> sides;
  // Sides are numbered from 1. Without readBack the vector stays empty and only the result tells
  // what was rendered.
  for (int i = 1; readBack && i <= r.sides; ++i)
    sides.push_back(readPicture(dir.file("side-" + std::to_string(i) + ".png")));
  if (result) *result = r;
  return sides;
}

std::vector<Region> outlines(const PclSheet& sheet, int offset) {
  std::vector<Region> regions;
  for (std::size_t i = 0; i + 1 < sheet.rects.size(); ++i) {
    const PclRect& top = sheet.rects[i];
    const PclRect& left = sheet.rects[i + 1];
    // Only neighbours in drawing order are paired. With offset 50, a top rule of 900 x 3 and a
    // left rule of 3 x 1200, both at (100, 200), give a region at (150, 200) of 900 x 1200.
    if (!top.shaded && !left.shaded && top.height == 3 && left.width == 3 && top.x == left.x &&
        top.y == left.y && top.width > 3) {
      regions.push_back({top.x + offset, top.y, top.width, left.height});
    }
  }
  return regions;
}

int inkOutside(const Picture& p, const std::vector<Region>& regions) {
  int n = 0;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      if (p.at(x, y) >= 128) continue;
      bool inside = false;
      for (const Region& r : regions) inside = inside || r.contains(x, y);
      // A dot is counted once at most, however many regions overlap there.
      n += !inside;
    }
  }
  return n;
}

// Gives an empty string when the shell cannot be started; the command's exit status is not
// reported.
std::string commandOutput(const std::string& line) {
  std::string out;
  FILE* f = ::popen(line.c_str(), "r");
  if (!f) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
  ::pclose(f);
  return out;
}

bool havePoppler() {
  return std::system("command -v pdfinfo >/dev/null 2>&1 && command -v pdftoppm >/dev/null 2>&1") ==
         0;
}
