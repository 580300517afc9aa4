#include "layout/headers.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "base/settings_block.h"
#include "pcl/pcl.h"
#include "platform/cp437.h"
#include "platform/unicode_text.h"
#include "tests/pcl_reader.h"
#include "tests/test_support.h"

namespace {

// A run whose 15 header lines are the given texts (padded to 80), prepared at a fixed moment.
struct HeaderRun : TestRun {
  explicit HeaderRun(std::vector<std::string> lines, std::time_t now = 1700000000) {
    for (int i = 0; i < kHeaderLineCount; ++i) {
      std::string text = i < static_cast<int>(lines.size()) ? lines[i] : "";
      copyField80(run->settings.headerLines.line[i].text, text.c_str(), true);
    }
    run->clock.fixed = now;
    prepareHeaders(run->headers, run->settings.headerLines, run->clock.now());
  }
  std::string part(HeaderKind kind, int line, int part) { return partText(*run, kind, line, part); }
};

TEST(Headers, CountsAndParts) {
  HeaderRun h(
      {"a|b|c|d", "", "left only", "", "", "|centre", "", "", "", "", "", "", "", "", "bottom"});
  EXPECT_EQ(h->headers.counts[0], 3);  // the blank line inside the group stays
  EXPECT_EQ(h->headers.counts[1], 1);
  EXPECT_EQ(h->headers.counts[2], 5);
  EXPECT_EQ(h.part(HeaderKind::SheetTop, 0, 0), "a");
  EXPECT_EQ(h.part(HeaderKind::SheetTop, 0, 1), "b");
  EXPECT_EQ(h.part(HeaderKind::SheetTop, 0, 2), "c");  // after a third bar: dropped
  EXPECT_EQ(h.part(HeaderKind::SheetTop, 2, 0), "left only");
  EXPECT_EQ(h.part(HeaderKind::SheetTop, 2, 1), "");
  EXPECT_EQ(h.part(HeaderKind::BoxTop, 5, 0), "");
  EXPECT_EQ(h.part(HeaderKind::BoxTop, 5, 1), "centre");
  HeaderRun none({});
  EXPECT_EQ(none->headers.counts[0] + none->headers.counts[1] + none->headers.counts[2], 0);
}

TEST(Headers, PrintTimeVariables) {
  struct Case {
    std::time_t when;
    const char* text;
    const char* expected;
  };
  // 1700000000 is Tuesday 14 November 2023, 22:13:20 UTC.
  const Case cases[] = {
      {1700000000, "%ds %d3 %da %ms %m3 %mo %yr %y4", "Tuesday Tue 14 November Nov 11 23 2023"},
      {1700000000, "%hr %h2 %ap %mn %sc", "22 10 P 13 20"},
      {1700000000, "%DS %Ms %AP", "Tuesday November P"},
      {1699965000, "%h2:%mn%ap", "12:30A"},  // 12:30: the hour stays, and it counts as A
      {1699967100, "%h2:%mn%ap", "01:05P"},  // 13:05
      {1699920600, "%h2:%mn%ap", "00:10A"},  // 00:10
      {1700000000, "100% %xy %", "100% %xy %"},
      {1700000000, "%pn %fnm %fds", "%pn %fnm %fds"},  // left for printing time
  };
  for (const Case& c : cases) {
    HeaderRun h({c.text}, c.when);
    EXPECT_EQ(std::string(h->settings.headerLines.line[0].parts[0]), c.expected) << c.text;
  }
  // A result of 128 characters or more keeps the part as written.
  std::string many;
  for (int i = 0; i < 8; ++i) many += "%ms%ms%ms ";
  HeaderRun h({many});
  EXPECT_EQ(std::string(h->settings.headerLines.line[0].parts[0]), many.substr(0, 79));
}

TEST(Headers, PrintingTimeVariables) {
  HeaderRun h({"Sheet %PN", "", "", "", "", "Page %pn|%pn%fnm|%fsz %fyr %fy4 %fd3 %fsc %fxx %f"});
  Stamp file = stampOf(1704164645);  // Tuesday 2 January 2024, 03:04:05
  file.name = "Notes.TXT";
  file.size = 1234;
  h->headers.fileStamp = file;
  h->seq.boxNumber = 1;
  h->seq.sideNumber = 12;
  EXPECT_EQ(h.part(HeaderKind::BoxTop, 5, 0), "Page   1");
  EXPECT_EQ(h.part(HeaderKind::BoxTop, 5, 1), "  1Notes.TXT");
  EXPECT_EQ(h.part(HeaderKind::BoxTop, 5, 2), "1234 24 2024 Tue 05 %fxx %f");
  EXPECT_EQ(h.part(HeaderKind::SheetTop, 0, 0), "Sheet  12");
}

// The delivered block, no options: three top lines in a grey band in the printer's face, the
// in-box line above a rule, text from 70 dots below the box top every 22 dots.
TEST(Headers, TheTypicalJob) {
  std::string text;
  for (int i = 1; i <= 300; ++i) text += "line " + std::to_string(i) + "\n";
  JobResult r = printJob({{"a.txt", text}}, {"-C2"}, true);
  ASSERT_EQ(r.code, 0);
  PclJob job = readPcl(r.bytes);
  ASSERT_EQ(job.sheets.size(), 2u);
  const PclSheet& s = job.sheets[0];
  std::string commands = s.commands;
  std::string header = "~&l0O~(10U~(s0p10h12v0s0b3T~*p50x100Y~*c2350a150B~*c5g2P";
  EXPECT_NE(commands.find(header), std::string::npos);
  EXPECT_NE(commands.find("~&l0O~(10U~(s0p21.43h5.76v0s0b3T"), std::string::npos);
  std::string texts = describeTexts(s);
  EXPECT_NE(texts.find("60,140:Printed by:\n"), std::string::npos) << texts.substr(0, 400);
  EXPECT_NE(texts.find("1010,140:File: a.txt\n"), std::string::npos);
  EXPECT_NE(texts.find(std::to_string(2350 - 30 * 17) + ",190:November 14, 2023\n"),
            std::string::npos);
  EXPECT_NE(texts.find(std::to_string(2350 - 30 * 15) + ",240:Tuesday 10:13PM\n"),
            std::string::npos);
  // The first box: 200 dots of band and gap above it; its in-box line, rule and band.
  EXPECT_NE(texts.find("65,335:File: a.txt\n"), std::string::npos);
  EXPECT_NE(texts.find(std::to_string(65 + 1120 - 14 * 9) + ",335:Page:   1\n"), std::string::npos);
  EXPECT_NE(commands.find("~*p50x349Y~*c1150A~*c3B~*c0P~*p50x302Y~*c1150a47B~*c5g2P"),
            std::string::npos);
  EXPECT_NE(texts.find("65,370:line 1\n"), std::string::npos);
  EXPECT_NE(texts.find("65,392:line 2\n"), std::string::npos);
  // The fifth box begins sheet 2, with the top header again.
  EXPECT_NE(job.sheets[1].commands.find(header), std::string::npos);
  EXPECT_EQ(describeTexts(job.sheets[1]).find("60,140:Printed by:\n"), 0u);
}

TEST(Headers, SheetBandsFollowTheMargins) {
  auto topAndBottom = [](char* block) {
    std::memset(block + blockField(BlockFieldId::HeaderLines).offset, ' ', 15 * 80);
    std::memcpy(block + blockField(BlockFieldId::HeaderLines).offset, "left|centre|right", 17);
    std::memcpy(block + blockField(BlockFieldId::HeaderLines).offset + 10 * 80, "bottom %pn", 10);
  };
  JobResult r = printJob({{"a.txt", "x\n"}}, {"-ML300", "-MB200"}, true, topAndBottom);
  PclJob job = readPcl(r.bytes);
  std::string texts = describeTexts(job.sheets[0]);
  // Band from x 250, 2150 wide; the right part ends 50 dots before its right edge.
  EXPECT_NE(job.sheets[0].commands.find("~*p250x100Y~*c2150a50B"), std::string::npos);
  EXPECT_NE(texts.find("260,140:left\n"), std::string::npos) << texts;
  EXPECT_NE(texts.find(std::to_string(250 + 2150 - 50 - 150) + ",140:right\n"), std::string::npos);
  EXPECT_NE(texts.find(std::to_string(250 - 50 + (2150 - 180) / 2) + ",140:centre\n"),
            std::string::npos);
  // The bottom band ends at the bottom margin: 3050 to 3100 on Letter.
  EXPECT_NE(job.sheets[0].commands.find("~*p250x3050Y~*c2150a50B"), std::string::npos);
  EXPECT_NE(texts.find("260,3085:bottom   1\n"), std::string::npos);
}

// The bottom header of a sheet that ends speaks of that sheet's last box, not of the next file.
TEST(Headers, BottomHeaderOfTheSheetThatEnds) {
  auto bottomName = [](char* block) {
    std::memset(block + blockField(BlockFieldId::HeaderLines).offset, ' ', 15 * 80);
    std::memcpy(block + blockField(BlockFieldId::HeaderLines).offset + 10 * 80, "end of %fnm", 11);
  };
  JobResult r = printJob({{"a.txt", "x\n"}, {"b.txt", "y\n"}}, {"-B"}, true, bottomName);
  PclJob job = readPcl(r.bytes);
  ASSERT_EQ(job.sheets.size(), 2u);
  EXPECT_NE(describeTexts(job.sheets[0]).find(":end of a.txt\n"), std::string::npos);
  EXPECT_NE(describeTexts(job.sheets[1]).find(":end of b.txt\n"), std::string::npos);
  // A job that prints no line prints no sheet, bottom header or not.
  r = printJob({{"empty.txt", ""}}, {}, true, bottomName);
  EXPECT_TRUE(readPcl(r.bytes).sheets.empty());
}

// Parts are made once per file where they can be: each box and sheet still speaks of its own
// file and page, and a bottom line of the file that ended.
TEST(Headers, EveryBoxAndSheetShowsItsOwnFileAndPage) {
  auto lines = [](char* block) {
    const int at = blockField(BlockFieldId::HeaderLines).offset;
    std::memset(block + at, ' ', 15 * 80);
    std::memcpy(block + at, "%fnm|sheet %PN|%fsz", 19);
    std::memcpy(block + at + 5 * 80, "File: %fnm|%fsz bytes|Page: %pn", 31);
    std::memcpy(block + at + 10 * 80, "end of %fnm", 11);
  };
  std::string a, b;
  for (int i = 0; i < 70; ++i) a += "a line\n";  // three boxes of 30 lines
  for (int i = 0; i < 40; ++i) b += "bb\n";      // two
  JobResult r =
      printJob({{"a.txt", a}, {"b-longer-name.txt", b}}, {"-C2", "-R1", "-L30"}, true, lines);
  ASSERT_EQ(r.code, 0);
  const PclJob job = readPcl(r.bytes);
  ASSERT_EQ(job.sheets.size(), 3u);
  struct Sheet {
    std::string top, bottom;
    std::vector<std::string> boxes;  // the in-box lines, left and right
  };
  const Sheet expected[] = {
      {"a.txt sheet   1 490",
       "end of a.txt",
       {"File: a.txt 490 bytes Page:   1", "File: a.txt 490 bytes Page:   2"}},
      {"a.txt sheet   2 490",
       "end of b-longer-name.txt",
       {"File: a.txt 490 bytes Page:   3", "File: b-longer-name.txt 120 bytes Page:   1"}},
      {"b-longer-name.txt sheet   3 120",
       "end of b-longer-name.txt",
       {"File: b-longer-name.txt 120 bytes Page:   2"}},
  };
  auto joined = [](const PclSheet& sheet, int y, int fromX, int toX) {
    std::vector<const PclText*> texts;
    for (const PclText& t : sheet.texts) {
      if (t.y == y && t.x >= fromX && t.x < toX && !t.text.empty()) texts.push_back(&t);
    }
    std::sort(texts.begin(), texts.end(), [](auto p, auto q) { return p->x < q->x; });
    std::string line;
    for (const PclText* t : texts) line += (line.empty() ? "" : " ") + t->text;
    return line;
  };
  for (std::size_t i = 0; i < 3; ++i) {
    const PclSheet& sheet = job.sheets[i];
    EXPECT_EQ(joined(sheet, 140, 0, 2400), expected[i].top) << i;
    EXPECT_EQ(joined(sheet, 3185, 0, 2400), expected[i].bottom) << i;
    for (std::size_t k = 0; k < 2; ++k) {
      const std::string box = joined(sheet, 215, 50 + 1175 * k, 1225 + 1175 * k);
      EXPECT_EQ(box, k < expected[i].boxes.size() ? expected[i].boxes[k] : "") << i << " " << k;
    }
  }
}

// The texts printed on the baseline y of a sheet, as "x:text", left to right.
std::vector<std::string> lineAt(const PclSheet& sheet, int y) {
  std::vector<const PclText*> texts;
  for (const PclText& t : sheet.texts) {
    if (t.y == y) texts.push_back(&t);
  }
  std::sort(texts.begin(), texts.end(), [](auto a, auto b) { return a->x < b->x; });
  std::vector<std::string> printed;
  for (const PclText* t : texts) printed.push_back(std::to_string(t->x) + ":" + t->text);
  return printed;
}

// Where parts of a line would reach one another, the left part stays whole, the right part gives
// way to it and the centre to both, cut at a character with a blank's width left between them;
// the characters that stay print where they would have printed.
TEST(Headers, PartsNeverPrintOverOneAnother) {
  struct Case {
    int line;             // 0: the first sheet line (y 140), 5: the in-box line (y 135)
    const char* options;  // "-C5": text area 59-479, 14 dots a character
    std::string text;     // the header line
    std::vector<std::string> printed;  // "x:text", left to right
  };
  const std::string L36(36, 'L'), L40(40, 'L'), R38(38, 'R'), C70(70, 'C');
  const Case cases[] = {
      // Sheet lines, 30 dots a character, the band from 50 to 2400.
      {0, "-C2", L36 + "|centre-part|right", {"60:" + L36, "1190:-part", "2200:right"}},
      {0, "-C2", L40 + "||" + R38, {"60:" + L40, "1300:" + std::string(35, 'R')}},
      {0, "-C2", "|" + C70 + "|right", {"125:" + std::string(68, 'C'), "2200:right"}},
      {0, "-C2", "left|centre|right", {"60:left", "1085:centre", "2200:right"}},
      // In-box lines in five columns.
      {5,
       "-C5",
       "File: %fnm|Dated: 11/14/23|Page: %pn",
       {"59:File: a.txt", "234:: 11/14", "353:Page:   1"}},
      {5, "-C5", "File: %fnm|Dated: 11/14/23", {"59:File: a.txt", "234:: 11/14/23"}},
      {5, "-C5", std::string(30, 'x') + "|centre|Page: %pn", {"59:" + std::string(30, 'x')}},
      {5, "-C5", "a|b|c", {"59:a", "262:b", "465:c"}},
      // No part reaches out of its box or band: a left part is cut at the end of the line, a
      // right or centre part at its start.
      {5, "-C5", std::string(40, 'x'), {"59:" + std::string(30, 'x')}},
      {5, "-C5", "||" + std::string(40, 'R'), {"59:" + std::string(30, 'R')}},
      {5, "-C5", "|" + std::string(40, 'C'), {"59:" + std::string(30, 'C')}},
      {0, "-C2", std::string(90, 'L'), {"60:" + std::string(76, 'L')}},
      // An escape prints as its glyph, sent as a printer command, and is dropped whole, never
      // cut into printed characters.
      {5,
       "-C5",
       std::string(25, 'x') + "||\x1b(s3BPage: %pn",
       {"59:" + std::string(25, 'x'), "423:   1"}},
  };
  for (const Case& c : cases) {
    auto oneLine = [&](char* block) {
      std::memset(block + blockField(BlockFieldId::HeaderLines).offset, ' ', 15 * 80);
      std::memcpy(block + blockField(BlockFieldId::HeaderLines).offset + c.line * 80, c.text.data(),
                  c.text.size());
    };
    JobResult r = printJob({{"a.txt", "x\n"}}, {c.options}, true, oneLine);
    ASSERT_EQ(r.code, 0);
    PclJob job = readPcl(r.bytes);
    ASSERT_FALSE(job.sheets.empty());
    const int y = c.line == 0 ? 140 : 135;
    EXPECT_EQ(lineAt(job.sheets[0], y), c.printed) << c.text;
  }
}

// The delivered in-box line in every column count, with a short and a long file name: the name
// stays whole where the box has room for it, and is cut at the end of the line where not.
TEST(Headers, DeliveredInBoxLineFitsNarrowBoxes) {
  for (const char* name : {"a.txt", "a-rather-long-file-name.txt", ""}) {
    for (const char* columns : {"-C1", "-C2", "-C3", "-C4", "-C5"}) {
      const std::string file = *name ? name : std::string(240, 'n') + ".txt";
      JobResult r = printJob({{file, "x\n"}}, {columns}, true);
      ASSERT_EQ(r.code, 0);
      const PclJob job = readPcl(r.bytes);
      const PclSheet& sheet = job.sheets.at(0);
      std::vector<std::string> parts = lineAt(sheet, 335);
      ASSERT_FALSE(parts.empty());
      const std::string left = parts[0].substr(parts[0].find(':') + 1);
      if (*name && columns != std::string("-C5")) {
        EXPECT_EQ(left, "File: " + file);
      } else {
        EXPECT_TRUE(("File: " + file).starts_with(left)) << left;
      }
      // Every part ends inside the box's outline, the rule left of the next box.
      int boxRight = 1 << 30;
      for (const PclRect& rect : sheet.rects) {
        if (rect.shaded && rect.y <= 335 && 335 < rect.y + rect.height && rect.x <= 59) {
          boxRight = rect.x + rect.width;
        }
      }
      for (const std::string& part : parts) {
        const int end = std::stoi(part) + 14 * static_cast<int>(part.size() - part.find(':') - 1);
        EXPECT_LE(end, boxRight) << columns << " " << part;
      }
      for (std::size_t k = 1; k < parts.size(); ++k) {
        const int end = std::stoi(parts[k - 1]) +
                        14 * static_cast<int>(parts[k - 1].size() - parts[k - 1].find(':') - 1);
        EXPECT_GE(std::stoi(parts[k]), end + 14) << name << " " << columns << " " << parts[k];
      }
    }
  }
}

// A file name comes from outside: its control bytes print as their glyphs (the printer gets them
// as transparent data) and show as glyphs on the screen; a line feed in it is a "?".
TEST(Headers, FileNamesPrintAndShowAsGlyphs) {
  struct Case {
    std::string name;
    std::string printed;  // as the PCL reader resolves it
    std::string glyph;    // bytes that must reach the printer
    std::string shown;    // on the status row
  };
  const Case cases[] = {
      {"a\x1b"
       "Eb",
       "a\x1b"
       "Eb",
       esc("~&p1X~E"), "a←Eb"},
      {"a\bb", "a\bb", esc("~&p1X\b"), "a◘b"},
      {"a\rb", "a\rb", esc("~&p1X\r"), "a♪b"},
      {"a♪b", "a\rb", esc("~&p1X\r"), "a♪b"},
      {"a\nb", "a?b", "a?b", "a?b"},
  };
  for (const Case& c : cases) {
    JobResult r = printJob({{c.name, "x\n"}}, {}, true);
    ASSERT_EQ(r.code, 0) << c.shown;
    PclJob job = readPcl(r.bytes);
    EXPECT_NE(describeTexts(job.sheets.at(0)).find("65,335:File: " + c.printed + "\n"),
              std::string::npos)
        << c.shown;
    EXPECT_NE(r.bytes.find(c.glyph), std::string::npos) << c.shown;
    EXPECT_EQ(job.commands.find("~E", 2), job.commands.size() - 2) << "one reset at each end";
    // The status row gets the name as the headers hold it, to show as the same glyphs.
    const auto box = std::find_if(r.events.begin(), r.events.end(),
                                  [](const std::string& e) { return e.starts_with("box 1 of "); });
    ASSERT_NE(box, r.events.end()) << c.shown;
    EXPECT_EQ(cp437Cells(box->substr(9)), toCp437(c.shown)) << c.shown;
  }
}

// A header line's own control bytes (typed into it by an older editor, or stored in a settings
// block) print as their glyphs: the escape of "Printed by" never eats its "P", and a tab, a form
// feed or a Ctrl-A never moves the text or starts a sheet.
TEST(Headers, ControlBytesOfALinePrintAsGlyphs) {
  struct Case {
    int line;
    std::string text;
    std::string printed;  // as the PCL reader resolves it
    std::string glyphs;   // bytes that must reach the printer
  };
  const Case cases[] = {
      {0, "\x1brinted by: %fnm", "\x1brinted by: a.txt", esc("~&p1X~rinted by: a.txt")},
      {0, "a\tb\fc\x01d", "a\tb\fc\x01d", esc("a~&p1X\tb~&p1X\fc\x01d")},
      {5, "x\fy|\x0e|%pn\r", "x\fy", esc("x~&p1X\fy")},
      {10, "\x1b\x1b&l1O", "\x1b\x1b&l1O", esc("~&p1X~~&p1X~&l1O")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    auto oneLine = [&](char* block) {
      std::memset(block + blockField(BlockFieldId::HeaderLines).offset, ' ', 15 * 80);
      std::memcpy(block + blockField(BlockFieldId::HeaderLines).offset + c.line * 80, c.text.data(),
                  c.text.size());
    };
    JobResult r = printJob({{"a.txt", "x\n"}}, {}, true, oneLine);
    ASSERT_EQ(r.code, 0);
    const PclJob job = readPcl(r.bytes);
    ASSERT_EQ(job.sheets.size(), 1u);
    EXPECT_EQ(job.formFeeds, 0) << "the one sheet ends with the reset";
    EXPECT_NE(describeTexts(job.sheets[0]).find(":" + c.printed + "\n"), std::string::npos)
        << describeTexts(job.sheets[0]);
    EXPECT_NE(r.bytes.find(c.glyphs), std::string::npos);
    EXPECT_EQ(job.commands.find("~E", 2), job.commands.size() - 2) << "one reset at each end";
    EXPECT_EQ(job.commands.find("&l1O"), std::string::npos) << "no command of the line is obeyed";
  }
}

TEST(Headers, LandscapeInBoxSteps) {
  JobResult r = printJob({{"a.txt", "x\n"}}, {"-C1", "-R1"}, true, [](char* block) {
    storeField(block, BlockFieldId::PaperSize, "5");  // Letter landscape, from a stored block
  });
  PclJob job = readPcl(r.bytes);
  std::string texts = describeTexts(job.sheets[0]);
  // Box at y 150 + 40 + 100; in-box baseline 18 + 16, rule 13 lower, text 19 below it.
  EXPECT_NE(texts.find(",324:File: a.txt\n"), std::string::npos) << texts;
  EXPECT_NE(texts.find(",356:x\n"), std::string::npos);
  EXPECT_EQ(job.setup, "~E~&l1O~&l2A~&l0E~&l66F~&l0L");
}

}  // namespace

namespace {

// A control glyph of a file name is one character wide in a sheet line too: the centre and right
// parts that hold it stand where the same name with a letter in its place stands.
TEST(Headers, AGlyphOfANameTakesOneCharacterInSheetLines) {
  auto placed = [](const std::string& name) {
    auto line = [](char* block) {
      std::memset(block + blockField(BlockFieldId::HeaderLines).offset, ' ', 15 * 80);
      std::memcpy(block + blockField(BlockFieldId::HeaderLines).offset, "left|%fnm|%fnm", 14);
    };
    JobResult r = printJob({{name, "x\n"}}, {}, true, line);
    EXPECT_EQ(r.code, 0);
    std::vector<int> xs;
    const PclJob job = readPcl(r.bytes);
    for (const PclText& t : job.sheets.at(0).texts) {
      if (t.y == 140) xs.push_back(t.x);
    }
    return xs;
  };
  EXPECT_EQ(placed("ab\x1b"
                   "cd.txt"),
            placed("abxcd.txt"));
}

}  // namespace

namespace {

// The variables of listings: totals of pages, the file's path, the user and the host. They come
// from outside, so their control bytes print as glyphs, as a file name's do.
TEST(Headers, ListingVariables) {
  HeaderRun h({"%pn/%pt %PT%", "", "", "", "", "%pt|%fpa|%us@%HN %u %hx %fpx"});
  Stamp file;
  file.name = "a.txt";
  file.path =
      "src/\x1b"
      "b/a.txt";
  h->headers.fileStamp = file;
  h->headers.userName = "jo";
  h->headers.hostName = "box\x07";
  h->seq.sideNumber = 2;
  struct Case {
    int boxes, sheets;
    const char* sheetLine;
    const char* boxLine;
  };
  const Case cases[] = {{3, 12, "  2/12 12%", "3"}, {-1, -1, "  2/? ?%", "?"}};
  for (const Case& c : cases) {
    h->headers.fileBoxes = c.boxes;
    h->headers.totals.sheets = c.sheets;
    EXPECT_EQ(h.part(HeaderKind::SheetTop, 0, 0), c.sheetLine);
    EXPECT_EQ(h.part(HeaderKind::BoxTop, 5, 0), c.boxLine);
  }
  EXPECT_EQ(h.part(HeaderKind::BoxTop, 5, 1), "src/" + esc("~&p1X~") + "b/a.txt");
  EXPECT_EQ(h.part(HeaderKind::BoxTop, 5, 2), "jo@box" + esc("~&p1X") + "\x07 %u %hx %fpx");
}

// The path as the search found it, directory and all; the names of the user and the host as the
// system gives them, looked up only for a job whose headers show them.
TEST(Headers, PathUserAndHostInAJob) {
  TempDir dir;
  dir.write("b.txt", "x\n");
  auto lines = [](char* block) {
    std::memset(block + blockField(BlockFieldId::HeaderLines).offset, ' ', 15 * 80);
    std::memcpy(block + blockField(BlockFieldId::HeaderLines).offset + 5 * 80, "%fpa|%us|%hn", 12);
  };
  JobResult r = printJob({}, {dir.path + "/*.txt", "-C1"}, true, lines);
  ASSERT_EQ(r.code, 0);
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  const passwd* pw = getpwuid(geteuid());
  ASSERT_NE(pw, nullptr);
  std::vector<std::string> texts;
  for (const std::string& part : lineAt(readPcl(r.bytes).sheets.at(0), 135)) {
    texts.push_back(part.substr(part.find(':') + 1));
  }
  EXPECT_EQ(texts, (std::vector<std::string>{dir.path + "/b.txt", pw->pw_name, host}));
  EXPECT_EQ(r.run->headers.userName, pw->pw_name);
  r = printJob({{"a.txt", "x\n"}}, {}, true);
  EXPECT_EQ(r.run->headers.userName, "");
  EXPECT_EQ(r.run->headers.hostName, "");
}

}  // namespace
