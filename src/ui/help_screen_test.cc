#include "ui/help_screen.h"

#include <gtest/gtest.h>

#include "tests/front_end_support.h"
#include "tests/test_backend.h"
#include "ui/banner.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

struct HelpTest : ::testing::Test {
  TestFrontEnd t;
  Screen& s = t->screen;
  TestBackend backend{s};
  void SetUp() override {
    detectDisplay(s);
    mouseInit(s);
    fillBackground(s, 0, 24);
    buildBanner(*t, "TILO 3.3");
    // The banner's twinkle is random, seeded from the clock: a fixed seed makes the cells it
    // recolours in a short wait the same on every run.
    seedRandom(t->banner, 1);
  }
  int bannerCellsRecoloured() {
    int n = 0;
    for (int b = 85; b < 760; ++b) {
      const Cell& c = s.cells[b / 80][b % 80];
      if (bannerBit(t->banner, b) && (c.attr != 0x07 || c.ch != 0xB0)) ++n;
    }
    return n;
  }
};

TEST_F(HelpTest, ShortWindowKeepsTheBannerTwinkling) {
  backend.pause(200);
  backend.extendedKey(key::kUp);  // any key closes it, an extended one too, and is consumed
  showHelp(*t, 3);
  // Three lines: the frame on rows 10 and 14, the banner rows left as they were.
  EXPECT_NE(rowText(s, 10).find("╔═"), std::string::npos);
  EXPECT_NE(rowText(s, 14).find("╚═"), std::string::npos);
  EXPECT_EQ(rowText(s, 9).find("═"), std::string::npos);
  EXPECT_NE(rowText(s, 12).find("files at this time, you can press the F3 key to"),
            std::string::npos);
  EXPECT_GT(bannerCellsRecoloured(), 0);
  EXPECT_EQ(backend.scriptLeft(), 0u);
}

TEST_F(HelpTest, LongWindowCoversTheBannerAndItComesBack) {
  backend.click(5, 5);
  showHelp(*t, 707);
  // Rows 0-10 are background again and the banner letters are recoloured one by one.
  EXPECT_EQ(rowText(s, 0, 0, 3), "░░░");
  EXPECT_EQ(rowText(s, 10, 0, 80).find("║"), std::string::npos);
  EXPECT_GT(bannerCellsRecoloured(), 100);
}

TEST_F(HelpTest, LayoutTopicShowsThePicture) {
  t->settings.rows = 2;
  t->settings.columns = 3;
  t->settings.zigzag = true;
  backend.key('x');
  showHelp(*t, 702);
  std::string rows;
  for (int r = 8; r < 23; ++r) rows += rowText(s, r) + "\n";
  EXPECT_NE(rows.find("ZigZag"), std::string::npos);
  EXPECT_NE(rows.find("3 Columns"), std::string::npos);
}

TEST_F(HelpTest, UnknownTopicShowsNothing) {
  showHelp(*t, 4242);
  EXPECT_EQ(rowText(s, 10, 0, 3), "░░░");
}

}  // namespace
