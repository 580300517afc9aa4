#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/front_end_support.h"
#include "ui/banner.h"
#include "ui/text_page.h"

namespace {

bool glyphIsBlank(int code) {
  for (std::uint8_t row : bannerFont[code]) {
    if (row != 0) return false;
  }
  return true;
}

// The glyph as eight lines of '#' and '.', for failure messages.
std::string glyphArt(int code) {
  std::string art;
  for (std::uint8_t row : bannerFont[code]) {
    for (int k = 0; k < 8; ++k) art += (row & (0x80 >> k)) ? '#' : '.';
    art += '\n';
  }
  return art;
}

TEST(BannerFont, TextCharactersLeaveTheBottomRowFree) {
  // Pattern row 7 lands on the title line below the banner.
  std::string text = " .";
  for (char c = 'A'; c <= 'Z'; ++c) text += c;
  for (char c = 'a'; c <= 'z'; ++c) text += c;
  for (char c = '0'; c <= '9'; ++c) text += c;
  for (char c : text) {
    EXPECT_EQ(bannerFont[static_cast<unsigned char>(c)][7], 0) << c << '\n' << glyphArt(c);
  }
}

TEST(BannerFont, PrintableGlyphsAreInkedDistinctAndSevenDotsWide) {
  EXPECT_TRUE(glyphIsBlank(' '));
  for (int c = 33; c <= 126; ++c) {
    EXPECT_FALSE(glyphIsBlank(c)) << static_cast<char>(c);
    for (int j = 0; j < 8; ++j) {
      EXPECT_EQ(bannerFont[c][j] & 0x01, 0) << static_cast<char>(c) << " row " << j;
    }
    for (int d = 32; d < c; ++d) {
      EXPECT_NE(std::memcmp(bannerFont[c], bannerFont[d], 8), 0)
          << static_cast<char>(c) << " looks like " << static_cast<char>(d);
    }
  }
}

TEST(BannerFont, ProgramNameRendersWithinItsCells) {
  // Screen rows 1-8, columns 5-75: eight cells of 8 x 8 dots, one column apart.
  const char* const expected[8] = {
      "######...######...##........#####.............#####.............#####..",
      "..##.......##.....##.......##...##...........##...##...........##...##.",
      "..##.......##.....##.......##...##................##................##.",
      "..##.......##.....##.......##...##.............####..............####..",
      "..##.......##.....##.......##...##................##................##.",
      "..##.......##.....##.......##...##...........##...##....##.....##...##.",
      "..##.....######...#######...#####.............#####.....##......#####..",
      ".......................................................................",
  };
  constexpr int kLeft = 5;
  constexpr int kWidth = 71;
  TestFrontEnd t;
  t->clock.fixed = 0;
  buildBanner(*t, "TILO 3.3");
  int inside = 0;
  for (int j = 0; j < 8; ++j) {
    std::string row;
    for (int k = 0; k < kWidth; ++k) {
      bool set = bannerBit(t->banner, (1 + j) * kScreenColumns + kLeft + k);
      row += set ? '#' : '.';
      inside += set;
    }
    EXPECT_EQ(row, expected[j]) << "pattern row " << j;
  }
  int total = 0;
  for (int b = 0; b < 8 * static_cast<int>(sizeof t->banner.bits); ++b)
    total += bannerBit(t->banner, b);
  EXPECT_EQ(total, inside) << "bits outside the letter cells";
  EXPECT_GT(inside, 0);
}

}  // namespace
