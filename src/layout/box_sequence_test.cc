#include "layout/box_sequence.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/pcl_reader.h"
#include "tests/test_support.h"

namespace {

// Numbered lines "L0001" ... so that every printed line says where it came from.
std::string numberedLines(int n, int from = 1) {
  std::string text;
  char line[16];
  for (int i = from; i < from + n; ++i) {
    std::snprintf(line, sizeof line, "L%04d\n", i);
    text += line;
  }
  return text;
}

struct Placed {
  int sheet, x, y;
};

// Where every printed line landed, by its text.
std::map<std::string, Placed> placements(const PclJob& job) {
  std::map<std::string, Placed> at;
  for (std::size_t s = 0; s < job.sheets.size(); ++s) {
    for (const PclText& t : job.sheets[s].texts) at[t.text] = {static_cast<int>(s) + 1, t.x, t.y};
  }
  return at;
}

void expectAt(const std::map<std::string, Placed>& at, const std::string& line, int sheet, int x,
              int y) {
  auto it = at.find(line);
  ASSERT_NE(it, at.end()) << line;
  EXPECT_EQ(it->second.sheet, sheet) << line;
  EXPECT_EQ(it->second.x, x) << line;
  EXPECT_EQ(it->second.y, y) << line;
}

// Letter, 2 x 2, default margins, no headers: 69 lines of 22 dots per box, baselines from 18 dots
// below the box top; boxes at x 50 and 1250, y 100 and 1675; text 15 dots in.
TEST(BoxSequence, VerticalOrderFillsDownThenAcross) {
  JobResult r = printJob({{"a.txt", numberedLines(300)}}, {});
  ASSERT_EQ(r.code, 0);
  PclJob job = readPcl(r.bytes);
  auto at = placements(job);
  expectAt(at, "L0001", 1, 65, 118);
  expectAt(at, "L0002", 1, 65, 140);
  expectAt(at, "L0069", 1, 65, 118 + 68 * 22);
  expectAt(at, "L0070", 1, 65, 1693);
  expectAt(at, "L0139", 1, 1265, 118);
  expectAt(at, "L0208", 1, 1265, 1693);
  expectAt(at, "L0277", 2, 65, 118);
  EXPECT_EQ(job.sheets.size(), 2u);
  EXPECT_EQ(job.formFeeds, 1);
  EXPECT_TRUE(job.endsWithReset);
  // Four outlines of four rules on the first sheet, one on the second.
  int solid = 0;
  for (const PclRect& rect : job.sheets[0].rects) solid += rect.shaded ? 0 : 1;
  EXPECT_EQ(solid, 16);
}

TEST(BoxSequence, ZigzagFillsAcrossThenDown) {
  JobResult r = printJob({{"a.txt", numberedLines(280)}}, {"-Z"});
  auto at = placements(readPcl(r.bytes));
  expectAt(at, "L0070", 1, 1265, 118);
  expectAt(at, "L0139", 1, 65, 1693);
  expectAt(at, "L0208", 1, 1265, 1693);
  expectAt(at, "L0277", 2, 65, 118);
}

TEST(BoxSequence, OneBoxASheet) {
  // 1 x 1 on Letter: a 3100-dot box of 140 lines.
  JobResult r = printJob({{"a.txt", numberedLines(300)}}, {"-C1", "-R1"});
  auto at = placements(readPcl(r.bytes));
  expectAt(at, "L0001", 1, 50 + (2350 - 160 * 14) / 2, 118);
  expectAt(at, "L0141", 2, 105, 118);
  expectAt(at, "L0281", 3, 105, 118);
}

TEST(BoxSequence, FilesStartInANewBoxOrOnANewSheet) {
  auto files = std::vector<std::pair<std::string, std::string>>{{"a.txt", numberedLines(3)},
                                                                {"b.txt", numberedLines(3, 100)}};
  auto at = placements(readPcl(printJob(files, {}).bytes));
  expectAt(at, "L0100", 1, 65, 1693);
  at = placements(readPcl(printJob(files, {"-B"}).bytes));
  expectAt(at, "L0001", 1, 65, 118);
  expectAt(at, "L0100", 2, 65, 118);
}

TEST(BoxSequence, FormfeedsStartBoxesOnce) {
  auto at = placements(readPcl(printJob({{"a.txt", "one\f\f\ntwo\fthree\n\f"}}, {}).bytes));
  expectAt(at, "one", 1, 65, 118);
  expectAt(at, "two", 1, 65, 1693);
  expectAt(at, "three", 1, 1265, 118);
  at = placements(readPcl(printJob({{"a.txt", "one\f\ntwo\n"}}, {"-NoF"}).bytes));
  expectAt(at, "one ", 1, 65, 118);  // the ignored formfeed went on as a blank
  expectAt(at, "two", 1, 65, 140);
}

TEST(BoxSequence, OddAndEvenSidesDiscardWholeSheets) {
  // 3 sheets: 276 lines a sheet.
  std::string text = numberedLines(700);
  PclJob all = readPcl(printJob({{"a.txt", text}}, {}).bytes);
  ASSERT_EQ(all.sheets.size(), 3u);
  PclJob odd = readPcl(printJob({{"a.txt", text}}, {"-O"}).bytes);
  ASSERT_EQ(odd.sheets.size(), 2u);
  EXPECT_EQ(odd.sheets[0].texts.front().text, "L0001");
  EXPECT_EQ(odd.sheets[1].texts.front().text, "L0553");
  EXPECT_EQ(odd.formFeeds, 1);  // sheet 2's form feed went with sheet 2
  JobResult evenRun = printJob({{"a.txt", text}}, {"-E"});
  PclJob even = readPcl(evenRun.bytes);
  ASSERT_EQ(even.sheets.size(), 1u);
  EXPECT_EQ(even.sheets[0].texts.front().text, "L0277");
  EXPECT_EQ(even.setup, "~E~&l0O~&l2A~&l0E~&l66F~&l0L");
  EXPECT_FALSE(even.fontIds.empty());  // the font reaches the printer whatever the sides
  // The job ends with the reset on the printer, also when its last sheet was discarded.
  EXPECT_EQ(evenRun.code, 0);
  EXPECT_TRUE(odd.endsWithReset);
  EXPECT_TRUE(even.endsWithReset);
  EXPECT_EQ(evenRun.bytes.substr(evenRun.bytes.size() - 3), esc("\f~E"));
  JobResult oddOfTwo = printJob({{"a.txt", numberedLines(400)}}, {"-O"});
  EXPECT_EQ(oddOfTwo.code, 0);
  EXPECT_EQ(readPcl(oddOfTwo.bytes).sheets.size(), 1u);
  EXPECT_EQ(oddOfTwo.bytes.substr(oddOfTwo.bytes.size() - 3), esc("\f~E"));
}

TEST(BoxSequence, GreyBarsEveryNLines) {
  PclJob job = readPcl(printJob({{"a.txt", numberedLines(10)}}, {"-NoG"}).bytes);
  // Default 5: lines 5-9 of the box shaded, each bar from 16 dots above its baseline, 22 high.
  std::vector<PclRect> shades;
  for (const PclRect& r : job.sheets[0].rects) {
    ASSERT_TRUE(r.shaded);  // no outlines without grid lines
    shades.push_back(r);
  }
  ASSERT_EQ(shades.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(shades[i].x, 65);
    EXPECT_EQ(shades[i].y, 118 + (5 + i) * 22 - 16);
    EXPECT_EQ(shades[i].width, 1120);
    EXPECT_EQ(shades[i].height, 22);
  }
}

TEST(BoxSequence, LinesPerBox) {
  // 25 with wrap off: a box ends after 25 input lines.
  auto at = placements(readPcl(printJob({{"a.txt", numberedLines(30)}}, {"-L25"}).bytes));
  expectAt(at, "L0025", 1, 65, 118 + 24 * 56);
  expectAt(at, "L0026", 1, 65, 1693);
  // 30 lines per box.
  at = placements(readPcl(printJob({{"a.txt", numberedLines(40)}}, {"-L30"}).bytes));
  expectAt(at, "L0030", 1, 65, 118 + 29 * (1523 / 30));
  expectAt(at, "L0031", 1, 65, 1693);
}

TEST(BoxSequence, EmptyFilesStartNoBox) {
  JobResult r = printJob({{"empty.txt", ""}}, {});
  PclJob job = readPcl(r.bytes);
  EXPECT_TRUE(job.sheets.empty());
  EXPECT_EQ(job.formFeeds, 0);
  EXPECT_EQ(r.code, 0);
}

}  // namespace
