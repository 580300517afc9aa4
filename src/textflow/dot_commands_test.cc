#include "textflow/dot_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "tests/pcl_reader.h"
#include "tests/test_support.h"

namespace {

auto dotsOn = [](char* block) { storeField(block, BlockFieldId::DotCommands, "D"); };

JobResult dots(const std::string& text, const std::vector<std::string>& options = {},
               std::vector<std::pair<std::string, std::string>> more = {}) {
  more.insert(more.begin(), {"a.txt", text});
  return printJob(more, options, false, dotsOn);
}

std::vector<std::string> lines(const std::string& text) {
  JobResult r = dots(text);
  EXPECT_EQ(r.code, 0) << r.currentArg;
  return firstBoxLines(readPcl(r.bytes));
}

// Runs one dot command on a run with the delivered settings; how it ended (code -1: carried
// out).
Termination commandEnd(TestRun& t, const std::string& line) {
  return terminationOf([&] {
    TextFlow& flow = t.flow();
    runDotCommand(flow, line.c_str());
  });
}

int command(TestRun& t, const std::string& line) {
  return commandEnd(t, line).code;
}

TEST(DotCommands, SwitchesNumbersAndKeywords) {
  struct Case {
    const char* line;
    int code;  // -1: carried out
    bool wrap;
  };
  const Case cases[] = {
      {".WW OFF\n", -1, false},   {".WW off\n", -1, false},     {".WW NO\n", -1, false},
      {".  WW OFF\n", -1, false}, {".ww\n", -1, true},          {".WW yes please\n", -1, true},
      {".WW,OFF\n", 16, false},   {".\n", 16, false},           {".HEADER\n", 16, false},
      {".H\n", -1, false},        {".W whatever\n", -1, false},
  };
  for (const Case& c : cases) {
    TestRun t;
    t->settings.wrap = false;
    const Termination end = commandEnd(t, c.line);
    EXPECT_EQ(end.code, c.code) << c.line;
    if (c.code == -1) {
      EXPECT_EQ(t->settings.wrap, c.wrap) << c.line;
    } else {
      EXPECT_EQ(end.context, c.line);
    }
  }
}

TEST(DotCommands, NumberArguments) {
  struct Case {
    const char* line;
    int code;
    int tab;
  };
  const Case cases[] = {
      {".T 4\n", -1, 4},  {".T 4 more\n", -1, 4},
      {".T\n", 17, 8},    {".T 0\n", 17, 8},
      {".T 10\n", 17, 8}, {".T4\n", 16, 8},
      {".T x\n", 17, 8},  {".t,9\n", 16, 8},
      {".T\t9\n", -1, 9}, {".T 99999999999999999999\n", 17, 8},
  };
  for (const Case& c : cases) {
    TestRun t;
    EXPECT_EQ(command(t, c.line), c.code) << c.line;
    EXPECT_EQ(t->settings.tabSize, c.tab) << c.line;
  }
  TestRun t;
  t->settings.leading = 6;
  EXPECT_EQ(command(t, ".LD \n"), -1);  // the line feed is the token: it reads as 0
  EXPECT_EQ(t->settings.leading, 0);
  EXPECT_EQ(command(t, ".LD\n"), 17);
  // A long line is shown cut to 79 characters under the message.
  std::string longLine = ".XX " + std::string(300, 'y') + "\n";
  const Termination end = commandEnd(t, longLine);
  EXPECT_EQ(end.code, 16);
  EXPECT_EQ(end.context, longLine.substr(0, 79));
}

TEST(DotCommands, SettingsTheyChange) {
  TestRun t;
  Settings& s = t->settings;
  for (const char* line : {".B\n", ".F OFF\n", ".G no\n", ".J\n", ".E\n", ".RO 3\n", ".CO 4\n",
                           ".S 3\n", ".ML 200\n", ".RM 300\n", ".TM 150\n", ".MB 400\n", ".Z\n"}) {
    ASSERT_EQ(command(t, line), -1) << line;
  }
  EXPECT_TRUE(s.breakOnNewFile);
  EXPECT_FALSE(s.respectFormfeeds);
  EXPECT_FALSE(s.gridLines);
  EXPECT_TRUE(s.justify);
  EXPECT_EQ(s.sides, Sides::EvenOnly);
  EXPECT_EQ(s.rows, 3);
  EXPECT_EQ(s.columns, 4);
  EXPECT_EQ(s.paperSize, 3);
  EXPECT_EQ(s.leftMargin, 200);
  EXPECT_EQ(s.rightMargin, 300);
  EXPECT_EQ(s.topMargin, 150);
  EXPECT_EQ(s.bottomMargin, 400);
  EXPECT_TRUE(s.zigzag);
  ASSERT_EQ(command(t, ".O\n"), -1);
  EXPECT_EQ(s.sides, Sides::OddOnly);
  EXPECT_EQ(command(t, ".S 5\n"), 17);
  EXPECT_EQ(command(t, ".ML 99\n"), 17);
  EXPECT_EQ(command(t, ".C 6\n"), 17);
}

TEST(DotCommands, LinesTheyEndAndBoxesTheyStart) {
  // T ends the line being built; J does not.
  EXPECT_EQ(lines("one\n.WW ON\nabc\n.T 4\ndef\n"),
            (std::vector<std::string>{"one", "abc ", "def "}));
  // PA in the middle of a paragraph: the partial line prints, the next text opens a new sheet.
  JobResult r = dots("a b\nc\n.PA\nd\n", {"-W"});
  PclJob job = readPcl(r.bytes);
  ASSERT_EQ(job.sheets.size(), 2u);
  EXPECT_EQ(describeTexts(job.sheets[0]), "65,118:a b c \n");
  EXPECT_EQ(describeTexts(job.sheets[1]), "65,118:d \n");
}

TEST(DotCommands, LayoutAndMarginRules) {
  // The same column count: the line ends, nothing else.
  JobResult r = dots("a\n.C 2\nb\n");
  EXPECT_EQ(firstBoxLines(readPcl(r.bytes)), (std::vector<std::string>{"a", "b"}));
  // A layout change in a box that is not the top-left one starts a new sheet.
  std::string text;
  for (int i = 0; i < 70; ++i) text += "x\n";
  r = dots(text + ".C 3\nnew\n");
  PclJob job = readPcl(r.bytes);
  ASSERT_EQ(job.sheets.size(), 2u);
  EXPECT_EQ(describeTexts(job.sheets[1]), "75,118:new\n");  // 3 columns: 750-dot boxes
  // At the start of the job, with no top header, the first box takes the new layout.
  r = dots(".C 1\n.R 1\nfirst\n");
  job = readPcl(r.bytes);
  ASSERT_EQ(job.sheets.size(), 1u);
  EXPECT_EQ(describeTexts(job.sheets[0]), "105,118:first\n");
  // A margin equal to the one in force still starts a new sheet, except in the top-left box
  // before anything printed.
  r = dots(".MT 100\nfirst\n");
  EXPECT_EQ(readPcl(r.bytes).sheets.size(), 1u);
}

// A layout change while the top-left box already holds lines starts a new sheet, so nothing
// prints over those lines.
TEST(DotCommands, LayoutChangeUnderPrintedLinesNeverOverprints) {
  for (const char* change : {".R 3\n", ".C 1\n", ".ML 300\n", ".MT 200\n", ".S 2\n"}) {
    JobResult r = dots(std::string("one\ntwo\n") + change + "three\n");
    ASSERT_EQ(r.code, 0) << change;
    PclJob job = readPcl(r.bytes);
    ASSERT_EQ(job.sheets.size(), 2u) << change;
    EXPECT_EQ(job.sheets[0].texts.size(), 2u) << change;
    EXPECT_EQ(job.sheets[1].texts.size(), 1u) << change;
    EXPECT_EQ(job.sheets[1].texts[0].text, "three") << change;
  }
}

// A job that began on landscape paper stays landscape: the paper a text names is its
// landscape form, and no sheet is told to turn back to portrait.
TEST(DotCommands, PaperKeepsTheOrientationOfTheJob) {
  struct Case {
    int paper;
    const char* line;
    int code, expected;
  };
  const Case cases[] = {{1, ".S 3\n", -1, 3}, {5, ".S 3\n", -1, 7}, {8, ".S 1\n", -1, 5},
                        {6, ".S 2\n", -1, 6}, {7, ".S 4\n", -1, 8}, {5, ".S 5\n", 17, 5}};
  for (const Case& c : cases) {
    TestRun t;
    t->settings.paperSize = c.paper;
    EXPECT_EQ(command(t, c.line), c.code) << c.paper << " " << c.line;
    EXPECT_EQ(t->settings.paperSize, c.expected) << c.paper << " " << c.line;
  }
  auto landscape = [](char* block) {
    dotsOn(block);
    block[24] = '5';  // Letter landscape, from a stored block
  };
  for (const char* line : {".S 1\n", ".S 3\n"}) {
    JobResult r = printJob({{"a.txt", std::string("a\n") + line + "b\n"}}, {}, true, landscape);
    ASSERT_EQ(r.code, 0) << r.currentArg;
    PclJob job = readPcl(r.bytes);
    EXPECT_EQ(job.setup, "~E~&l1O~&l2A~&l0E~&l66F~&l0L") << line;
    EXPECT_EQ(job.commands.find("~&l0O"), std::string::npos) << line;
    // Legal landscape: the band of the new sheet is as wide as the Legal sheet is long.
    if (line[3] == '3') {
      ASSERT_EQ(job.sheets.size(), 2u);
      EXPECT_NE(job.sheets[1].commands.find("~*p50x100Y~*c4000a150B"), std::string::npos);
    }
  }
}

TEST(DotCommands, LineSpacingChangesAtOnce) {
  JobResult r = dots("a\nb\n.LD 10\nc\nd\n.LD 30\ne\nf\n");
  std::vector<int> ys;
  PclJob job = readPcl(r.bytes);
  for (const PclText& t : job.sheets[0].texts) ys.push_back(t.y);
  // 22 dots, then 26, then (1525 - 100) / 30 = 47 dots.
  EXPECT_EQ(ys, (std::vector<int>{118, 140, 162, 188, 214, 261}));
}

TEST(DotCommands, Includes) {
  TempDir d;
  d.write("inner.txt", "inner 1\ninner 2\n");
  std::string path = d.file("inner.txt");
  EXPECT_EQ(lines("before\n.IN " + path + "\nafter\n"),
            (std::vector<std::string>{"before", "inner 1", "inner 2", "after"}));
  // A name in UTF-8 on a UTF-8 line is the file of that name; on a line of code page 437 bytes
  // the bytes are the name.
  d.write("caf\xc3\xa9.txt", "accented\n");
  d.write("caf\x82.txt", "dos name\n");
  EXPECT_EQ(lines(".IN " + d.file("caf\xc3\xa9.txt") + "\n"),
            (std::vector<std::string>{"accented"}));
  EXPECT_EQ(lines(".IN " + d.file("caf\x82.txt") + "\n"), (std::vector<std::string>{"dos name"}));
  // Nine nested includes read and resume each including file after its command.
  for (int i = 1; i <= 9; ++i) {
    std::string body = "level " + std::to_string(i) + "\n";
    const std::string name = std::string("n").append(std::to_string(i));
    const std::string next = std::string("n").append(std::to_string(i + 1));
    if (i < 9) body.append(".IN ").append(d.file(next)).append("\n");
    body.append("end ").append(std::to_string(i)).append("\n");
    d.write(name, body);
  }
  auto nested = lines(".IN " + d.file("n1") + "\ndone\n");
  ASSERT_EQ(nested.size(), 19u);
  EXPECT_EQ(nested[8], "level 9");
  EXPECT_EQ(nested[9], "end 9");
  EXPECT_EQ(nested[17], "end 1");
  EXPECT_EQ(nested[18], "done");
  // A file that includes itself: code 19 at its tenth include.
  d.write("self.txt", "x\n.IN " + d.file("self.txt") + "\n");
  JobResult r = dots(".IN " + d.file("self.txt") + "\n");
  EXPECT_EQ(r.code, 19);
  EXPECT_EQ(r.currentArg, ".IN " + d.file("self.txt") + "\n");
  // Missing names, files and directories: code 18 with the line under the message.
  for (const std::string& line :
       std::vector<std::string>{".IN\n", ".IN /no/such/file\n", ".IN " + d.path + "\n"}) {
    r = dots(line);
    EXPECT_EQ(r.code, 18) << line;
    EXPECT_EQ(r.currentArg, line);
  }
  // The printer's own output file is never read back.
  JobResult own = printJob({{"a.txt", "x\n.IN PRINTER\n"}}, {"-DPRINTER"}, false, dotsOn);
  std::remove("PRINTER");
  EXPECT_EQ(own.code, 18);
}

TEST(DotCommands, Underline) {
  JobResult r = dots("plain\n.US ON\nunder\n.US OFF\nplain\n", {"-W"});
  EXPECT_NE(r.bytes.find(esc("~*p65x118Yplain  ~&d0Dunder ~&d@plain ")), std::string::npos);
  // With justify, the blank before the command makes it the start of the next piece.
  r = dots("aa\n.US ON\nbb\n", {"-W", "-J"});
  EXPECT_NE(r.bytes.find(esc("~*p65x118Yaa~*p")), std::string::npos);
  EXPECT_NE(r.bytes.find(esc("Y~&d0Dbb")), std::string::npos);
}

// A font of .DN or .FN becomes the body font: its widths fill the lines, the next boxes take
// their text width from the box, and every sheet header is followed by its selection.
TEST(DotCommands, FontsLoadedByTheText) {
  const std::string font = TILO_SOURCE_DIR "/tests/data/tilo-small.sfp";
  std::string text = "before\n.DN 5 " + font + "\nafter\n.PA\nnext sheet\n";
  JobResult r = printJob({{"a.txt", text}}, {}, true, dotsOn);
  ASSERT_EQ(r.code, 0) << r.currentArg;
  EXPECT_NE(r.bytes.find(esc("~*c5D") + readFile(font) + esc("~(5X")), std::string::npos);
  PclJob job = readPcl(r.bytes);
  ASSERT_EQ(job.sheets.size(), 2u);
  EXPECT_NE(job.sheets[1].commands.find("~(s0p10h12v0s0b3T"), std::string::npos);
  EXPECT_NE(job.sheets[1].commands.rfind("~(5X"), std::string::npos);
  EXPECT_GT(job.sheets[1].commands.rfind("~(5X"), job.sheets[1].commands.find("~(s0p10h12v"));
  // The user font's line height: 20 dots plus the leading of 6.
  std::vector<int> ys;
  for (const PclText& t : job.sheets[0].texts) {
    if (t.text == "before" || t.text == "after") ys.push_back(t.y);
  }
  ASSERT_EQ(ys.size(), 2u);
  EXPECT_EQ(ys[1] - ys[0], 22);  // the spacing of the box already started stays
  // Resident: selected by attributes and reported.
  r = printJob({{"a.txt", ".FN 9 " + font + "\nx\n"}}, {}, false, dotsOn);
  EXPECT_EQ(r.lines, "Font select: ←&l0O←(10U←(s1p25.00h4.80v0s0b3T\n");
  EXPECT_EQ(r.code, 0);
  r = printJob({{"a.txt", ".DN 0 " + font + "\n"}}, {}, false, dotsOn);
  EXPECT_EQ(r.code, 17);
  r = printJob({{"a.txt", ".DN 3 /no/font\n"}}, {}, false, dotsOn);
  EXPECT_EQ(r.code, 14);
}

// After a font change the next line is built for the text area it prints in, whether it
// prints in the box already started or opens the next one: no line reaches past its box.
TEST(DotCommands, LinesAfterAFontChangeStayInTheirBox) {
  const std::string font = TILO_SOURCE_DIR "/tests/data/tilo-small.sfp";
  std::string paragraph;
  for (int i = 0; i < 2000; ++i) paragraph += i % 7 == 0 ? "mm " : "wide word ";
  for (const char* keyword : {".DN", ".FN"}) {
    std::string text = std::string("before\n") + keyword + " 5 " + font + "\n" + paragraph + "\n";
    JobResult r = printJob({{"a.txt", text}}, {"-W", "-C5", "-R1"}, false, dotsOn);
    ASSERT_EQ(r.code, 0) << r.currentArg;
    PclJob job = readPcl(r.bytes);
    ASSERT_GE(job.sheets.size(), 1u);
    const TextMetrics& m = r.run->metrics;
    int lines = 0;
    for (const PclText& t : job.sheets[0].texts) {
      if (t.text.rfind("before", 0) == 0) continue;  // printed before the change
      // Letter, 5 columns: boxes 438 wide every 478 dots from x 50; with a user font the text
      // area is the box less 50 dots on either side.
      const int boxX = 50 + (t.x - 50) / 478 * 478;
      int width = 0;
      for (unsigned char c : t.text) width += m.charWidths[c];
      EXPECT_EQ(t.x, boxX + 50) << keyword << " " << t.y;
      EXPECT_LE(t.x + width, boxX + 438 - 50) << keyword << " " << t.x << "," << t.y;
      ++lines;
    }
    EXPECT_GT(lines, 150) << keyword;  // more than a box: the second box was reached
  }
}

// A text that may open no file (a print server's job): .IN, and .DN or .FN with a file name,
// are skipped whole and told to the view, each time; the rest of the text is carried out.
TEST(DotCommands, ATextThatMayOpenNoFileSkipsTheCommandsThatWould) {
  TempDir d;
  d.write("inner.txt", "inner\n");
  const std::string inner = d.file("inner.txt");
  const std::string font = TILO_SOURCE_DIR "/tests/data/tilo-small.sfp";
  struct Case {
    std::string text;
    std::vector<std::string> lines;  // wrap on: a skipped line ends no output line
    std::vector<std::string> refused;
    int code = 0;
  };
  const Case cases[] = {
      {"before\n.IN " + inner + "\nafter\n", {"before after "}, {"IN"}},
      {".IN\nafter\n", {"after "}, {"IN"}},
      {"one\n.DN 5 " + font + "\ntwo\n.FN 6 " + font + "\nthree\n.dn 7," + font + "\n",
       {"one two three "},
       {"DN", "FN", "DN"}},
      {".DN 0 " + font + "\nx\n", {"x "}, {"DN"}},  // skipped before its number is read
      {".DN 5\nx\n", {}, {}, 14},                   // names no file: fails as it would
      {".WW OFF\na\nb\n", {"a", "b"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    JobResult r = printJob({{"a.txt", c.text}}, {"-W"}, false, dotsOn,
                           [](::Run& run) { run.settings.textOpensFiles = false; });
    EXPECT_EQ(r.code, c.code) << r.currentArg;
    std::vector<std::string> refused;
    for (const std::string& e : r.events) {
      if (e.rfind("refused ", 0) == 0) refused.push_back(e.substr(8));
    }
    EXPECT_EQ(refused, c.refused);
    EXPECT_EQ(r.bytes.find("TILO Small"), std::string::npos) << "the font";
    if (c.code == 0) {
      EXPECT_EQ(firstBoxLines(readPcl(r.bytes)), c.lines);
    }
  }
  // The pass that counts the sheets before the job prints skips them too, and tells nothing.
  d.write("long.txt", "1\f2\f3\f4\f5\f6\n");
  JobResult r = printJob(
      {{"a.txt", "x\n.IN " + d.file("long.txt") + "\n"}}, {}, true,
      [](char* block) {
        dotsOn(block);
        blankHeaderLines(block);
        std::memcpy(block + blockField(BlockFieldId::HeaderLines).offset, "of %pt", 6);
      },
      [](::Run& run) { run.settings.textOpensFiles = false; });
  ASSERT_EQ(r.code, 0) << r.currentArg;
  const PclJob job = readPcl(r.bytes);
  ASSERT_EQ(job.sheets.size(), 1u);
  std::vector<std::string> texts;
  for (const PclText& t : job.sheets[0].texts) texts.push_back(t.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"of 1", "x"}));
  EXPECT_EQ(std::count(r.events.begin(), r.events.end(), "refused IN"), 1);
}

TEST(DotCommands, OffMeansText) {
  JobResult r = printJob({{"a.txt", ".T 4\n"}}, {});
  EXPECT_EQ(firstBoxLines(readPcl(r.bytes)), std::vector<std::string>{".T 4"});
}

}  // namespace
