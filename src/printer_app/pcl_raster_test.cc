// PCL raster rows: PackBits read back gives the row, blank rows become one move down, and the
// page and job commands are those a PCL 5 printer takes.
#include "printer_app/pcl_raster.h"

#include <gtest/gtest.h>

#include <random>

namespace {

std::string unpack(const std::string& packed) {
  std::string out;
  for (std::size_t i = 0; i < packed.size();) {
    const int n = static_cast<signed char>(packed[i++]);
    if (n >= 0) {
      out += packed.substr(i, static_cast<std::size_t>(n) + 1);
      i += static_cast<std::size_t>(n) + 1;
    } else if (n != -128) {
      out.append(static_cast<std::size_t>(1 - n), packed[i++]);
    }
  }
  return out;
}

TEST(PclRaster, PackBitsReadsBackAsTheRow) {
  std::mt19937 random(7);
  std::vector<std::string> rows = {"",
                                   "a",
                                   "aa",
                                   "ab",
                                   std::string(300, '\0'),
                                   std::string(129, 'x') + "yz" + std::string(3, 'q')};
  for (int k = 0; k < 50; ++k) {
    std::string r;
    for (int i = 0; i < 400; ++i) r += static_cast<char>(random() % 3 == 0 ? random() : 0);
    rows.push_back(r);
  }
  for (const std::string& row : rows) {
    std::string packed;
    packBits(packed, reinterpret_cast<const unsigned char*>(row.data()), row.size());
    EXPECT_EQ(unpack(packed), row);
    EXPECT_LE(packed.size(), row.size() + row.size() / 128 + 1);
  }
  std::string packed;
  const std::string same(300, '\xff');
  packBits(packed, reinterpret_cast<const unsigned char*>(same.data()), same.size());
  EXPECT_EQ(packed.size(), 6u);  // three repeats of at most 128
}

TEST(PclRaster, RowsAndPagesAsThePrinterTakesThem) {
  std::string out;
  startRasterJob(out, {26, 1});
  EXPECT_EQ(out,
            "\x1b"
            "E\x1b&l26A\x1b&l1S\x1b&l0O\x1b&l0E");
  out.clear();
  startRasterPage(out, 600, 4800, 150, 100);
  EXPECT_EQ(out, "\x1b*t600R\x1b*r4800S\x1b*p0X\x1b*p50Y\x1b*r1A\x1b*b2M");
  out.clear();
  RasterRows rows;
  const unsigned char blank[4] = {0, 0, 0, 0}, ink[4] = {0xff, 0xff, 0x01, 0};
  rows.row(out, blank, 4);
  rows.row(out, blank, 4);
  rows.row(out, ink, 4);  // trailing white bytes are not sent
  rows.end(out);
  EXPECT_EQ(out, std::string("\x1b*b2Y\x1b*b4W\xff\xff\x00\x01\x1b*rB\f", 19));
}

}  // namespace
