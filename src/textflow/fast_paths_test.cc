// The shortcuts of the text flow print what the general rules print. Every case is printed with
// the shortcuts and without them (Run::fastPaths), in several styles of job, and the two jobs
// must be the same byte for byte. Letter 2 x 2 boxes hold 80 characters of 14 dots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/settings_block.h"
#include "tests/test_support.h"

namespace {

using namespace std::string_literals;

struct Style {
  const char* name;
  std::vector<std::string> options;
  std::function<void(char*)> editBlock;
};

const std::string kFont = TILO_SOURCE_DIR "/tests/data/tilo-small.sfp";

const std::vector<Style>& styles() {
  static const std::vector<Style> all = {
      {"plain", {}, {}},
      {"tabs of 4", {"-T4"}, {}},
      {"tabs of 1, double spaced", {"-T1", "-2"}, {}},
      {"five columns", {"-C5"}, {}},
      {"margins, justify", {"-ML125", "-J"}, {}},  // 1037-dot lines: 74 characters and a dot
      {"landscape, wrap and justify",
       {"-W", "-J"},
       [](char* block) { storeField(block, BlockFieldId::PaperSize, "5"); }},
      {"justify", {"-J"}, {}},
      {"wrap", {"-W"}, {}},
      {"wrap and justify", {"-W", "-J"}, {}},
      {"truncate", {}, [](char* block) { storeField(block, BlockFieldId::Truncate, "T"); }},
      {"proportional", {}, [](char* block) { storeField(block, BlockFieldId::Proportional, "P"); }},
      {"proportional, wrap and justify",
       {"-W", "-J"},
       [](char* block) { storeField(block, BlockFieldId::Proportional, "P"); }},
      {"user font, justify", {"-J", "-N" + kFont}, {}},
      {"user font, wrap and justify", {"-W", "-J", "-N" + kFont}, {}},
      {"line numbers", {"--numbers"}, {}},
      {"line numbers, tabs of 4, wrap and justify", {"--numbers", "-T4", "-W", "-J"}, {}},
      {"line numbers, proportional",
       {"--numbers"},
       [](char* block) { storeField(block, BlockFieldId::Proportional, "P"); }},
  };
  return all;
}

// Where two jobs part, with a few bytes of each from there.
std::string difference(const std::string& a, const std::string& b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  if (i == a.size() && i == b.size()) return "";
  auto near = [i](const std::string& s) {
    const std::size_t from = i < 20 ? 0 : i - 20;
    std::string shown;
    for (char c : s.substr(from, 60)) shown += c == 27 ? '~' : c;
    return shown;
  };
  return "byte " + std::to_string(i) + ": \"" + near(a) + "\" against \"" + near(b) + "\"";
}

struct Case {
  const char* what;
  std::string text;
};

void expectSameAsGeneralRules(const Case& c) {
  for (const Style& style : styles()) {
    JobResult fast = printJob({{"a.txt", c.text}}, style.options, false, style.editBlock);
    JobResult general = printJob({{"a.txt", c.text}}, style.options, false, style.editBlock,
                                 [](Run& run) { run.fastPaths = false; });
    ASSERT_EQ(fast.code, 0) << c.what << ", " << style.name;
    EXPECT_EQ(general.code, 0) << c.what << ", " << style.name;
    EXPECT_EQ(difference(fast.bytes, general.bytes), "") << c.what << ", " << style.name;
  }
}

std::string rep(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(FastPaths, JustifiedLines) {
  const Case cases[] = {
      {"one word", "word\n"},
      {"one word with blanks around it", "   word   \n"},
      {"only blanks", "      \n"},
      {"an empty line", "\n\n"},
      {"leading blanks", "   indented words of a line\n"},
      {"blanks in runs", "a   b    c     d\n"},
      {"two words far apart", "a b\n"},
      {"a gap with a remainder", "aa bbb c dddd ee f\n"},
      {"a full line of words", rep("word ", 15) + "abcd\n"},
      {"a line one short of the box", rep("x", 39) + " " + rep("y", 38) + "\n"},
      {"a word as wide as the box", rep("z", 80) + "\n"},
      {"a word wider than the box", "ab " + rep("z", 200) + " cd\n"},
      {"words after a broken word", "ab " + rep("z", 100) + " " + rep("word ", 14) + "\n"},
      {"a paragraph", rep("The quick brown fox jumps over the lazy dog. ", 12) + "\n\nEnd.\n"},
      {"an escape among the words", "a \x1b b \x1b\x1b&d0Dc d\n"},
  };
  for (const Case& c : cases) expectSameAsGeneralRules(c);
}

TEST(FastPaths, Words) {
  const std::string esc2 = "\x1b\x1b&d0D";  // a printer command carried in the text
  const Case cases[] = {
      {"words as wide as the box, one short and one over",
       rep("a", 80) + "\n" + rep("b", 79) + "\n" + rep("c", 81) + "\n"},
      {"a word that fills the rest of a line", "abc " + rep("d", 76) + " e\n"},
      {"a word after which no blank fits", "abc " + rep("d", 75) + " e\n"},
      {"words round the edge of a 74-character line",
       "ab " + rep("d", 69) + " e\nab " + rep("d", 70) + " e\nab " + rep("d", 71) + " e\n"},
      {"a word as wide as five lines", "x " + rep("0123456789", 40) + " y\n"},
      {"a word that fills the output line", rep("w", 511) + " " + rep("v", 600) + "\n"},
      {"a word up to the end of a piece", rep("p", 10239) + "\nq\n"},
      {"a word across pieces", rep("r", 25000) + " s\n"},
      {"words of sixteen characters and round it",
       rep("0123456789abcdef ", 6) + rep("0123456789abcde ", 6) + "0123456789abcdefg\n"},
      {"words against tabs, formfeeds and a NUL",
       "one\ttwo\fthree\0four five\n"s + "six\f\nseven\n"},
      {"a command inside a long word", rep("k", 70) + esc2 + rep("k", 70) + "\n"},
      {"a command right at the edge", rep("m", 80) + esc2 + "m\n" + rep("n", 79) + esc2 + "nn\n"},
      {"a single escape in a long word", rep("e", 100) + "\x1b" + rep("e", 100) + "\n"},
      {"a symbol in a long word", rep("s", 79) + "\xe2\x99\xaa" + rep("s", 90) + "\n"},
      {"a line after a line with an escape", "a\x1b b\n" + rep("c", 200) + "\n"},
      {"code page 437 bytes in a long word", rep("\xc4", 130) + "\xb3\n"},
  };
  for (const Case& c : cases) expectSameAsGeneralRules(c);
}

TEST(FastPaths, LinesWithTabs) {
  std::string edges;  // tabs that end one column short of the box, at its edge and past it
  for (int k = 62; k <= 81; ++k) {
    edges += rep("x", k) + "\ty\n" + rep("x", k) + "\t\n" + rep("x", k % 9) + "\t" +
             rep("w", k - 9) + "\tv\n";
  }
  const Case cases[] = {
      {"tabs round the edge of the box", edges},
      {"leading tabs and blanks", "\tone\n\t\ttwo\n \tthree\n\t four\n  \t \t five\n"},
      {"tabs only", "\t\n\t\t\t\n\t \t\n"},
      {"tabs after words and at the end", "a\tbb\tccc\tdddd\teeeee\tf\nend\t\n"},
      {"many tabs, past the box and past the output line",
       rep("\t", 9) + "x\n" + rep("\ta", 70) + "\n" + rep("\t", 70) + "\n"},
      {"tabs beside symbols and code page 437 bytes",
       "caf\xc3\xa9\tx\n\xb3\t\xb3\n\xe2\x99\xaa\tnote\n"},
      {"tabs beside other control bytes", "a\tb\fc\td\n\te\x1b\tf\n\tg\0h\n"s},
      {"tabs in lines with carriage returns", "a\tb\r\n\tc\r\n"},
      {"tabs in a line longer than the buffer", rep("\tlong", 3000) + "\nafter\n"},
  };
  for (const Case& c : cases) expectSameAsGeneralRules(c);
}

TEST(FastPaths, BlanksBetweenWords) {
  std::string edges;
  for (int k = 76; k <= 81; ++k) edges += rep("x", k) + " y\n" + rep("x", k) + "   z\n";
  std::string mixed;  // in proportional widths the blank lands on every dot round the edge
  for (int n = 76; n <= 82; ++n) {
    for (int k = 0; k < 14; ++k) mixed += rep("m", n - k) + rep("i", k) + " y\n";
  }
  std::string full;  // blanks between commands of no width, one of them at the last byte
  for (int pad = 0; pad < 7; ++pad) full += rep("a", pad) + " " + rep("\x1b\x1b&d0D ", 80) + "\n";
  const Case cases[] = {
      {"blanks round the edge of the line", edges},
      {"blanks round the edge of a 74-character line", "ab " + rep("d", 70) + " e ff\n"},
      {"blanks round the edge after letters of two widths", mixed},
      {"blanks among commands that fill the output line", full},
      {"blanks beside tabs", "a \t b\t c \t\td\n"},
      {"blanks at line ends and in blank lines", "a \n  \n b  \n\n c\n"},
  };
  for (const Case& c : cases) expectSameAsGeneralRules(c);
}

}  // namespace
