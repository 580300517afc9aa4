#include "ui/help_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<std::string> linesOf(const HelpTopic& t) {
  std::vector<std::string> out;
  for (const char* const* l = t.lines; *l; ++l) out.emplace_back(*l);
  return out;
}

// The line counts decide whether a window leaves the banner visible, so each is fixed.
TEST(HelpTexts, EveryTopicWithItsLineCount) {
  struct Case {
    int topic;
    int lines;
  };
  const Case cases[] = {
      {1, 6},    {2, 5},    {3, 3},    {5, 5},    {6, 3},    {7, 4},    {8, 4},     {9, 4},
      {10, 3},   {601, 9},  {602, 6},  {603, 7},  {604, 8},  {605, 12}, {701, 3},   {702, 23},
      {703, 6},  {704, 6},  {705, 6},  {706, 6},  {707, 23}, {801, 7},  {802, 9},   {803, 12},
      {804, 10}, {805, 16}, {806, 7},  {807, 10}, {808, 16}, {809, 6},  {810, 7},   {901, 8},
      {902, 6},  {903, 7},  {904, 10}, {905, 9},  {906, 5},  {1202, 2}, {1203, 13}, {1205, 13},
      {1206, 3}, {1207, 2}, {1208, 3}, {1209, 3},
  };
  for (const Case& c : cases) {
    const HelpTopic* t = findHelpTopic(c.topic);
    ASSERT_NE(t, nullptr) << c.topic;
    EXPECT_EQ(t->topic, c.topic);
    EXPECT_EQ(static_cast<int>(linesOf(*t).size()), c.lines) << c.topic;
  }
  EXPECT_EQ(helpTopicCount, static_cast<int>(std::size(cases)));
  for (int absent : {0, 4, 11, 600, 606, 708, 811, 907, 1001, 1201, 1204, 1210}) {
    EXPECT_EQ(findHelpTopic(absent), nullptr) << absent;
  }
  // The four margin rows explain the same thing with one text.
  for (int margin : {704, 705, 706}) {
    EXPECT_EQ(findHelpTopic(margin)->lines, findHelpTopic(703)->lines);
  }
}

TEST(HelpTexts, LinesFitTheWindowAndMarkVisibleCharacters) {
  for (int i = 0; i < helpTopicCount; ++i) {
    const HelpTopic& t = helpTopics[i];
    for (const std::string& line : linesOf(t)) {
      SCOPED_TRACE(testing::Message() << t.topic << ": \"" << line << "\"");
      EXPECT_FALSE(line.empty());
      EXPECT_LE(static_cast<int>(line.size()), kHelpLineMax);
      if (line.find_first_not_of(' ') == std::string::npos) {
        EXPECT_EQ(line, " ");
      }
      // Strip the markers, remembering which characters they highlight.
      std::string shown;
      std::vector<bool> hot;
      for (std::size_t k = 0; k < line.size(); ++k) {
        if (line[k] != kHelpHotKeyMarker) {
          shown += line[k];
          hot.push_back(false);
          continue;
        }
        ASSERT_LT(k + 1, line.size());
        unsigned char next = static_cast<unsigned char>(line[k + 1]);
        EXPECT_TRUE(next > ' ' && next < 0x7f) << "marker before byte " << int(next);
        shown += line[++k];
        hot.push_back(true);
      }
      // A function-key name such as F2 or F10 is highlighted as a whole.
      for (std::size_t k = 0; k + 1 < shown.size(); ++k) {
        if (shown[k] != 'F' || !std::isdigit(static_cast<unsigned char>(shown[k + 1]))) continue;
        if (k > 0 && std::isalnum(static_cast<unsigned char>(shown[k - 1]))) continue;
        for (std::size_t j = k; j < shown.size() && (j == k || std::isdigit(shown[j])); ++j) {
          EXPECT_TRUE(hot[j]) << "key name at " << k;
        }
      }
    }
  }
}

// A quoted line as it is written here: "^" stands for the hot-key marker.
std::string marked(const char* text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), '^', kHelpHotKeyMarker);
  return out;
}

TEST(HelpTexts, QuotedLinesStandAsWritten) {
  struct Case {
    int topic;
    int index;
    const char* text;
  };
  const Case cases[] = {
      {1, 5, "Press the ^F^2 key when all settings are to your liking."},
      {2, 4, "Press the ^F^2 key when all settings are to your liking."},
      {3, 0, "If you decide that you don't want to print any "},
      {3, 1, "files at this time, you can press the ^F^3 key to "},
      {3, 2, "Quit TILO without printing."},
      {6, 0, "Press ^F^6 to bring up the Input submenu.  Items on this "},
      {6, 1, "submenu describe your input file, whether it has formfeeds, "},
      {6, 2, "how to handle tab characters, etc. "},
      {10, 0, "Press ^F^1^0 to name the files you want printed.  You can "},
      {10, 1, "name these files on the tilo command line, or you "},
      {10, 2, "can name them after you start by pressing ^F^1^0. "},
      {602, 2, "which shows up as a female character.)"},
      {701, 0, "TILO draws lines around each page image box when you"},
      {701, 1, "choose the Grid option.  You can avoid these lines by "},
      {701, 2, "choosing the NoGrid option. "},
      {707, 6, "  Left Justified Text  || Right Justified Text (center omitted)"},
      {807, 3, "        tilo *.let *.doc"},
      {808, 5, "        tilo -O $1"},
      {808, 6, "        echo Flip pages as necessary"},
      {808, 7, "        tilo -E $1"},
      {1202, 0, "The key you pressed doesn't"},
      {1202, 1, "have a meaning to TILO."},
      {1206, 0, "The value for tabs must be in the"},
      {1206, 1, "range of 1 to 9.  You cannot exceed"},
      {1206, 2, "this range."},
      {1207, 0, "The margin value must be in"},
      {1207, 1, "the range of 100 to 500."},
  };
  for (const Case& c : cases) {
    const HelpTopic* t = findHelpTopic(c.topic);
    ASSERT_NE(t, nullptr) << c.topic;
    std::vector<std::string> lines = linesOf(*t);
    ASSERT_LT(c.index, static_cast<int>(lines.size())) << c.topic;
    EXPECT_EQ(lines[c.index], marked(c.text)) << c.topic << " line " << c.index;
  }
}

// Texts that teach values the user types or reads: the header variables with their sample
// values, and the paper sizes, one per line after their numbers.
TEST(HelpTexts, ExamplesGiveTheirValues) {
  struct Case {
    int topic;
    const char* first;   // a line holding this...
    const char* second;  // ...holds this too, further on
  };
  const Case cases[] = {
      {707, "%ds", "Thursday"},
      {707, "%d3", "Thu"},
      {707, "%da", "15"},
      {707, "%yr", "94"},
      {707, "%ms", "March"},
      {707, "%m3", "Mar"},
      {707, "%mo", "03"},
      {707, "%y4", "1994"},
      {707, "%hr", "14"},
      {707, "%h2", "2"},
      {707, "%ap", "P or A"},
      {707, "%mn", "59"},
      {707, "%sc", "59"},
      {707, "%pn", "the page number"},
      {707, "%fnm", "is the file name"},
      {707, "%fsz", "the file size"},
      {707, "%pt", "the number of pages"},
      {707, "%us", "your login name"},
      {707, "%hn", "the computer's name"},
      {707, "%fpa", "its path as it was found"},
      {904, "1  Letter", "(8.5 by 11 inches)"},
      {904, "2  Executive", "(7.25 by 10.5 inches)"},
      {904, "3  Legal", "(8.5 by 14 inches)"},
      {904, "4  A4", "(210 by 297 mm)"},
  };
  for (const Case& c : cases) {
    bool found = false;
    for (const std::string& line : linesOf(*findHelpTopic(c.topic))) {
      std::size_t at = line.find(c.first);
      if (at == std::string::npos) continue;
      // The value directly follows its variable (after blanks), as a table row shows it.
      std::size_t value = line.find_first_not_of(' ', at + std::strlen(c.first));
      found =
          value != std::string::npos && line.compare(value, std::strlen(c.second), c.second) == 0;
      if (found) break;
    }
    EXPECT_TRUE(found) << c.topic << ": " << c.first << " " << c.second;
  }
}

TEST(HelpTexts, ColumnsRowsTopicLeavesRoomForThePicture) {
  for (int i = 0; i < helpTopicCount; ++i) {
    EXPECT_EQ(helpTopics[i].layoutPreview, helpTopics[i].topic == 702) << helpTopics[i].topic;
  }
  std::vector<std::string> lines = linesOf(*findHelpTopic(702));
  ASSERT_EQ(lines.size(), 23u);
  const std::string lead = "Your current settings look like:";
  ASSERT_GE(lines[4].size(), lead.size());
  EXPECT_EQ(lines[4].substr(lines[4].size() - lead.size()), lead);
  for (std::size_t k = 5; k < lines.size(); ++k) EXPECT_EQ(lines[k], " ") << k;
  // The window's text cells must cover the setting lines at column 15 and the widest picture,
  // which ends in column 50.
  std::size_t width = 0;
  for (const std::string& line : lines) width = std::max(width, line.size());
  int firstColumn = (80 - static_cast<int>(width)) / 2;
  EXPECT_LE(firstColumn, 15);
  EXPECT_GT(firstColumn + static_cast<int>(width), 50);
}

}  // namespace
