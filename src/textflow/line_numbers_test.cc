#include "textflow/line_numbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "base/settings_block.h"
#include "tests/pcl_reader.h"
#include "tests/test_support.h"

namespace {

using Lines = std::vector<std::string>;

// The text area of the first box of a Letter 2 x 2 job without headers begins at x 65; with the
// fixed font every character is 14 dots wide, so what printed on each baseline of that box can be
// drawn in columns: "    1 text" for a numbered line, blanks where nothing printed.
Lines boxColumns(const PclJob& job) {
  Lines lines;
  if (job.sheets.empty()) return lines;
  for (const PclText& t : job.sheets[0].texts) {
    if (t.x < 50 || t.x >= 1250 || t.y < 100 || t.y >= 1675) continue;
    const int k = (t.y - 118) / 22;
    if ((t.y - 118) % 22 != 0) continue;
    EXPECT_EQ((t.x - 65) % 14, 0) << t.x << " " << t.text;
    const std::size_t column = static_cast<std::size_t>((t.x - 65) / 14);
    if (static_cast<int>(lines.size()) <= k) lines.resize(k + 1);
    std::string& line = lines[k];
    if (line.size() < column + t.text.size()) line.resize(column + t.text.size(), ' ');
    line.replace(column, t.text.size(), t.text);
  }
  for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
  return lines;
}

// Sets the flag fields of the block that the command line cannot: "D" dot commands, "T"
// truncate, "P" proportional.
std::function<void(char*)> flags(const std::string& letters) {
  return [letters](char* block) {
    for (char c : letters) {
      BlockFieldId id = c == 'D'   ? BlockFieldId::DotCommands
                        : c == 'T' ? BlockFieldId::Truncate
                                   : BlockFieldId::Proportional;
      block[blockField(id).offset] = c;
    }
  };
}

std::string words(int n, const std::string& word) {
  std::string out;
  for (int i = 0; i < n; ++i) out += word + " ";
  return out;
}

TEST(LineNumbers, EachInputLineIsNumberedOnItsFirstOutputLine) {
  const std::string x74(74, 'x');  // the text area keeps 80 - 6 characters
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> options;
    std::string blockFlags;
    Lines expected;
  };
  const Case cases[] = {
      {"lines, an empty one, a last one without a line feed",
       "a\n\nb",
       {},
       "",
       {"    1 a", "    2", "    3 b"}},
      {"a word longer than the line goes on without a number",
       "a " + x74 + "yy\nb\n",
       {},
       "",
       {"    1 a", "      " + x74, "      yy", "    2 b"}},
      {"tab stops count in the text, not in the number column",
       "\tx\nab\tc\n",
       {},
       "",
       {"    1         x", "    2 ab      c"}},
      {"truncation breaks anywhere; the rest has no number",
       x74 + "yy\n",
       {},
       "T",
       {"    1 " + x74.substr(1), "      xyy"}},
      {"wrap: a line that joins a numbered output line shows nowhere",
       "one two\nthree\n\nfour\n",
       {"-W"},
       "",
       {"    1 one two three", "    3", "    4 four"}},
      {"wrap: a line that begins on a continued output line numbers it",
       words(14, "abcd") + "abcd\nnext\n",
       {"-W"},
       "",
       {"    1 " + words(14, "abcd").substr(0, 69), "    2 abcd next"}},
      {"double spacing: a dropped blank line keeps its number",
       "a\n\nb\n\n\n\nc\n",
       {"-2"},
       "",
       {"    1 a", "    3 b", "    5", "    7 c"}},
      {"dot-command lines count and print nothing",
       "a\n.T 4\nb\tc\n.B on\nd\n",
       {},
       "D",
       {"    1 a", "    3 b   c", "    5 d"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> options = c.options;
    options.push_back("--numbers");
    JobResult r = printJob({{"a.txt", c.text}}, options, false, flags(c.blockFlags));
    ASSERT_EQ(r.code, 0) << c.what;
    EXPECT_EQ(boxColumns(readPcl(r.bytes)), c.expected) << c.what;
  }
}

TEST(LineNumbers, AnIncludedFileCountsItsOwnLines) {
  TempDir dir;
  dir.write("inc.txt", "x\ny\n");
  const std::string include = ".IN " + dir.file("inc.txt") + "\n";
  JobResult r =
      printJob({{"a.txt", "a\n" + include + include + "b\n"}}, {"--numbers"}, false, flags("D"));
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(boxColumns(readPcl(r.bytes)),
            (Lines{"    1 a", "    1 x", "    2 y", "    1 x", "    2 y", "    4 b"}));
}

// Every text of the job that is all digits: the numbers that printed.
std::vector<std::string> numbersOf(const PclJob& job) {
  std::vector<std::string> out;
  for (const PclSheet& sheet : job.sheets) {
    for (const PclText& t : sheet.texts) {
      if (!t.text.empty() && std::all_of(t.text.begin(), t.text.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
          })) {
        out.push_back(t.text);
      }
    }
  }
  return out;
}

TEST(LineNumbers, ALineLongerThanOneReadIsOneLine) {
  JobResult r = printJob({{"a.txt", std::string(12000, 'x') + "\nb\n"}}, {"--numbers"});
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(numbersOf(readPcl(r.bytes)), (std::vector<std::string>{"1", "2"}));
  // Each file counts from 1.
  r = printJob({{"a.txt", "a\nb\n"}, {"b.txt", "c\n"}}, {"--numbers", "-B"});
  EXPECT_EQ(numbersOf(readPcl(r.bytes)), (std::vector<std::string>{"1", "2", "1"}));
}

// Justified text is the text after the number: its last word ends where the text area ends.
TEST(LineNumbers, JustifiedTextStartsAfterTheNumber) {
  JobResult r = printJob({{"a.txt", words(40, "word")}}, {"--numbers", "-W", "-J"});
  ASSERT_EQ(r.code, 0);
  const PclJob job = readPcl(r.bytes);
  std::vector<PclText> first;
  for (const PclText& t : job.sheets.at(0).texts) {
    if (t.y == 118 && t.x < 1250) first.push_back(t);
  }
  ASSERT_GE(first.size(), 3u);
  EXPECT_EQ(first[0].x, 65 + 70 - 14);  // "1", right-aligned before the column's blank
  EXPECT_EQ(first[0].text, "1");
  EXPECT_EQ(first[1].x, 65 + 84);
  EXPECT_EQ(first.back().x + 14 * static_cast<int>(first.back().text.size()), 65 + 1120);
}

// With a proportional font the column is five of the widest digit and a blank wide: numbers end
// at one place, the text begins at one place, and no text passes the end of the text area.
TEST(LineNumbers, ProportionalFontsKeepTheColumns) {
  const std::string font = "-N" TILO_SOURCE_DIR "/tests/data/tilo-small.sfp";
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::string blockFlags;
  };
  const Case cases[] = {
      {"built-in proportional", {}, "P"},
      {"user font", {font}, ""},
      {"user font, wrapped and justified", {font, "-W", "-J"}, ""},
  };
  std::string text;
  // Each line begins with a blank, so that also with wrap each begins an output line.
  for (int i = 1; i <= 12; ++i) {
    text += ' ';
    text += words(i * 3, i % 2 ? "Wide WWW" : "iii 11");
    text += '\n';
  }
  for (const Case& c : cases) {
    std::vector<std::string> options = c.options;
    options.push_back("--numbers");
    JobResult r = printJob({{"a.txt", text}}, options, false, flags(c.blockFlags));
    ASSERT_EQ(r.code, 0) << c.what;
    const TextMetrics& m = r.run->metrics;
    const BoxLayout& b = r.run->box;
    int digit = 0;
    for (char d = '0'; d <= '9'; ++d) digit = std::max(digit, m.charWidths[int(d)]);
    const int x0 = b.boxX + b.textInset;  // the last box, in the same column as the first
    ASSERT_EQ(b.numberWidth, 5 * digit + m.charWidths[int(' ')]) << c.what;
    std::set<int> numberEnds, textStarts;
    int numbers = 0;
    const PclJob job = readPcl(r.bytes);
    for (const PclText& t : job.sheets.at(0).texts) {
      if (t.x < x0 || t.x >= x0 + b.numberWidth + b.lineWidth) continue;  // another column
      int width = 0;
      for (char ch : t.text) width += m.charWidths[static_cast<unsigned char>(ch)];
      EXPECT_LE(t.x + width, x0 + b.numberWidth + b.lineWidth) << c.what << ": " << t.text;
      if (t.x < x0 + b.numberWidth) {
        ++numbers;
        numberEnds.insert(t.x + width);
      } else if (t.text[0] == ' ') {
        textStarts.insert(t.x);
      }
    }
    EXPECT_EQ(numbers, 12) << c.what;
    EXPECT_EQ(numberEnds, (std::set<int>{x0 + 5 * digit})) << c.what;
    EXPECT_EQ(textStarts, (std::set<int>{x0 + b.numberWidth})) << c.what;
  }
}

// The numbers take room from the text only: the outlines, bands, grey bars and in-box headers
// stand as they do without them.
TEST(LineNumbers, TheBoxAroundTheTextStaysAsItWas) {
  std::string text;
  for (int i = 1; i <= 60; ++i) text += "line " + std::to_string(i) + "\n";
  PclJob plain = readPcl(printJob({{"a.txt", text}}, {}, true).bytes);
  PclJob numbered = readPcl(printJob({{"a.txt", text}}, {"--numbers"}, true).bytes);
  ASSERT_EQ(plain.sheets.size(), numbered.sheets.size());
  const PclSheet& a = plain.sheets[0];
  const PclSheet& b = numbered.sheets[0];
  ASSERT_EQ(a.rects.size(), b.rects.size());
  for (std::size_t i = 0; i < a.rects.size(); ++i) {
    EXPECT_EQ(a.rects[i].x, b.rects[i].x) << i;
    EXPECT_EQ(a.rects[i].y, b.rects[i].y) << i;
    EXPECT_EQ(a.rects[i].width, b.rects[i].width) << i;
    EXPECT_EQ(a.rects[i].height, b.rects[i].height) << i;
  }
  std::string headers;
  for (const PclText& t : b.texts) {
    if (t.text == "line 1") {
      EXPECT_EQ(t.x, 65 + 84);
    }
    if (t.y < 340) headers += std::to_string(t.x) + "," + std::to_string(t.y) + ":" + t.text + "\n";
  }
  EXPECT_EQ(describeTexts(a).substr(0, headers.size()), headers);
}

// Narrow boxes and wide margins leave little room beside the numbers; the job still ends, and
// keeps every text inside its box.
TEST(LineNumbers, TheNarrowestBoxes) {
  JobResult r = printJob({{"a.txt", words(50, "w") + "\n" + std::string(300, 'x') + "\n"}},
                         {"--numbers", "-C5", "-R5", "-ML500", "-MR500", "-W"});
  ASSERT_EQ(r.code, 0);
  const BoxLayout& b = r.run->box;
  const PclJob job = readPcl(r.bytes);
  for (const PclText& t : job.sheets.at(0).texts) {
    const int column = (t.x - 450) / (b.boxWidth + 40);  // 40 dots between five boxes
    const int left = 450 + column * (b.boxWidth + 40);
    EXPECT_GE(t.x, left) << t.text;
    EXPECT_LE(t.x + 14 * static_cast<int>(t.text.size()), left + b.boxWidth) << t.text;
  }
}

}  // namespace
