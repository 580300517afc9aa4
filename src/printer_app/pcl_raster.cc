// The PCL 5 commands of raster graphics and the PackBits coder of their rows.
#include "printer_app/pcl_raster.h"

#include <cstdio>

namespace {

void command(std::string& out, const char* format, int value) {
  char buffer[32];
  const int n = std::snprintf(buffer, sizeof buffer, format, value);
  out.append(buffer, static_cast<std::size_t>(n));
}

}  // namespace

int pclPaperCode(const std::string& pwgName) {
  static const struct {
    const char* name;
    int code;
  } kSizes[] = {
      {"na_executive_7.25x10.5in", 1},
      {"na_letter_8.5x11in", 2},
      {"na_legal_8.5x14in", 3},
      {"iso_a4_210x297mm", 26},
  };
  for (const auto& s : kSizes) {
    if (pwgName == s.name) return s.code;
  }
  return 2;
}

void startRasterJob(std::string& out, const RasterJob& job) {
  out +=
      "\x1b"
      "E";
  command(out, "\x1b&l%dA", job.paperCode);
  command(out, "\x1b&l%dS", job.duplex);
  out += "\x1b&l0O\x1b&l0E";
}

void startRasterPage(std::string& out, int resolution, int width, int left, int top) {
  // The cursor is in units of 1/300 inch from the logical page, which starts a quarter inch
  // (75 units) in from the paper's left edge and at its top.
  const int scale = 300;
  command(out, "\x1b*t%dR", resolution);
  command(out, "\x1b*r%dS", width);
  command(out, "\x1b*p%dX", left * scale / resolution - 75);
  command(out, "\x1b*p%dY", top * scale / resolution);
  out += "\x1b*r1A\x1b*b2M";
}

void RasterRows::row(std::string& out, const unsigned char* bits, std::size_t bytes) {
  std::size_t used = bytes;
  while (used > 0 && bits[used - 1] == 0) --used;
  if (used == 0) {
    ++blank_;
    return;
  }
  if (blank_ > 0) {
    command(out, "\x1b*b%dY", blank_);
    blank_ = 0;
  }
  std::string packed;
  packBits(packed, bits, used);
  command(out, "\x1b*b%dW", static_cast<int>(packed.size()));
  out += packed;
}

void RasterRows::end(std::string& out) {
  blank_ = 0;
  out += "\x1b*rB\f";
}

void endRasterJob(std::string& out) {
  out +=
      "\x1b"
      "E";
}

void packBits(std::string& out, const unsigned char* data, std::size_t n) {
  std::size_t i = 0;
  while (i < n) {
    std::size_t run = 1;
    while (i + run < n && run < 128 && data[i + run] == data[i]) ++run;
    if (run >= 2) {
      out += static_cast<char>(static_cast<signed char>(1 - static_cast<int>(run)));
      out += static_cast<char>(data[i]);
      i += run;
      continue;
    }
    // A literal run up to the next pair of equal bytes.
    std::size_t start = i, len = 0;
    while (i < n && len < 128 && !(i + 1 < n && data[i + 1] == data[i])) ++i, ++len;
    if (len == 0) {  // a lone byte before a pair
      ++i;
      len = 1;
    }
    out += static_cast<char>(len - 1);
    out.append(reinterpret_cast<const char*>(data + start), len);
  }
}
