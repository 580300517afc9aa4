#include "layout/header_parts.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// A proportional font: 10 dots, the blank 6, i 4, m 16.
const std::array<int, 256> kWidths = [] {
  std::array<int, 256> w{};
  w.fill(10);
  w[' '] = 6;
  w['i'] = 4;
  w['m'] = 16;
  return w;
}();

TEST(HeaderParts, CutsAtCharactersOfTheirWidths) {
  const std::string glyph = "\x1b&p1X\x1b";  // an escape printed as its glyph, 10 dots
  struct Case {
    const char* what;
    PlacedPart left, centre, right;  // text and x; widths are measured
    PlacedPart wantCentre, wantRight;
  };
  const Case cases[] = {
      {"apart", {"mm", 0}, {"i", 50}, {"m", 90}, {"i", 50}, {"m", 90}},
      {"right gives way at its start", {"mm", 0}, {}, {"iiim", 32}, {}, {"im", 40}},
      {"centre gives way to the left", {"ii", 0}, {glyph + "mm", 10}, {}, {"mm", 20}, {}},
      {"centre gives way to the right", {}, {"mimi", 0}, {"m", 40}, {"mi", 0}, {"m", 40}},
      {"centre between both", {"m", 0}, {"iiiiiiii", 20}, {"m", 40}, {"ii", 24}, {"m", 40}},
      {"a left part over the whole line", {"mmmmm", 0}, {"i", 30}, {"m", 60}, {"", 34}, {"", 76}},
  };
  for (const Case& c : cases) {
    PlacedPart left = c.left, centre = c.centre, right = c.right;
    for (PlacedPart* p : {&left, &centre, &right})
      p->width = partWidth(p->text, PartWidths{kWidths.data(), {}});
    separateParts(left, centre, right, PartWidths{kWidths.data(), {}});
    EXPECT_EQ(left.text, c.left.text) << c.what;
    EXPECT_EQ(left.x, c.left.x) << c.what;
    EXPECT_EQ(centre.text, c.wantCentre.text) << c.what;
    EXPECT_EQ(right.text, c.wantRight.text) << c.what;
    EXPECT_EQ(right.x, c.wantRight.x) << c.what;
    if (!centre.text.empty()) {
      EXPECT_EQ(centre.x, c.wantCentre.x) << c.what;
    }
    EXPECT_EQ(centre.width, partWidth(centre.text, PartWidths{kWidths.data(), {}})) << c.what;
  }
  // Commands take no room; the glyphs they announce take theirs.
  EXPECT_EQ(partWidth("\x1b&d0Dmi" + glyph, PartWidths{kWidths.data(), {}}), 16 + 4 + 10);
}

}  // namespace
