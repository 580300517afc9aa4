#include "textflow/reader.h"

#include <gtest/gtest.h>

#include "tests/pcl_reader.h"
#include "tests/test_support.h"

using namespace std::string_literals;

namespace {

using Lines = std::vector<std::string>;

Lines printed(const std::string& text, const std::vector<std::string>& options = {}) {
  JobResult r = printJob({{"a.txt", text}}, options);
  EXPECT_EQ(r.code, 0);
  return firstBoxLines(readPcl(r.bytes));
}

TEST(Reader, LinesAndParagraphs) {
  EXPECT_EQ(printed("one\ntwo"), (Lines{"one", "two"}));  // a last line without a line feed
  EXPECT_EQ(printed("one\ntwo", {"-W"}), (Lines{"one two"}));
  EXPECT_EQ(printed("a b\nc\n\n\nd\n  e\n", {"-W"}), (Lines{"a b c ", "", "", "d ", "  e "}));
}

TEST(Reader, DoubleSpacedInput) {
  EXPECT_EQ(printed("a\n\nb\n", {"-2"}), (Lines{"a", "b"}));
  EXPECT_EQ(printed("a\n\n\n\nb\n", {"-2"}), (Lines{"a", "", "b"}));
  EXPECT_EQ(printed("a\n\t\nb\n", {"-2"}), (Lines{"a", "        ", "b"}));
  EXPECT_EQ(printed("a\n\n\n\nb\n", {"-2", "-W"}), (Lines{"a ", "", "b "}));
}

TEST(Reader, DosTextAndBytes) {
  EXPECT_EQ(printed("a\r\nb\r\n\x1aignored\n"), (Lines{"a", "b"}));
  // A NUL ends the scan of its line, line feed included.
  EXPECT_EQ(printed("ab\0cd\nef\n"s), (Lines{"abef"}));
  // UTF-8 becomes code page 437; characters it lacks become "?"; other bytes stay as they are.
  EXPECT_EQ(printed("caf\xc3\xa9 \xc2\xbd \xe2\x94\x80 \xe2\x82\xac \xc4 \xe2\x99\x80\n"),
            (Lines{"caf\x82 \xab \xc4 ? \xc4 ?"}));
  // A sequence cut at the end of the file, and a lone continuation byte.
  EXPECT_EQ(printed("x\xe2\x94"), (Lines{"x\xe2\x94"}));
  EXPECT_EQ(printed("\x80y\n"), (Lines{"\x80y"}));
}

TEST(Reader, DotLinesPrintWhenDotCommandsAreOff) {
  EXPECT_EQ(printed(".notacommand\n"), (Lines{".notacommand"}));
  JobResult r = printJob({{"a.txt", "text\n.notacommand\n"}}, {}, false,
                         [](char* block) { storeField(block, BlockFieldId::DotCommands, "D"); });
  EXPECT_EQ(r.code, 16);
  EXPECT_EQ(r.currentArg, ".notacommand\n");
}

// A line far longer than the buffer arrives in pieces; every character still prints, each
// piece begins an output line of its own, and no line is longer than the box.
TEST(Reader, LinesLongerThanTheBuffer) {
  std::string huge(25000, 'x');
  JobResult r = printJob({{"a.txt", huge + "\nend\n"}}, {"-C1", "-R1"});
  PclJob job = readPcl(r.bytes);
  std::size_t total = 0;
  std::size_t lines = 0;
  for (const PclSheet& s : job.sheets) {
    for (const PclText& t : s.texts) {
      if (t.text == "end") continue;
      EXPECT_LE(t.text.size(), 160u);
      total += t.text.size();
      ++lines;
    }
  }
  EXPECT_EQ(total, huge.size());
  // Pieces of 10239, 10239 and 4522 characters: 64 + 64 + 29 lines.
  EXPECT_EQ(lines, 157u);
  // A piece that ends right before its line feed takes it: no empty line follows.
  EXPECT_EQ(printed(std::string(10239, 'y') + "\nz\n", {"-C1", "-R1"}).back(), "z");
}

TEST(Reader, IsBlankLine) {
  EXPECT_TRUE(isBlankLine(""));
  EXPECT_TRUE(isBlankLine("  \n"));
  EXPECT_FALSE(isBlankLine("\t\n"));
  EXPECT_FALSE(isBlankLine("\f"));
  EXPECT_FALSE(isBlankLine(nullptr));
}

}  // namespace
