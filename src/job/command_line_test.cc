/*
 * Feeds argument lists to parseCommandLine and checks what they leave behind: changed settings,
 * collected file specifications, or the Termination that a bad option throws. Nearly all cases go
 * through parse and parseEnd, which turn the thrown end into a value to compare. The state lives
 * in the TestRun, so two parses on one run build on each other, while cases that must stay
 * independent construct their own. One test runs a whole job with printJob instead, to see that a
 * bad option leaves no output behind.
 */
#include "job/command_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "base/settings_block.h"
#include "tests/test_support.h"

namespace {

// Parses the arguments into a run with the delivered settings; returns how it ended (code -1
// when parsing ended normally).
Termination parseEnd(TestRun& t, std::vector<std::string> args) {
  // As in main, index 0 holds the program name, so an empty args gives argc 1.
  std::vector<const char*> argv = {"tilo"};
  // The pointers reach into args, which outlives the parse. The loop must bind by reference:
  // c_str() of a copy would dangle after each step.
  for (auto& a : args) argv.push_back(a.c_str());
  return terminationOf([&] {
    parseCommandLine(t->settings, t->files, t->styles, t->progress(), storedVersion(t->block),
                     static_cast<int>(argv.size()), argv.data());
  });
}

// For tests that need only the code and then look at the run; the context and the note are
// dropped.
int parse(TestRun& t, std::vector<std::string> args) {
  return parseEnd(t, std::move(args)).code;
}

TEST(CommandLine, RangedOptions) {
  struct Case {
    const char* arg;
    int code;  // -1: accepted
  };
  // Ranges are probed at their edges: -T1 and -T9 pass, -T0 and -T10 end with 6. -C4294967298 is
  // 2^32 + 2 and would wrap to 2 columns if it were narrowed before the check. An unknown letter
  // after -M gives 12, a known margin with a bad or absent number 13. -\xe9 is a negative char
  // where char is signed, so looking up the option letter has to cope with it.
  const Case cases[] = {
      {"-C0", 10},     {"-C6", 10},      {"-Cx", 10},    {"-C5", -1},    {"-C4294967298", 10},
      {"-I32767", -1}, {"-I-1", 2},      {"-I32768", 2}, {"-I65536", 2}, {"-I", 2},
      {"-L999", -1},   {"-L1000", 11},   {"-L-1", 11},   {"-L0", -1},    {"-T0", 6},
      {"-T10", 6},     {"-T1", -1},      {"-T9", -1},    {"-S5", 7},     {"-S0", 7},
      {"-S4", -1},     {"-R3", -1},      {"-Rx", 9},     {"-R6", 9},     {"-R0", 9},
      {"-MQ100", 12},  {"-Menu", 12},    {"-ML99", 13},  {"-ML501", 13}, {"-MT50", 13},
      {"-MT", 13},     {"-mb500", -1},   {"-H", 4},      {"-Q", 4},      {"-", -1},
      {"--", 4},       {"--verbose", 4}, {"-\xe9", 4},
  };
  for (const Case& c : cases) {
    // A new run for each case, so an accepted value can't carry over into the next one.
    TestRun t;
    const Termination end = parseEnd(t, {c.arg});
    EXPECT_EQ(end.code, c.code) << c.arg;
    if (c.code != -1) {
      EXPECT_EQ(end.context, c.arg);
    }
  }
}

// --encoding takes any name that iconv reads, in any case, and "auto"; any other name ends the
// run with code 4 before a file is opened, saying where the names are.
TEST(CommandLine, EncodingNames) {
  struct Case {
    const char* arg;
    int code;  // -1: accepted
  };
  // The value may be in any case, but the option's own name may not: --Encoding fails, as does the
  // longer --encodings. A bare --encoding fails here because no argument follows that could be its
  // value.
  const Case cases[] = {
      {"--encoding=latin1", -1}, {"--encoding=ISO-8859-15", -1},
      {"--encoding=CP1252", -1}, {"--encoding=utf-16", -1},
      {"--encoding=Cp437", -1},  {"--encoding=auto", -1},
      {"--encoding=klingon", 4}, {"--encoding=", 4},
      {"--encoding", 4},         {"--encodings=latin1", 4},
      {"--Encoding=latin1", 4},
  };
  for (const Case& c : cases) {
    TestRun t;
    const Termination end = parseEnd(t, {c.arg});
    EXPECT_EQ(end.code, c.code) << c.arg;
    if (c.code == -1) {
      // "--encoding=" is 11 characters long; the rest must be stored exactly as typed, so Cp437
      // keeps its mixed case.
      EXPECT_EQ(t->settings.encoding, std::string(c.arg).substr(11));
    } else {
      EXPECT_EQ(end.context, c.arg);
    }
  }
  TestRun t;
  ASSERT_EQ(parse(t, {"--encoding=latin1", "--encoding=auto"}), -1);
  EXPECT_EQ(t->settings.encoding, "auto");
  // The same bad name through a whole job: no bytes and no events show that the run ended before
  // it did any work.
  const JobResult unknown = printJob({{"a.txt", "text\n"}}, {"--encoding=klingon"});
  EXPECT_EQ(unknown.code, 4);
  EXPECT_EQ(unknown.currentArg, "--encoding=klingon");
  EXPECT_NE(unknown.note.find("iconv -l"), std::string::npos) << unknown.note;
  EXPECT_EQ(unknown.bytes, "");
  EXPECT_EQ(unknown.events, std::vector<std::string>{});
}

TEST(CommandLine, OptionsSetTheirFields) {
  TestRun t;
  // All in one parse, so the options are also shown not to disturb each other. A bare -R and -R4
  // set different fields, residentFont and rows, and letters after a switch don't matter: -Zoo
  // counts as -Z.
  ASSERT_EQ(parse(t, {"-b",   "-2",  "-C3",    "-Dprinter.out", "-F",     "-G",     "-I12", "-J",
                      "-L30", "-M",  "-MT150", "-ml200",        "-MR300", "-MB400", "-O",   "-P",
                      "-R",   "-R4", "-S3",    "-T4",           "-W",     "-Zoo"}),
            -1);
  const Settings& s = t->settings;
  EXPECT_TRUE(s.breakOnNewFile);
  EXPECT_TRUE(s.doubleSpaced);
  EXPECT_EQ(s.columns, 3);
  EXPECT_EQ(s.deviceName, "printer.out");  // the name keeps its case
  EXPECT_EQ(s.deviceIndex, 0);
  EXPECT_TRUE(s.respectFormfeeds);
  EXPECT_TRUE(s.gridLines);
  EXPECT_EQ(s.fontId, 12);
  EXPECT_TRUE(s.justify);
  EXPECT_EQ(s.leading, 30);
  EXPECT_TRUE(s.showMenu);
  EXPECT_EQ(s.topMargin, 150);
  EXPECT_EQ(s.leftMargin, 200);
  EXPECT_EQ(s.rightMargin, 300);
  EXPECT_EQ(s.bottomMargin, 400);
  EXPECT_EQ(s.sides, Sides::OddOnly);
  EXPECT_TRUE(s.permanentFont);
  EXPECT_TRUE(s.residentFont);
  EXPECT_EQ(s.rows, 4);
  EXPECT_EQ(s.paperSize, 3);
  EXPECT_EQ(s.tabSize, 4);
  EXPECT_TRUE(s.wrap);
  EXPECT_TRUE(s.zigzag);
  EXPECT_TRUE(t->files.fileSpecList.empty());
}

TEST(CommandLine, LaterArgumentsOverrideEarlierOnes) {
  TestRun t;
  // -C3x is accepted because the x after the digit is ignored, whereas -Cx has no digit and ends
  // with code 10. -C4 then replaces the 3, and -X, coming after -E, decides the sides.
  ASSERT_EQ(parse(t, {"-C3x", "-C4", "-E", "-X", "-1"}), -1);
  EXPECT_EQ(t->settings.columns, 4);
  EXPECT_EQ(t->settings.sides, Sides::DuplexSideEdge);
  EXPECT_FALSE(t->settings.doubleSpaced);
}

TEST(CommandLine, Negations) {
  TestRun t;
  Settings& s = t->settings;
  // Switches everything on first, on the same run; otherwise a field that is false from the start
  // would pass without its negation doing anything.
  ASSERT_EQ(parse(t, {"-B", "-F", "-G", "-J", "-M", "-P", "-R", "-W", "-Z", "-E"}), -1);
  ASSERT_EQ(
      parse(t, {"-NoB", "-NOF", "-nog", "-NoJ", "-NoM", "-NoP", "-NoR", "-NoWrap", "-NoZ", "-NoE"}),
      -1);
  EXPECT_FALSE(s.breakOnNewFile);
  EXPECT_FALSE(s.respectFormfeeds);
  EXPECT_FALSE(s.gridLines);
  EXPECT_FALSE(s.justify);
  EXPECT_FALSE(s.showMenu);
  EXPECT_FALSE(s.permanentFont);
  EXPECT_FALSE(s.residentFont);
  EXPECT_FALSE(s.wrap);
  EXPECT_FALSE(s.zigzag);
  EXPECT_EQ(s.sides, Sides::Both);
  ASSERT_EQ(parse(t, {"-O", "-NoO"}), -1);
  EXPECT_EQ(s.sides, Sides::Both);
  // The negations begin with -N, which also names a font file. No font in use proves that none of
  // them was taken for a name.
  EXPECT_FALSE(userFontInUse(s));
}

TEST(CommandLine, FontFileNames) {
  struct Case {
    const char* arg;
    std::string name;
  };
  // Only "No" with a letter that can be negated is a negation; otherwise everything after -N is
  // the name. In -NOLDFONT.SFP the letter after NO is L, which is no such switch, so OLDFONT.SFP
  // remains. -NoX and -No fall through in the same way and give oX and o.
  const Case cases[] = {
      {"-NOLDFONT.SFP", "OLDFONT.SFP"},
      {"-NoX", "oX"},
      {"-No", "o"},
      {"-N", ""},
      {"-Nfonts/My Font.sfp", "fonts/My Font.sfp"},
      {nullptr, std::string(126, 'f')},
  };
  for (const Case& c : cases) {
    TestRun t;
    // A null arg stands for a name of 200 characters, of which the first 126 are kept.
    std::string arg = c.arg ? c.arg : "-N" + std::string(200, 'f');
    ASSERT_EQ(parse(t, {arg}), -1) << arg;
    EXPECT_EQ(std::string(t->settings.userFontFile), c.name) << arg;
    // Even the empty name of a bare -N counts as a font in use.
    EXPECT_TRUE(userFontInUse(t->settings)) << arg;
  }
}

TEST(CommandLine, FileSpecifications) {
  TestRun t;
  ASSERT_EQ(parse(t, {"a.txt,b.txt", "/abs/path/*.c", "my notes.txt", "x\"y", "", "-"}), -1);
  // The list is one string with a blank after each specification. A comma therefore splits an
  // argument in two, a name with a blank or a quote is put in quotes with inner quotes escaped,
  // and the empty argument adds nothing.
  EXPECT_EQ(t->files.fileSpecList, "a.txt b.txt /abs/path/*.c \"my notes.txt\" \"x\\\"y\" - ");
  EXPECT_FALSE(t->settings.breakOnNewFile);  // "/b" would be a path, not an option
}

TEST(CommandLine, NoArgumentsAlwaysShowTheMenu) {
  TestRun t;
  // Cleared beforehand, so that only the parse can have switched it on.
  t->settings.showMenu = false;
  ASSERT_EQ(parse(t, {}), -1);
  EXPECT_TRUE(t->settings.showMenu);
  // -NoM is itself an argument, so the rule for an empty command line doesn't apply and the menu
  // stays off.
  ASSERT_EQ(parse(t, {"-NoM"}), -1);
  EXPECT_FALSE(t->settings.showMenu);
}

TEST(CommandLine, LongAndStrangeArgumentsAreCutForDisplay) {
  TestRun t;
  std::string longArg = "-Q" + std::string(5000, '\xff');
  const Termination end = parseEnd(t, {longArg});
  EXPECT_EQ(end.code, 4);
  // The context holds 79 characters at most: here -Q and 77 of the \xff bytes, unchanged.
  EXPECT_EQ(end.context, longArg.substr(0, 79));
}

TEST(CommandLine, HelpAndVersion) {
  for (const char* arg : {"--help", "--version"}) {
    TestRun t;
    try {
      std::vector<const char*> argv = {"tilo", arg};
      parseCommandLine(t->settings, t->files, t->styles, t->progress(), storedVersion(t->block), 2,
                       argv.data());
      // Reached only if the parse returns; both options must leave it by throwing, with code 0 and
      // the text to show.
      FAIL() << arg;
    } catch (const Termination& end) {
      EXPECT_EQ(end.code, 0);
      EXPECT_NE(end.text.find(arg[2] == 'h' ? "Usage: tilo" : "tilo 3.3"), std::string::npos);
    }
  }
  // The usage text fits a terminal of 80 columns.
  std::istringstream usage(usageText());
  for (std::string line; std::getline(usage, line);) EXPECT_LE(line.size(), 80u) << line;
}

// Line numbers are for this run only: the stored block has no field for them, so saving the
// settings after --numbers stores what it stores without it. Only the whole word is the option.
TEST(CommandLine, NumbersForThisRunOnly) {
  TestRun numbered, plain;
  ASSERT_EQ(parse(numbered, {"--numbers", "-C3"}), -1);
  ASSERT_EQ(parse(plain, {"-C3"}), -1);
  EXPECT_TRUE(numbered->settings.numbers);
  EXPECT_FALSE(plain->settings.numbers);
  // Both blocks start out equal, so a difference could only come from what encodeSettings writes.
  std::array<char, kStoredBlockSize> a = deliveredBlock(), b = deliveredBlock();
  encodeSettings(numbered->settings, a.data());
  encodeSettings(plain->settings, b.data());
  EXPECT_EQ(a, b);
  for (const char* arg : {"--number", "--numbers=1", "--Numbers"}) {
    TestRun t;
    EXPECT_NE(parse(t, {arg}), -1) << arg;
  }
  EXPECT_NE(std::string(usageText()).find("\n  --numbers        number the lines of each file\n"),
            std::string::npos);
}

// The header lines of a kind as the settings hold them, trailing blanks taken off.
std::vector<std::string> headerLines(const Settings& s, HeaderKind kind) {
  std::vector<std::string> lines;
  for (int i = 0; i < 5; ++i) {
    // The lines of all kinds lie in one array, five in a row for each kind: line i of a kind is at
    // kind * 5 + i. Each is padded with blanks to 80 characters.
    std::string text = s.headerLines.line[static_cast<int>(kind) * 5 + i].text;
    EXPECT_EQ(text.size(), 80u);
    // For an all-blank line find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
    // text is erased and the line reads as "".
    text.erase(text.find_last_not_of(' ') + 1);
    lines.push_back(text);
  }
  return lines;
}

// The first line of a kind replaces that kind's stored lines, each further one is the next line;
// an empty text leaves the kind without lines and the next one starts again at the first.
// --no-headers blanks every kind. The other kinds keep their stored lines.
TEST(CommandLine, HeaderLines) {
  TestRun t;
  Settings& s = t->settings;
  // The second stored line must hold text at the start; otherwise finding it blank later would not
  // show that the stored lines were replaced.
  ASSERT_EQ(headerLines(s, HeaderKind::SheetTop)[1].substr(0, 15), "Marlow Products");
  std::memcpy(s.headerLines.line[10].text, "stored", 6);
  const std::vector<std::string> storedBottom = headerLines(s, HeaderKind::SheetBottom);
  // A single blank is a text, not an empty one, so it takes up the second line and Café lands on
  // the third. Its é, two bytes in UTF-8, is stored as the one byte 0x82, as in code page 437.
  ASSERT_EQ(parse(t, {"--sheet-header=Left|%fnm|Page %pn", "--sheet-header", " ",
                      "--sheet-header=Caf\xc3\xa9", "--box-header", "Box %pn of %pt"}),
            -1);
  EXPECT_EQ(headerLines(s, HeaderKind::SheetTop),
            (std::vector<std::string>{"Left|%fnm|Page %pn", "", "Caf\x82", "", ""}));
  EXPECT_EQ(headerLines(s, HeaderKind::BoxTop),
            (std::vector<std::string>{"Box %pn of %pt", "", "", "", ""}));
  EXPECT_EQ(headerLines(s, HeaderKind::SheetBottom), storedBottom);

  ASSERT_EQ(parse(t, {"--sheet-footer=", "--box-header=", "--box-header=again"}), -1);
  EXPECT_EQ(headerLines(s, HeaderKind::SheetBottom), std::vector<std::string>(5, ""));
  EXPECT_EQ(headerLines(s, HeaderKind::BoxTop)[0], "again");

  TestRun none;
  // Order counts: --no-headers wipes the box header given before it, while the footer after it
  // goes into the first line of its blank kind.
  ASSERT_EQ(parse(none, {"--box-header=gone", "--no-headers", "--sheet-footer=%us"}), -1);
  EXPECT_EQ(headerLines(none->settings, HeaderKind::SheetTop), std::vector<std::string>(5, ""));
  EXPECT_EQ(headerLines(none->settings, HeaderKind::BoxTop), std::vector<std::string>(5, ""));
  EXPECT_EQ(headerLines(none->settings, HeaderKind::SheetBottom)[0], "%us");
}

TEST(CommandLine, PaperTurnedForTheRun) {
  struct Case {
    std::vector<std::string> args;
    int stored, paper;
  } cases[] = {
      {{"--landscape"}, 1, 5},
      {{"--landscape"}, 8, 8},
      {{"--portrait"}, 7, 3},
      {{"--portrait"}, 2, 2},
      {{"-S4", "--landscape"}, 1, 8},
      {{"--landscape", "-S4"}, 1, 8},
      {{"--landscape", "-S2", "--portrait"}, 1, 2},
      {{"--portrait", "-S3"}, 6, 3},
      {{"-S3"}, 6, 3},  // -Sn alone as before
  };
  // In these cases landscape adds 4 to a size from 1 to 4, portrait takes 4 from a size from 5 to
  // 8, and a size already turned the right way stays. The turn holds for a later -S too:
  // --landscape -S4 gives 4 + 4 = 8, the same as the other order. Of two turns the last wins.
  for (const Case& c : cases) {
    TestRun t;
    t->settings.paperSize = c.stored;
    EXPECT_EQ(parse(t, c.args), -1);
    EXPECT_EQ(t->settings.paperSize, c.paper) << c.args[0] << " from " << c.stored;
  }
}

TEST(CommandLine, SheetsCopiesOutputAndQuiet) {
  TestRun t;
  // A blank after a comma is allowed, and the open range 10- runs to the largest int. The values 3
  // and - belong to the options before them, so they must not show up among the files.
  ASSERT_EQ(
      parse(t, {"--sheets=3-5, 8,10-", "--copies", "3", "--output", "-", "--quiet", "notes.txt"}),
      -1);
  const Settings& s = t->settings;
  const std::vector<std::pair<int, int>> ranges = {{3, 5}, {8, 8}, {10, 2147483647}};
  EXPECT_EQ(s.sideRanges, ranges);
  EXPECT_EQ(s.copies, 3);
  EXPECT_EQ(s.deviceName, "-");
  EXPECT_TRUE(s.quiet);
  EXPECT_EQ(t->files.fileSpecList, "notes.txt ");
  // The value that follows its option is taken as it stands, even when it looks like one.
  TestRun dash;
  ASSERT_EQ(parse(dash, {"--output", "-DPRINTER", "--sheet-header", "-C3"}), -1);
  EXPECT_EQ(dash->settings.deviceName, "-DPRINTER");
  // -C3 went into the header text, so the columns keep their delivered 2.
  EXPECT_EQ(dash->settings.columns, 2);
  EXPECT_EQ(headerLines(dash->settings, HeaderKind::SheetTop)[0], "-C3");
  TestRun encoding;
  ASSERT_EQ(parse(encoding, {"--encoding", "latin1", "notes.txt"}), -1);
  EXPECT_EQ(encoding->settings.encoding, "latin1");
  EXPECT_EQ(encoding->files.fileSpecList, "notes.txt ");
  TestRun later;
  // --output and -D write the same field, so the later one wins. A second --sheets replaces the
  // earlier ranges instead of adding to them.
  ASSERT_EQ(parse(later, {"--output=a.pcl", "-Db.pcl", "--sheets=2", "--sheets=4"}), -1);
  EXPECT_EQ(later->settings.deviceName, "b.pcl");
  EXPECT_EQ(later->settings.sideRanges, (std::vector<std::pair<int, int>>{{4, 4}}));
}

// Every bad value ends the run with code 4, the option as typed, and a line that says what is
// wrong.
TEST(CommandLine, BadValuesOfTheLongOptions) {
  struct Case {
    std::vector<std::string> args;
    // When the value was an argument of its own, the context joins the two with a blank, as in
    // "--copies 1000". Null skips the comparison: the footer case is 15 + 81 = 96 characters long,
    // more than the 79 a context keeps.
    const char* context;
    // An empty string is found in every note, so those cases check only the code and the context.
    const char* note;  // a part of it
  } cases[] = {
      {{"--copies=0"}, "--copies=0", "--copies takes a number of copies from 1 to 999"},
      {{"--copies", "1000"}, "--copies 1000", "from 1 to 999"},
      {{"--copies=3x"}, "--copies=3x", "from 1 to 999"},
      {{"--copies=-2"}, "--copies=-2", "from 1 to 999"},
      {{"--copies"}, "--copies", "--copies needs a value: --copies=N"},
      {{"--sheets=5-3"}, "--sheets=5-3", "--sheets takes sheet numbers and ranges such as 3-5,8"},
      {{"--sheets=0"}, "--sheets=0", "the job's first sheet is 1"},
      {{"--sheets="}, "--sheets=", "such as 3-5,8"},
      {{"--sheets=1,,2"}, "--sheets=1,,2", "such as 3-5,8"},
      {{"--sheets=-4"}, "--sheets=-4", "such as 3-5,8"},
      {{"--sheets=two"}, "--sheets=two", "such as 3-5,8"},
      {{"--sheets"}, "--sheets", "--sheets needs a value: --sheets=RANGES"},
      {{"--output="}, "--output=", "--output names the file or device that takes the job"},
      {{"--output"}, "--output", "--output needs a value: --output=FILE"},
      {{"--sheet-header=a\tb"},
       "--sheet-header=a\tb",
       "--sheet-header: a header line holds no control characters"},
      {{"--box-header=\x1b"
        "E"},
       "--box-header=\x1b"
       "E",
       "no control characters"},
      {{"--sheet-footer=" + std::string(81, 'x')},
       nullptr,
       "--sheet-footer: a header line holds at most 80 characters, not 81"},
      {{"--box-header=1", "--box-header=2", "--box-header=3", "--box-header=4", "--box-header=5",
        "--box-header=6"},
       "--box-header=6",
       "--box-header: at most five lines, one with each --box-header"},
      {{"--landscape=yes"}, "--landscape=yes", "--landscape takes no value"},
      {{"--quiet=1"}, "--quiet=1", "--quiet takes no value"},
      {{"--sheet"}, "--sheet", ""},
      {{"--Copies=2"}, "--Copies=2", ""},
      {{"--=2"}, "--=2", ""},
  };
  for (const Case& c : cases) {
    TestRun t;
    const Termination end = parseEnd(t, c.args);
    // Names the case in a failure message, since the checks below don't print the arguments.
    SCOPED_TRACE(c.args.back());
    EXPECT_EQ(end.code, 4);
    if (c.context) {
      EXPECT_EQ(end.context, c.context);
    }
    EXPECT_NE(end.note.find(c.note), std::string::npos) << end.note;
    EXPECT_EQ(std::string(terminationMessage(4)), "Bad - code;  enter TILO with no args for list");
  }
  // 80 characters, five lines of a kind: as much as a kind holds.
  TestRun full;
  // The accepted side of two limits above, where 81 characters or a sixth line end the run.
  EXPECT_EQ(parse(full, {"--sheet-footer=" + std::string(80, 'x'), "--sheet-footer=2",
                         "--sheet-footer=3", "--sheet-footer=4", "--sheet-footer=5"}),
            -1);
}

// The run's device is the last one named, whichever way, from before the first argument is
// applied: a bad option's message then already goes where that device's messages go.
TEST(CommandLine, TheLastDeviceNamedIsTakenFirst) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-C9", "-Dx.pcl", "--output", "-"},
        std::vector<std::string>{"-C9", "--output=x.pcl", "-D-"},
        std::vector<std::string>{"-C9", "--output=-"}}) {
    TestRun t;
    // Code 10 comes from -C9, the first argument, so the parse stopped before it applied the
    // device options behind it. The name "-" can only come from an earlier look through all the
    // arguments.
    EXPECT_EQ(parse(t, args), 10);
    EXPECT_EQ(t->settings.deviceName, "-") << args.back();
  }
}

}  // namespace
