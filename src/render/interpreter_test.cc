// The interpreter read back from its pictures: small PCL streams drawn on Letter paper, their
// dots checked where a PCL 5 printer puts them.
#include "render/interpreter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/render.h"
#include "tests/picture_reader.h"
#include "tests/test_support.h"

namespace {

std::string be16(int v) {
  return {static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)};
}

// A bitmap font descriptor of 64 bytes: cell 16 x 16, height 3.84 points, PC-8, typeface 3.
std::string fontHeader(int orientation, int spacing, int pitchQuarters) {
  std::string d = be16(64) + std::string(1, '\0') + std::string(1, '\2') + be16(0) + be16(12) +
                  be16(16) + be16(16);
  d += static_cast<char>(orientation);
  d += static_cast<char>(spacing);
  d += be16(341) + be16(pitchQuarters) + be16(64);
  d.resize(64, '\0');
  d[25] = 3;
  d[31] = 3;
  return "\x1b)s64W" + d;
}

std::string character(int code, int orientation, int left, int top, int width, int height,
                      int deltaX, const std::string& raster) {
  std::string d = {4, 0, 14, 1, static_cast<char>(orientation), 0};
  d += be16(left) + be16(top) + be16(width) + be16(height) + be16(deltaX);
  return "\x1b*c" + std::to_string(code) + "E\x1b(s" + std::to_string(16 + raster.size()) + "W" +
         d + raster;
}

// A Letter portrait page whose y counts from the top edge (no top margin).
std::string page(const std::string& body) {
  return esc("~E~&l0E") + body;
}

std::string repeated(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

int allInk(const Picture& p) {
  return p.inkIn(0, 0, p.width, p.height);
}

TEST(RenderPcl, LogicalPageLiesWhereAPcl5PrinterPutsItOnEveryPaper) {
  struct Case {
    int code, orientation, width, height, offset;
  } cases[] = {
      {2, 0, 2550, 3300, 75},  {1, 0, 2175, 3150, 75},  {3, 0, 2550, 4200, 75},
      {26, 0, 2480, 3508, 71}, {2, 1, 3300, 2550, 60},  {1, 1, 3150, 2175, 60},
      {3, 1, 4200, 2550, 60},  {26, 1, 3508, 2480, 59},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "paper " << c.code << " orientation " << c.orientation);
    const std::string pcl = esc("~E~&l" + std::to_string(c.orientation) + "O~&l" +
                                std::to_string(c.code) + "A~&l0E~*p0x100Y~*c10a10b0P");
    auto sides = renderPng(pcl);
    ASSERT_EQ(sides.size(), 1u);
    const Picture& p = sides[0];
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    EXPECT_EQ(p.inkIn(c.offset, 100, c.offset + 10, 110), 100);
    EXPECT_EQ(allInk(p), 100);
  }
}

TEST(RenderPcl, CursorCommandsPlaceTheNextMark) {
  struct Case {
    const char* name;
    std::string pcl;
    int x, y;  // paper dots of the 4 x 4 square drawn there
  } cases[] = {
      {"dots", "~*p300x400Y", 375, 400},
      {"relative dots", "~*p300x400Y~*p+20x-30Y", 395, 370},
      {"decipoints", "~&a720h1440V", 375, 600},
      {"relative decipoints", "~*p100x100Y~&a+720H", 475, 100},
      {"pushed and popped", "~*p300x400Y~&f0S~*p900x900Y~&f1S", 375, 400},
      {"below a top margin", "~&l2E~*p100x100Y", 175, 200},
      {"last of many parameters",
       "~*p" + std::string(3000, '1') + "x" + repeated("7x", 5000) + "100x200Y", 175, 200},
      {"lower-case end before the next command", "~*p100x200y", 175, 200},
      {"unknown commands skipped with their data",
       "~*p100x100Y~*r1000s1000T~&u600D~*b7W~*p9x9Y~%1Bxyz~%1A", 175, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto sides = renderPng(page(esc(c.pcl) + esc("~*c4a4b0P")));
    ASSERT_EQ(sides.size(), 1u);
    const Picture& p = sides[0];
    EXPECT_EQ(p.inkIn(c.x, c.y, c.x + 4, c.y + 4), 16);
    EXPECT_EQ(allInk(p), 16);
  }
}

TEST(RenderPcl, FillsEraseShadeAndStayOnTheLogicalPage) {
  // White erases what is under it; a shade darkens without hiding.
  auto sides =
      renderPng(page(esc("~*p0x100Y~*c100a100b0P~*c50a100b1P~*p200x100Y~*c40a40b0P"
                         "~*c5g2P")));
  ASSERT_EQ(sides.size(), 1u);
  EXPECT_EQ(sides[0].inkIn(75, 100, 125, 200), 0);
  EXPECT_EQ(sides[0].inkIn(125, 100, 175, 200), 5000);
  EXPECT_EQ(sides[0].inkIn(275, 100, 315, 140), 1600);

  // A 5 % shade: about one dot in twenty on a one-bit side, an even light grey on eight bits.
  const std::string shade = page(esc("~*p100x100Y~*c400a400b5g2P"));
  auto bits = renderPng(shade);
  const int dots = bits[0].inkIn(175, 100, 575, 500);
  EXPECT_GT(dots, 160000 * 3 / 100);
  EXPECT_LT(dots, 160000 * 7 / 100);
  auto grey = renderPng(shade, true);
  EXPECT_NEAR(grey[0].at(300, 300), 242, 3);
  EXPECT_EQ(grey[0].at(174, 300), 255);

  // Nothing reaches left of the logical page, nor past the paper.
  auto clipped = renderPng(page(esc("~*p-100x100Y~*c300a10b0P~*p2500x3290Y~*c999a999b0P")));
  EXPECT_FALSE(clipped[0].ink(74, 105));
  EXPECT_TRUE(clipped[0].ink(75, 105));
  EXPECT_FALSE(clipped[0].ink(2549, 3249));
}

TEST(RenderPcl, DownloadedGlyphsStandWhereTheirOffsetsSay) {
  // 8 x 3 dots: a bar of four, the two ends, a full row.
  const std::string raster = "\xF0\x81\xFF";
  struct Case {
    int spacing, secondX;
  } cases[] = {{0, 186}, {1, 188}};  // fixed: the 10-dot pitch; proportional: 12-dot delta X
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spacing);
    const std::string pcl =
        page(esc("~*c7D") + fontHeader(0, c.spacing, 40) +
             character(65, 0, 1, 10, 8, 3, 48, raster) + esc("~(7X~*p100x200YAA"));
    auto sides = renderPng(pcl);
    ASSERT_EQ(sides.size(), 1u);
    const Picture& p = sides[0];
    for (int x0 : {176, c.secondX}) {
      EXPECT_EQ(p.inkIn(x0, 190, x0 + 4, 191), 4);
      EXPECT_EQ(p.inkIn(x0 + 4, 190, x0 + 8, 191), 0);
      EXPECT_TRUE(p.ink(x0, 191) && p.ink(x0 + 7, 191));
      EXPECT_EQ(p.inkIn(x0 + 1, 191, x0 + 7, 192), 0);
      EXPECT_EQ(p.inkIn(x0, 192, x0 + 8, 193), 8);
    }
    EXPECT_EQ(allInk(p), 2 * 14);
  }

  // A landscape glyph is stored turned a quarter turn; on a landscape page it stands upright.
  // Upright it is X.. over XXX; turned, its rows are the upright columns from the right.
  const std::string turned = "\x40\x40\xC0";
  const std::string landscape = esc("~E~&l1O~&l0E~*c8D") + fontHeader(1, 0, 40) +
                                character(66, 1, -10, 2, 2, 3, 0, turned) + esc("~(8X~*p100x200YB");
  auto sides = renderPng(landscape);
  ASSERT_EQ(sides.size(), 1u);
  const Picture& p = sides[0];
  EXPECT_EQ(p.width, 3300);
  EXPECT_TRUE(p.ink(160, 190));
  EXPECT_EQ(p.inkIn(161, 190, 163, 191), 0);
  EXPECT_EQ(p.inkIn(160, 191, 163, 192), 3);
  EXPECT_EQ(allInk(p), 4);
}

TEST(RenderPcl, TextControlsUnderlineAndTransparentData) {
  // The printer's own 10-pitch face is drawn with the built-in glyphs, 30 dots to a character.
  auto underlined = renderPng(page(esc("~*p100x200Y~&d0DAB~&d@C")));
  ASSERT_EQ(underlined.size(), 1u);
  EXPECT_EQ(underlined[0].inkIn(175, 205, 235, 208), 60 * 3);
  EXPECT_EQ(underlined[0].inkIn(235, 205, 300, 208), 0);

  // An escape sent as transparent data prints as its glyph; a lone one prints nothing.
  auto transparent = renderPng(page(esc("~*p100x200Y~&p1X~")));
  ASSERT_EQ(transparent.size(), 1u);
  EXPECT_GT(transparent[0].inkIn(175, 160, 205, 210), 20);
  auto lone = renderPng(page(esc("~*p100x200Y~") + "\x0b"));
  EXPECT_EQ(lone.size(), 0u);

  // Carriage return goes back to the left end of the logical page.
  auto returned = renderPng(page(esc("~*p600x200YA\rB")));
  EXPECT_GT(returned[0].inkIn(75, 160, 105, 210), 20);
  EXPECT_GT(returned[0].inkIn(675, 160, 705, 210), 20);
}

TEST(RenderPcl, EjectsMakeOneSidePerPrintedPage) {
  struct Case {
    const char* pcl;
    int sides;
  } cases[] = {
      {"~E", 0},
      {"~EX\f", 1},
      {"~EX\f\f", 2},         // a form feed on an empty page feeds a blank sheet
      {"~EX~E", 1},           // a reset ejects only a marked page
      {"~EX~&l1OY", 2},       // a new orientation ejects the marked page
      {"~EX~&l0OY", 1},       // the same orientation changes nothing
      {"~EX~&l26AY", 2},      // so does a new paper
      {"~E~&l1SX~&a2GY", 2},  // duplex: the back side comes next
      {"~E~&l1S~&a2GY", 2},   // a back side asked for first leaves the front blank
      {"~EX~%-12345X@PJL ENTER LANGUAGE=PCL\r\n~EY", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pcl);
    RenderResult result;
    auto sides = renderPng(esc(c.pcl), false, 0, &result);
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.sides, c.sides);
    EXPECT_EQ(static_cast<int>(sides.size()), c.sides);
  }
  // The job control language is not printed: the last side holds one character.
  auto sides = renderPng(esc("~EX~%-12345X@PJL ENTER LANGUAGE=PCL\r\n~EY"));
  ASSERT_EQ(sides.size(), 2u);
  EXPECT_LT(allInk(sides[1]), 600);
  EXPECT_EQ(sides[1].width, 2550);
}

// A page that shows its number n as a 10 x 10 square at x = 100 n, y = 100.
std::string numbered(int n) {
  return esc("~&l0E~*p" + std::to_string(100 * n) + "x100Y~*c10a10b0P");
}

// The number that a side shows, 0 for a blank side, -1 for anything else.
int numberOf(const Picture& p) {
  const int ink = allInk(p);
  for (int n = 1; n <= 9 && ink == 100; ++n) {
    if (p.inkIn(75 + 100 * n, 100, 85 + 100 * n, 110) == 100) return n;
  }
  return ink == 0 ? 0 : -1;
}

TEST(RenderPcl, CopiesRepeatEachSheetAsItIsEjected) {
  const std::string one = numbered(1), two = numbered(2), three = numbered(3);
  struct Case {
    const char* name;
    std::string pcl;
    std::vector<int> sides;
  } cases[] = {
      {"each page three times before the next",
       esc("~E~&l3X") + one + "\f" + two + "\f",
       {1, 1, 1, 2, 2, 2}},
      {"the count in force when the page is ejected",
       esc("~E") + one + esc("~&l2X\f") + two + esc("~&l1X\f") + three,
       {1, 1, 2, 3}},
      {"zero and negative counts change nothing", esc("~E~&l2X~&l0X~&l-4X") + one, {1, 1}},
      {"a reset ejects with the copies asked, then makes one",
       esc("~E~&l3X") + one + esc("~E") + two,
       {1, 1, 1, 2}},
      {"the end of the job language resets them too",
       esc("~E~&l2X") + one + esc("~%-12345X@PJL ENTER LANGUAGE=PCL\r\n~E") + two,
       {1, 1, 2}},
      {"two-sided: front and back together",
       esc("~E~&l1S~&l2X") + one + "\f" + two + "\f",
       {1, 2, 1, 2}},
      {"two-sided: the count when the back is ejected",
       esc("~E~&l1S") + one + esc("\f~&l3X") + two + "\f",
       {1, 2, 1, 2, 1, 2}},
      {"two-sided: a last front alone keeps its blank back between copies",
       esc("~E~&l1S~&l3X") + one + "\f" + two + "\f" + three,
       {1, 2, 1, 2, 1, 2, 3, 0, 3, 0, 3}},
      {"two-sided: one-sided sheets after a front alone",
       esc("~E~&l1S~&l2X") + one + esc("\f~&l0S") + two,
       {1, 0, 1, 2, 2}},
      {"two-sided: a blank front asked for is copied with its back",
       esc("~E~&l1S~&l2X~&a2G") + one,
       {0, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderResult result;
    const auto sides = renderPng(c.pcl, false, 0, &result);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.sides, static_cast<int>(c.sides.size()));
    std::vector<int> numbers;
    for (const Picture& p : sides) numbers.push_back(numberOf(p));
    EXPECT_EQ(numbers, c.sides);
  }
  // A printer makes at most 999 copies of a page.
  RenderResult result;
  renderPng(esc("~E~&l5000X") + one, false, 0, &result, false);
  EXPECT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.sides, 999);
}

TEST(RenderPcl, FontsNeverDownloadedAreDrawnWithTheBuiltinGlyphsAndNamedOnce) {
  struct Case {
    std::string pcl;
    int notes;
  } cases[] = {
      {"~(s0p21.43h5.76v0s0b3T~*p100x200YAB~*p100x300YC", 1},
      {"~(s1p5.76v0s0b3T~*p100x200YA", 1},
      {"~(s0p10h12v0s0b3T~*p100x200YA", 0},  // the printer's own face
      {"~(s0p21.43h5.76v0s0b3T", 0},         // selected, never used
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pcl);
    RenderResult result;
    renderPng(page(esc(c.pcl)), false, 0, &result);
    EXPECT_EQ(static_cast<int>(result.notes.size()), c.notes);
  }
  // A downloaded font that the attributes find is used, and nothing is said.
  RenderResult result;
  auto sides =
      renderPng(page(esc("~*c7D") + fontHeader(0, 0, 40) + character(65, 0, 0, 3, 8, 1, 0, "\xFF") +
                     esc("~(10U~(s0p30h3.84v0s0b3T~*p100x200YA")),
                false, 0, &result);
  EXPECT_TRUE(result.notes.empty());
  ASSERT_EQ(sides.size(), 1u);
  EXPECT_EQ(sides[0].inkIn(175, 197, 183, 198), 8);
  EXPECT_EQ(allInk(sides[0]), 8);
}

TEST(RenderPcl, BadInputRendersWhatItCanAndEnds) {
  std::string manyFonts;
  for (int id = 0; id < 400; ++id)
    manyFonts += esc("~*c" + std::to_string(id) + "D") + fontHeader(0, 0, 40);
  std::uint32_t seed = 12345;
  std::string noise(100000, '\0');
  for (char& ch : noise) {
    seed = seed * 1103515245 + 12345;
    ch = static_cast<char>(seed >> 24);
  }
  const std::string cases[] = {
      esc("~*p99999999999x-99999999999Y~*c99999999a99999999b0PX~*p-99999999999x99999999999YX"),
      esc("~*c32767a32767b2P~*c32767a32767b0P"),
      esc("~*c999999D") + fontHeader(0, 0, 40) + esc("~(999999XA"),
      esc("~*c7D") + fontHeader(0, 1, 40) + character(65, 0, -32768, 32767, 65535, 65535, 0, "") +
          esc("~(7XAAA"),
      esc("~*c7D") + fontHeader(0, 1, 40) + "\x1b*c66E\x1b(s40W" +
          std::string({4, 0, 14, 2, 0, 0}) + be16(0) + be16(10) + be16(4000) + be16(4000) +
          be16(40) + std::string(24, '\xFF') + esc("~(7XBBB"),
      manyFonts + esc("~(s0p10h3.84VA"),
      esc("~(s999999999W") + "abc",
      esc("~&p999999999X") + "abc",
      std::string(5000, '\x1b'),
      esc("~*p") + std::string(200000, '9'),
      noise,
  };
  for (const std::string& pcl : cases) {
    SCOPED_TRACE(pcl.substr(0, 40));
    RenderResult result;
    renderPng(pcl, false, 0, &result, false);
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_LE(result.sides, 2000);
  }
}

TEST(RenderPcl, AJobCutAnywhereStillRenders) {
  JobResult job = printJob({{"a.txt", "one line\ttab\n\fsecond box\n"}}, {"-C2", "-R1"}, true);
  ASSERT_EQ(job.code, 0);
  for (std::size_t cut = 0; cut < job.bytes.size(); cut += 37) {
    RenderResult result;
    renderPng(job.bytes.substr(0, cut), false, 0, &result, false);
    ASSERT_TRUE(result.ok) << cut;
    ASSERT_LE(result.sides, 1) << cut;
  }
}

TEST(RenderPcl, ChunksOfAnySizeMakeTheSamePicture) {
  JobResult job =
      printJob({{"sample.txt", readFile(TILO_SOURCE_DIR "/samples/sample.txt")}}, {}, true);
  ASSERT_EQ(job.code, 0);
  const auto whole = renderPng(job.bytes);
  ASSERT_EQ(whole.size(), 1u);
  for (std::size_t chunk : {1, 7, 4096}) {
    SCOPED_TRACE(chunk);
    const auto pieces = renderPng(job.bytes, false, chunk);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_TRUE(pieces[0].fileBytes == whole[0].fileBytes);
  }
}

}  // namespace
