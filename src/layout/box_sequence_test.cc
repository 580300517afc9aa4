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

// --sheets prints the sheets of its ranges, counted as the job's own, and the odd or even rule
// on top; a sheet left out goes to the discard stream whole, while the set-up, the font and the
// reset reach the printer and %pt stays the job's total. On two-sided paper each printed sheet
// keeps its face: after skipped ones the printer is sent to the front (Esc&a1G) or past a blank
// front to the back (Esc&a2G).
TEST(BoxSequence, AChoiceOfSheetsPrintsThoseSheetsOnTheirFaces) {
  const std::string text = numberedLines(1500);  // 6 sheets of 264 lines below the header
  struct Case {
    std::vector<std::string> options;
    std::string printed;  // per printed sheet: its face commands (F, B), its sheet number
  } cases[] = {
      {{}, "1 2 3 4 5 6"},
      {{"-X"}, "1 2 3 4 5 6"},
      {{"--sheets=2-3,5"}, "2 3 5"},
      {{"--sheets=2-3,5", "-O"}, "3 5"},
      {{"--sheets", "2-3,5", "-E"}, "2"},
      {{"-E", "--sheets=1,3"}, ""},
      {{"--sheets=2-3,5", "-X"}, "B2 3 F5"},
      {{"--sheets=1,4-", "-X"}, "1 FB4 5 6"},
      {{"--sheets=3,6", "-X"}, "3 FB6"},
      {{"--sheets=2,4,7-9"}, "2 4"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> options = c.options;
    options.push_back("--sheet-header=|Sheet %pn of %pt");
    SCOPED_TRACE(options[0]);
    const JobResult r = printJob({{"a.txt", text}}, options);
    ASSERT_EQ(r.code, 0);
    const PclJob job = readPcl(r.bytes);
    std::string printed;
    for (const PclSheet& sheet : job.sheets) {
      std::string shown = sheet.commands.find("~&a1G") != std::string::npos ? "F" : "";
      if (sheet.commands.find("~&a2G") != std::string::npos) shown += "B";
      // The header says which sheet of the job this is, and of how many.
      ASSERT_GE(sheet.texts.size(), 2u);
      const std::string& header = sheet.texts[0].text;
      ASSERT_EQ(header.substr(0, 8), "Sheet   ") << header;
      EXPECT_EQ(header.substr(9), " of 6");
      const int n = header[8] - '0';
      char first[16];
      std::snprintf(first, sizeof first, "L%04d", 264 * (n - 1) + 1);
      EXPECT_EQ(sheet.texts[1].text, first);
      printed += (printed.empty() ? "" : " ") + shown + std::to_string(n);
    }
    EXPECT_EQ(printed, c.printed);
    EXPECT_FALSE(job.fontIds.empty());
    EXPECT_TRUE(job.endsWithReset);
  }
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
