// Text beyond code page 437 through whole jobs: what the printer is told to print, read back as
// Unicode through the page fonts' names (tests/pcl_reader), and how lines measure it.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "tests/pcl_reader.h"
#include "tests/test_support.h"

namespace {

using Lines = std::vector<std::string>;

// The text of a run as the printer prints it, in UTF-8.
std::string unicodeText(const PclJob& job, const PclText& t) {
  const int page = unicodePageOf(job, t);
  std::string out;
  for (char c : t.text) {
    const auto b = static_cast<unsigned char>(c);
    if (page >= 0) {
      appendUnicode(out, static_cast<char32_t>(page) << 8 | b);
    } else if (b >= 0x20 && b < 0x80) {
      out += c;
    } else {
      appendUnicode(out, cp437ToUnicode[b]);
    }
  }
  return out;
}

// The body lines of a one-box job without headers, top to bottom, in UTF-8: the runs of one
// baseline joined in the order they were sent.
Lines bodyLines(const std::string& text, std::vector<std::string> options = {},
                PclJob* jobOut = nullptr) {
  options.insert(options.begin(), {"-C1", "-R1"});
  JobResult r = printJob({{"a.txt", text}}, options);
  EXPECT_EQ(r.code, 0);
  const PclJob job = readPcl(r.bytes);
  std::map<int, std::string> byY;
  for (const PclSheet& sheet : job.sheets) {
    for (const PclText& t : sheet.texts) byY[t.y] += unicodeText(job, t);
    break;
  }
  Lines lines;
  for (auto& [y, line] : byY) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  if (jobOut) *jobOut = job;
  return lines;
}

// The page fonts a job downloaded: their IDs by name.
std::map<std::string, std::vector<int>> pageFonts(const PclJob& job) {
  std::map<std::string, std::vector<int>> fonts;
  for (std::size_t i = 0; i < job.fontIds.size() && i < job.descriptors.size(); ++i) {
    const std::string name = job.descriptors[i].substr(48, 16);
    if (name.find(" U+") != std::string::npos) fonts[name].push_back(job.fontIds[i]);
  }
  return fonts;
}

TEST(UnicodeText, EveryCharacterPrintsAsItselfAfterNfc) {
  struct Case {
    const char* what;
    std::string text;
    std::string printed;
  };
  const Case cases[] = {
      {"Greek and Cyrillic", "Ελληνικά Русский\n", "Ελληνικά Русский"},
      {"punctuation, currency, symbols", "— – “x” ‘y’ … € © ™ × ¾ ³ Ø Ł ≠ ✓ ★ •\n",
       "— – “x” ‘y’ … € © ™ × ¾ ³ Ø Ł ≠ ✓ ★ •"},
      {"a letter and its mark become the precomposed letter", "e\xcc\x81t\xc3\xa9 o\xcc\x88\n",
       "été ö"},
      {"marks without a precomposed form stay after their letter, in order",
       "x\xcc\x87\xcc\xa3 q\xcc\x83\n", "\u1e8b\u0323 q\u0303"},
      {"zero-width characters print nothing",
       "\xef\xbb\xbf"
       "a\u200bb\u2060c\u200dd\ufe0fe\u200ef\n",
       "abcdef"},
      {"a soft hyphen not at a break prints nothing", "co\u00adop\n", "coop"},
      {"East Asian text and an emoji", "中文 한국어 😀\n", "中文 한국어 😀"},
      {"a no-break space", "a\u00a0b\n", "a\u00a0b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bodyLines(c.text), Lines{c.printed}) << c.what;
  }
}

// A job within code page 437 downloads no page font; the others download each page font once,
// each character once, under the IDs after those of the job's own fonts, permanent with -P.
TEST(UnicodeText, PageFontsAreDownloadedOnceUnderTheirOwnIds) {
  PclJob job;
  bodyLines("caf\xc3\xa9 \xe2\x94\x80\n", {}, &job);
  EXPECT_TRUE(pageFonts(job).empty());

  std::string text;
  for (int i = 0; i < 150; ++i) text += "αβγ Жж α\n";  // two sheets
  bodyLines(text, {"-I100", "-P"}, &job);
  ASSERT_GE(job.sheets.size(), 2u);
  const auto fonts = pageFonts(job);
  ASSERT_EQ(fonts.size(), 2u);
  EXPECT_EQ(fonts.at("TILO  U+03xx    "), std::vector<int>{104});
  EXPECT_EQ(fonts.at("TILO  U+04xx    "), std::vector<int>{105});
  std::set<std::pair<int, int>> seen;
  int pageFontCharacters = 0;
  for (const PclCharacter& c : job.characters) {
    if (c.fontId < 104) continue;
    ++pageFontCharacters;
    EXPECT_TRUE(seen.insert({c.fontId, c.code}).second) << c.fontId << " " << c.code;
  }
  EXPECT_EQ(pageFontCharacters, 4);  // α is code page 437's
  EXPECT_NE(job.commands.find("~*c104d5F"), std::string::npos);
  EXPECT_NE(job.commands.find("~*c105d5F"), std::string::npos);
  // A font that a skipped sheet needed first still reaches the printer for the later sheets.
  const Lines even = bodyLines(text, {"-E"}, &job);
  ASSERT_FALSE(even.empty());
  EXPECT_EQ(even.front(), "αβγ Жж α");
  EXPECT_EQ(pageFonts(job).size(), 2u);
}

// Wrapping measures by cells: a paragraph of Cyrillic breaks where the same paragraph in Latin
// letters does, a wide character takes two cells, and tabs count cells.
TEST(UnicodeText, LinesCountCells) {
  const std::string latin = "abcdefghijklmnopqrstuvwxyz";
  const char* const cyrillic[] = {"а", "б", "в", "г", "д", "е", "ж", "з", "и", "й", "к", "л", "м",
                                  "н", "о", "п", "Р", "с", "т", "у", "ф", "х", "ц", "ч", "ш", "щ"};
  std::string a, c;
  for (int w = 0; w < 60; ++w) {
    const int length = 1 + (w * 7) % 11;
    for (int k = 0; k < length; ++k) {
      a += latin[(w + k) % 26];
      c += cyrillic[(w + k) % 26];
    }
    a += ' ';
    c += ' ';
  }
  const auto transliterated = [&](std::string s) {
    for (int k = 0; k < 26; ++k) {
      for (std::size_t at; (at = s.find(cyrillic[k])) != std::string::npos;) {
        s.replace(at, std::string(cyrillic[k]).size(), 1, latin[k]);
      }
    }
    return s;
  };
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"-W", "-C3"}, {"-W", "-J", "-C2"}}) {
    const Lines latinLines = bodyLines(a + "\n", options);
    Lines cyrillicLines = bodyLines(c + "\n", options);
    for (std::string& line : cyrillicLines) line = transliterated(line);
    EXPECT_GT(latinLines.size(), 3u);
    EXPECT_EQ(cyrillicLines, latinLines) << options[1];
  }

  // Two cells: a wide character and a tab after it stand as two letters do.
  PclJob wide, narrow;
  bodyLines("中\tx 中中y\n", {}, &wide);
  bodyLines("ab\tx abcdy\n", {}, &narrow);
  const auto xOfLast = [](const PclJob& job) { return job.sheets[0].texts.back().x; };
  EXPECT_EQ(xOfLast(wide), xOfLast(narrow));
  // Truncation counts cells too: the line ends where forty letters would end it.
  std::string wideLine, narrowLine;
  for (int i = 0; i < 200; ++i) wideLine += "中", narrowLine += "ab";
  EXPECT_EQ(bodyLines(wideLine + "\n", {"-C3"}).size(),
            bodyLines(narrowLine + "\n", {"-C3"}).size());
}

// A soft hyphen is a place where a wrapped line may break, and prints "-" there; a zero-width
// space breaks without a hyphen; a no-break space never breaks.
TEST(UnicodeText, SoftHyphensAndZeroWidthSpacesBreakNoBreakSpacesDoNot) {
  std::string text;
  std::string expected;
  for (int i = 0; i < 40; ++i) {
    const std::string shift(1 + i % 5, 'x');  // so that the breaks fall everywhere
    text += shift + " extra\u00adordi\u00adnary in\u200bter\u200bnational ";
    expected += shift + "extraordinaryinternational";
  }
  const Lines lines = bodyLines(text + "\n", {"-W", "-C5"});
  ASSERT_GT(lines.size(), 10u);
  const auto endsWith = [](const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
  };
  std::string letters;  // all that printed, without blanks and hyphens
  int hyphens = 0, zeroWidth = 0;
  for (const std::string& line : lines) {
    if (endsWith(line, "-")) {
      ++hyphens;
      EXPECT_TRUE(endsWith(line, "extra-") || endsWith(line, "ordi-")) << line;
    }
    if (endsWith(line, " in") || endsWith(line, "inter") || line == "in") ++zeroWidth;
    for (char ch : line) {
      if (ch != ' ' && ch != '-') letters += ch;
    }
  }
  EXPECT_GT(hyphens, 0);
  EXPECT_GT(zeroWidth, 0);
  EXPECT_EQ(letters, expected);

  std::string nbsp;
  for (int i = 0; i < 60; ++i) nbsp += "ab\u00a0cd ";
  for (const std::string& line : bodyLines(nbsp + "\n", {"-W", "-C5"})) {
    EXPECT_NE(line.substr(line.size() - 2), "ab") << line;
  }
}

}  // namespace

namespace {

// A file name beyond code page 437 prints as itself in the sheet header and in the box header.
TEST(UnicodeText, HeadersShowFileNamesAsWritten) {
  const std::string name = "Résumé — 2026 Ελλάδα.txt";
  JobResult r = printJob({{name, "text\n"}}, {"-C1", "-R1"}, true);
  ASSERT_EQ(r.code, 0);
  const PclJob job = readPcl(r.bytes);
  std::map<int, std::string> byY;
  for (const PclText& t : job.sheets.at(0).texts) byY[t.y] += unicodeText(job, t);
  int shown = 0;
  for (const auto& [y, line] : byY) {
    if (line.find(name) != std::string::npos) ++shown;
  }
  EXPECT_EQ(shown, 2);  // the sheet's header line and the box's
}

}  // namespace

namespace {

int field16(const std::string& d, int at) {
  return static_cast<unsigned char>(d[at]) << 8 | static_cast<unsigned char>(d[at + 1]);
}

// A user font prints what it has; what it lacks comes from page fonts made for its cell: the
// pitch and the height of the user font.
TEST(UnicodeText, AUserFontGetsPageFontsOfItsOwnCell) {
  PclJob job;
  const Lines lines =
      bodyLines("caf\xc3\xa9 Ελλάδα\n", {"-N" TILO_SOURCE_DIR "/tests/data/tilo-small.sfp"}, &job);
  EXPECT_EQ(lines, Lines{"café Ελλάδα"});
  ASSERT_GE(job.descriptors.size(), 2u);
  const std::string& user = job.descriptors.front();
  const std::string& page = job.descriptors.back();
  EXPECT_EQ(page.substr(48, 16), "TILO  U+03xx    ");
  EXPECT_EQ(field16(page, 16), field16(user, 16)) << "pitch";
  EXPECT_EQ(field16(page, 18), 4 * field16(user, 10)) << "height";
}

}  // namespace
