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

// Every text of a one-box job (-C1 -R1), joined.
std::string allText(const std::string& text) {
  JobResult r = printJob({{"a.txt", text}}, {"-C1", "-R1"});
  EXPECT_EQ(r.code, 0);
  std::string all;
  for (const PclSheet& sheet : readPcl(r.bytes).sheets) {
    for (const PclText& t : sheet.texts) all += t.text;
  }
  return all;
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
  // A NUL prints as a blank, and the rest of its line after it.
  EXPECT_EQ(printed("ab\0cd\nef\n"s), (Lines{"ab cd", "ef"}));
  EXPECT_EQ(printed("\0\0x\0\n"s, {"-W"}), (Lines{"  x  "}));
  // A UTF-8 line becomes code page 437; a character it lacks prints from a page font ("?" here).
  EXPECT_EQ(printed("caf\xc3\xa9 \xc2\xbd \xe2\x94\x80 \xe2\x82\xac\n"),
            (Lines{"caf\x82 \xab \xc4 ?"}));
  // A sequence cut at the end of the file, and a lone continuation byte.
  EXPECT_EQ(printed("x\xe2\x94"), (Lines{"x\xe2\x94"}));
  EXPECT_EQ(printed("\x80y\n"), (Lines{"\x80y"}));
}

// A line is read as UTF-8 only when all of it is valid UTF-8; any other line keeps its bytes as
// code page 437, where line-drawing pairs such as C4 BF happen to be valid sequences.
TEST(Reader, EncodingIsChosenPerLine) {
  const std::string rule(10300, '\xc4');
  struct Case {
    const char* what;
    std::string text;
    Lines lines;
  };
  const Case cases[] = {
      {"a box of a DOS file",
       "\xda\xc4\xc4\xbf\n\xb3"
       "ab\xb3\n\xc9\xcd\xcd\xbb\n",
       {"\xda\xc4\xc4\xbf",
        "\xb3"
        "ab\xb3",
        "\xc9\xcd\xcd\xbb"}},
      {"one byte that is no UTF-8", "caf\xc3\xa9 \xc4\n", {"caf\xc3\xa9 \xc4"}},
      {"that byte far along the line",
       "\xc3\xa9" + std::string(60, 'x') + "\xbf\n",
       {"\xc3\xa9" + std::string(60, 'x') + "\xbf"}},
      {"each line decides for itself",
       "\xb3 x\n\xc3\xa9t\xc3\xa9\n\xb3\n",
       {"\xb3 x", "\x82t\x82", "\xb3"}},
      {"wholly valid, so decoded", "\xc4\xbf\n", {"?"}},
      {"cut short by the end of the file", "x\xe2\x94", {"x\xe2\x94"}},
  };
  for (const Case& c : cases) EXPECT_EQ(printed(c.text), c.lines) << c.what;
  // A line longer than the buffer is decided once for all its pieces.
  EXPECT_EQ(allText("\xc4 " + rule + " \xc3\xa9\n"), "\xc4 " + rule + " \xc3\xa9");
}

// UTF-16, little-endian, with its byte order mark.
std::string utf16(const std::u16string& text) {
  std::string out = "\xff\xfe";
  for (char16_t c : text) {
    out += static_cast<char>(c & 0xff);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

// A named character set decides for every line of the file; without one (auto) each line does.
// Characters that code page 437 lacks print as "?", as bytes that are no character of the set.
TEST(Reader, NamedEncodings) {
  struct Case {
    const char* encoding;
    std::string text;
    Lines lines;
  };
  const Case cases[] = {
      {"auto", "\xe9t\xe9 caf\xe9\n\xc3\xa9t\xc3\xa9\n", {"\xe9t\xe9 caf\xe9", "\x82t\x82"}},
      {"latin1", "\xe9t\xe9 caf\xe9 \xbd\n", {"\x82t\x82 caf\x82 \xab"}},
      {"ISO-8859-1", "\xe9t\xe9\n", {"\x82t\x82"}},
      {"LATIN1",
       "a\r\nb\x1a"
       "c\n",
       {"a", "b"}},
      // Curly quotes, the euro sign, e acute, and a byte that cp1252 leaves undefined.
      {"cp1252", "\x93quoted\x94 \x80 \xe9\x81!\n", {"?quoted? ? \x82?!"}},
      // The euro sign and oe, where latin1 has the currency sign and one half.
      {"latin9", "\xa4 \xbd \xe9\n", {"? ? \x82"}},
      // Bytes that read as UTF-8 stay code page 437.
      {"cp437",
       "\xc4\xbf \xda\xc4\xc4\xbf caf\xc3\xa9\n",
       {"\xc4\xbf \xda\xc4\xc4\xbf caf\xc3\xa9"}},
      {"IBM437", "\xc4\xbf\n", {"\xc4\xbf"}},
      // Every line UTF-8: a byte of no valid sequence is the replacement.
      {"utf-8",
       "caf\xc3\xa9 \xc4 \xe2\x94\x80\n\xda\xc4\xc4\xbf\nx\xe2\x94",
       {"caf\x82 ? \xc4", "???", "x??"}},
      // The byte order mark goes; the line feed, Ctrl-Z and carriage return are the characters
      // of UTF-16, never a byte of another one (U+041A, U+0D0A).
      {"utf-16", utf16(u"h \u00e9 \u041a \u0d0a\r\nok\n\u001az\n"), {"h \x82 ? ?", "ok"}},
      {"utf-16", utf16(u"odd") + "\x21", {"odd?"}},
      // No ASCII at all: EBCDIC.
      {"IBM037", "\xc8\x85\x93\x93\x96\x25\xc1\x25", {"Hello", "A"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(printed(c.text, {std::string("--encoding=") + c.encoding}), c.lines) << c.encoding;
  }
}

// Converted text keeps every character across the ends of the buffers: EUC-JP spends three
// bytes on e acute, so they meet a buffer's end inside characters.
TEST(Reader, ConvertedTextKeepsEveryCharacter) {
  std::string text, expected;
  for (int line = 0; line < 1500; ++line) {
    for (int i = 0; i < 40 + line % 7; ++i) text += "\x8f\xab\xb1";
    expected.append(40 + line % 7, '\x82');
    text += "\n";
  }
  JobResult r = printJob({{"a.txt", text}}, {"-C1", "-R1", "--encoding=EUC-JP"});
  ASSERT_EQ(r.code, 0);
  std::string all;
  for (const PclSheet& sheet : readPcl(r.bytes).sheets) {
    for (const PclText& t : sheet.texts) all += t.text;
  }
  EXPECT_EQ(all.size(), expected.size());
  EXPECT_EQ(all.find_first_not_of('\x82'), std::string::npos);
}

// Symbols whose codes a printer obeys as controls print as their glyphs, one character wide:
// the printer gets them as transparent data, never as the control.
TEST(Reader, ControlCodeSymbolsPrintAsGlyphs) {
  struct Case {
    const char* symbol;
    char code;
  };
  const Case cases[] = {{"•", 7},  {"◘", 8},  {"○", 9},  {"◙", 10}, {"♂", 11},
                        {"♀", 12}, {"♪", 13}, {"♫", 14}, {"☼", 15}, {"←", 27}};
  struct Style {
    Lines options;
    std::function<void(char*)> editBlock;
  };
  const Style styles[] = {{{}, {}}, {{"-W"}, {}}, {{"-J"}, {}}, {{}, [](char* block) {
                                                                   block[46] = 'T';
                                                                 }}};  // truncation
  for (const Case& c : cases) {
    for (const Style& style : styles) {
      JobResult r = printJob({{"a.txt", std::string("x") + c.symbol + "y\n"}}, style.options, false,
                             style.editBlock);
      ASSERT_EQ(r.code, 0);
      EXPECT_NE(r.bytes.find(esc("~&p1X") + c.code + "y"), std::string::npos) << c.symbol;
      const PclJob job = readPcl(r.bytes);
      EXPECT_EQ(firstBoxLines(job).at(0).substr(0, 3), std::string("x") + c.code + "y") << c.symbol;
      EXPECT_EQ(job.commands.find("~E", 2), job.commands.size() - 2) << "one reset at each end";
    }
  }
  // Arrows and E are no printer reset; the job keeps its one reset at each end.
  JobResult r = printJob({{"a.txt", "ab←←E\n"}}, {});
  PclJob job = readPcl(r.bytes);
  EXPECT_EQ(firstBoxLines(job), (Lines{"ab\x1b\x1b"
                                       "E"}));
  EXPECT_EQ(job.commands.find("~E", 2), job.commands.size() - 2);
  // A glyph of a line feed in a justified line is not turned into carriage return and line feed.
  r = printJob({{"a.txt", "aaa ◙ ccc\n"}}, {"-J"});
  EXPECT_NE(r.bytes.find(esc("~&p1X\n")), std::string::npos);
  EXPECT_EQ(r.bytes.find(esc("~&p1X\r")), std::string::npos);
}

// A symbol takes one column and its glyph's width, like any character; the bytes of a file
// keep their meaning, so an escape before a symbol is still an escape glyph.
TEST(Reader, ControlCodeSymbolsTakeOneCharacterEach) {
  const std::string notes = [] {
    std::string s;
    for (int i = 0; i < 100; ++i) s += "♪";
    return s;
  }();
  EXPECT_EQ(printed(notes + "\n"), (Lines{std::string(80, '\r'), std::string(20, '\r')}));
  EXPECT_EQ(printed("♪\tx\n"), (Lines{"\r       x"}));
  EXPECT_EQ(printed("\x1b♪ \x1b\x1b&d0Du\x1b\x1b&d@\n"), (Lines{"\x1b\r u"}));
  EXPECT_EQ(printed("a\x08"
                    "b\n"),
            (Lines{"a\x08"
                   "b"}));  // a raw backspace stays a backspace
  // At the end of a piece a symbol that does not fit begins the next one: nothing is lost.
  for (int n : {10236, 10237, 10238}) {
    EXPECT_EQ(allText(std::string(n, 'x') + "♪\nz\n"), std::string(n, 'x') + "\rz") << n;
  }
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
