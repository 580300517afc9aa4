#include "textflow/line_output.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/pcl_reader.h"
#include "tests/test_support.h"

namespace {

// A justified three-word line of 14-dot characters in a 1120-dot line, `short` dots short, at
// x 100 and y 500 without a grey bar.
std::string justified(int shortBy, const char* text = "aaa bbb ccc") {
  TestRun t;
  setAllWidths(t->metrics, 14);
  t->settings.justify = true;
  t->settings.greyBarLines = 0;
  t->box.boxX = 100;
  t->box.lineY = 500;
  t->box.lineWidth = 1120;
  t->line.width = 1120 - shortBy;
  t->line.words = 3;
  char line[64];
  std::strcpy(line, text);
  TextFlow& flow = t.flow();
  const int n = static_cast<int>(std::strlen(line));
  printFinishedLine(flow, line, n, n);
  return t.bytes();
}

TEST(LineOutput, JustifiedLines) {
  // gaps 2, gap 15 + 14 = 29, rest 0: the third word flush right.
  EXPECT_EQ(justified(30), esc("~*p100x500Yaaa~*p171x500Ybbb~*p1178x500Yccc"));
  // rest 1: the first gap one dot wider.
  EXPECT_EQ(justified(31), esc("~*p100x500Yaaa~*p172x500Ybbb~*p1178x500Yccc"));
  // gap 64 would exceed three blanks: not stretched, ragged right.
  EXPECT_EQ(justified(100), esc("~*p100x500Yaaa~*p157x500Ybbb~*p213x500Yccc"));
  // Leading blanks stay with the first piece; trailing blanks are cut.
  EXPECT_EQ(justified(30 - 14, "  aaa bbb ccc "),
            esc("~*p100x500Y  aaa~*p199x500Ybbb~*p1178x500Yccc"));
  // A single piece prints at the start, unchanged.
  EXPECT_EQ(justified(500, "word"), esc("~*p100x500Yword"));
}

TEST(LineOutput, PrintableForm) {
  char out[kPrintLineSize];
  makePrintable(
      "a\x1b\x1b&d0Db\x1b"
      "c",
      out, sizeof out);
  EXPECT_EQ(std::string(out),
            "a\x1b&d0Db\x1b&p1X\x1b"
            "c");
  // Even a full line of single escapes fits.
  std::string escapes;
  for (int i = 0; i < 511; ++i) escapes += i % 2 ? 'x' : '\x1b';
  makePrintable(escapes.c_str(), out, sizeof out);
  EXPECT_EQ(std::strlen(out), 256u * 6 + 255);
  // A target too small for the next form stops before it.
  char small[8];
  makePrintable("ab\x1bz", small, sizeof small);
  EXPECT_EQ(std::string(small), "ab");
}

TEST(LineOutput, EmptyLinesMoveTheCursorAndCount) {
  JobResult r = printJob({{"a.txt", "a\n\nb\n"}}, {});
  EXPECT_NE(r.bytes.find(esc("~*p65x118Ya~*p65x140Y~*p65x162Yb")), std::string::npos);
}

TEST(LineOutput, JustifyWithWrap) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "word" + std::to_string(i % 10) + " ";
  JobResult r = printJob({{"a.txt", text + "\n"}}, {"-W", "-J"});
  PclJob job = readPcl(r.bytes);
  // The first line: 13 words of 5 letters and 12 gaps; its last word ends at the right edge.
  const PclText* last = nullptr;
  for (const PclText& t : job.sheets[0].texts) {
    if (t.y == 118) last = &t;
  }
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->x + 14 * static_cast<int>(last->text.size()), 65 + 1120);
}

}  // namespace
