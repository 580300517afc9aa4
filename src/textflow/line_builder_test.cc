#include "textflow/line_builder.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/pcl_reader.h"
#include "tests/test_support.h"

namespace {

using Lines = std::vector<std::string>;

Lines printed(const std::string& text, const std::vector<std::string>& options = {},
              const std::function<void(char*)>& editBlock = {}) {
  JobResult r = printJob({{"a.txt", text}}, options, false, editBlock);
  EXPECT_EQ(r.code, 0);
  return firstBoxLines(readPcl(r.bytes));
}

std::string rep(char c, int n) {
  return std::string(n, c);
}

// Letter 2 x 2: 1120-dot lines of 14-dot characters, 80 characters.
TEST(LineBuilder, WordsMoveToTheNextLineUnlessABlankFitsAfterThem) {
  EXPECT_EQ(printed(rep('x', 75) + " abc\n"), (Lines{rep('x', 75) + " ", "abc"}));
  EXPECT_EQ(printed(rep('x', 75) + " ab\n"), (Lines{rep('x', 75) + " ab"}));
  // A word longer than a line fills every position of each line, with no empty line before it.
  EXPECT_EQ(printed("ab " + rep('y', 200) + "\n"),
            (Lines{"ab ", rep('y', 80), rep('y', 80), rep('y', 40)}));
  // A blank without room for one more character ends the line and is dropped.
  EXPECT_EQ(printed(rep('x', 79) + " more\n"), (Lines{rep('x', 79), "more"}));
}

TEST(LineBuilder, TruncateCutsAnywhereAndLeavesOneCell) {
  auto truncate = [](char* block) { storeField(block, BlockFieldId::Truncate, "T"); };
  EXPECT_EQ(printed(rep('z', 200) + "\n", {}, truncate),
            (Lines{rep('z', 79), rep('z', 79), rep('z', 42)}));
  EXPECT_EQ(printed("abc " + rep('z', 80) + "\n", {}, truncate),
            (Lines{"abc " + rep('z', 75), rep('z', 5)}));
}

TEST(LineBuilder, Tabs) {
  EXPECT_EQ(printed("\tx\n"), (Lines{rep(' ', 8) + "x"}));
  EXPECT_EQ(printed("\t\tx\n"), (Lines{rep(' ', 16) + "x"}));
  EXPECT_EQ(printed("ab\tc\nabcd\te\n\t\n", {"-T4"}), (Lines{"ab  c", "abcd    e", "    "}));
  // A tab that passes the end of the line fills it; the next line starts with what follows.
  EXPECT_EQ(printed(rep('x', 78) + "\tz\n"), (Lines{rep('x', 78) + "  ", "z"}));
}

TEST(LineBuilder, BlankLinesInsideParagraphs) {
  EXPECT_EQ(printed("abc\n   \ndef\n", {"-W"}), (Lines{"abc ", "    def "}));
}

// With wrap off a line ended by a blank without room does not end again at its line feed; an
// empty input line still prints an empty line.
TEST(LineBuilder, NoSpuriousEmptyLine) {
  EXPECT_EQ(printed(rep('x', 79) + " \nnext\n"), (Lines{rep('x', 79), "next"}));
  EXPECT_EQ(printed("a\n\nb\n"), (Lines{"a", "", "b"}));
}

TEST(LineBuilder, PrinterCommandsInTheTextHaveNoWidth) {
  // Two escapes and a command: one real escape reaches the printer, and the 80 characters
  // after it still fit one line; a single escape prints as a glyph and counts as a character.
  std::string command = "\x1b\x1b&d0D";
  EXPECT_EQ(printed(command + rep('a', 80) + "\n"), (Lines{rep('a', 80)}));
  EXPECT_NE(printJob({{"a.txt", command + "a\n"}}, {}).bytes.find(esc("~*p65x118Y~&d0Da")),
            std::string::npos);
  JobResult r = printJob({{"a.txt", std::string(1, 27) + rep('b', 80) + "\n"}}, {});
  EXPECT_NE(r.bytes.find(esc("~*p65x118Y~&p1X~") + rep('b', 79)), std::string::npos);
  // A tab after a command counts columns without the command's bytes.
  EXPECT_EQ(printed("ab" + command + "\tc\n", {"-T4"}), (Lines{"ab  c"}));
}

// A command longer than an output line holds is left out whole, wherever it stands, and the text
// round it prints; nothing overruns the line.
TEST(LineBuilder, ACommandLongerThanALineIsLeftOut) {
  const std::string command = "\x1b\x1b&d0" + rep('h', 600) + "D";
  auto truncate = [](char* block) { storeField(block, BlockFieldId::Truncate, "T"); };
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::function<void(char*)> editBlock;
  };
  const Case cases[] = {
      {"plain", {}, {}}, {"wrap and justify", {"-W", "-J"}, {}}, {"truncate", {}, truncate}};
  for (const Case& c : cases) {
    JobResult r = printJob({{"a.txt", "ab" + command + " cd\n" + command + "\nef\n"}}, c.options,
                           false, c.editBlock);
    ASSERT_EQ(r.code, 0) << c.what;
    EXPECT_EQ(r.bytes.find("&d0h"), std::string::npos) << c.what;
    const Lines lines = firstBoxLines(readPcl(r.bytes));
    // Justified, a line's words print one by one and come out joined here.
    const Lines expected = c.options.empty() ? Lines{"ab cd", "", "ef"} : Lines{"abcdef"};
    EXPECT_EQ(lines, expected) << c.what;
  }
}

// Characters without width never fill a line by width: the line ends when its 511 characters are
// used up, and the rest of the word goes on in the next line; nothing is lost or overrun.
TEST(LineBuilder, AFullOutputLineEndsFirst) {
  TestRun t;
  ::Run& r = *t;
  setAllWidths(r.metrics, 14);
  r.metrics.charWidths['z'] = 0;
  widthsChanged(r.metrics);
  computeBoxGeometry(r.box, r.settings, r.metrics, r.bodyFont, r.headers);
  r.seq.newBoxPending = r.seq.firstBoxPending = true;
  std::string word(600, 'z');
  std::snprintf(r.reader.lineBuffer, sizeof r.reader.lineBuffer, "%s\n", word.c_str());
  r.reader.scanPos = 1;
  TextFlow& flow = t.flow();
  addWord(flow);
  endLine(flow);
  PclJob job = readPcl(t.bytes());
  ASSERT_EQ(job.sheets.at(0).texts.size(), 2u);
  EXPECT_EQ(job.sheets[0].texts[0].text, std::string(511, 'z'));
  EXPECT_EQ(job.sheets[0].texts[1].text, std::string(89, 'z'));
}

TEST(LineBuilder, TextWidthFollowsTheFont) {
  TestRun t;
  setAllWidths(t->metrics, 14);
  t->metrics.charWidths['i'] = 5;
  EXPECT_EQ(textWidth(t->metrics, "abc"), 42);
  EXPECT_EQ(textWidth(t->metrics, "ii"), 10);
  EXPECT_EQ(textWidth(t->metrics, "a\x1b&d0Db"), 28);  // a command has no width
  EXPECT_EQ(textWidth(t->metrics,
                      "a\x1b&p1X\x1b"
                      "b"),
            42);                                 // a transparent escape is one glyph
  EXPECT_EQ(textWidth(t->metrics, "\x1b"), 14);  // an escape that starts nothing
}

}  // namespace
