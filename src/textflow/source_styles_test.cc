#include "textflow/source_styles.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "pcl/builtin_font.h"
#include "tests/pcl_reader.h"
#include "tests/styled_text.h"
#include "tests/test_support.h"
#include "textflow/line_output.h"

namespace {

using Lines = std::vector<std::string>;

// A highlighter whose styles a test can read off the text: capitals, characters beyond ASCII
// and control characters (not the tab) bold, digits oblique; from a '#' to the next '#' all is
// oblique, a state that goes on over line ends, separately per include depth. Files named
// *.src, or any file when the language "Fake" is named, are known.
class FakeHighlighter : public Highlighter {
 public:
  struct Line {
    int depth;
    std::u16string text;
    bool goesOn;
  };
  std::vector<std::string> begun;  // "depth name language"
  std::vector<Line> lines;

  bool ready(std::string*) override { return true; }
  bool hasLanguage(std::string_view name) override { return name == "Fake"; }
  bool beginFile(int depth, std::string_view name, std::string_view language) override {
    begun.push_back(std::to_string(depth) + " " + std::string(name.substr(name.rfind('/') + 1)) +
                    " " + std::string(language));
    inHash_[depth] = false;
    return language == "Fake" || (name.size() > 4 && name.substr(name.size() - 4) == ".src");
  }
  void styleLine(int depth, std::u16string_view text, bool goesOn, TextStyle* styles) override {
    lines.push_back({depth, std::u16string(text), goesOn});
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char16_t u = text[i];
      if (u == '#') inHash_[depth] = !inHash_[depth];
      styles[i] = u == '#' || inHash_[depth] ? TextStyle::Oblique : ruleFor(u);
    }
  }

  static TextStyle ruleFor(char16_t u) {
    if ((u >= 'A' && u <= 'Z') || u >= 0x80 || (u < 32 && u != '\t')) return TextStyle::Bold;
    if (u >= '0' && u <= '9') return TextStyle::Oblique;
    return TextStyle::Regular;
  }

 private:
  bool inHash_[kIncludeLimit] = {};
};

// The same rule for a byte as it reached the printer (code page 437).
TextStyle ruleForPrinted(unsigned char c) {
  return c >= 0x80 ? TextStyle::Bold : FakeHighlighter::ruleFor(c);
}

struct StyledJob {
  JobResult result;
  PclJob pcl;
};

StyledJob styledJob(FakeHighlighter& fake,
                    const std::vector<std::pair<std::string, std::string>>& files,
                    std::vector<std::string> options,
                    const std::function<void(char*)>& editBlock = {}, bool headers = false) {
  if (std::none_of(options.begin(), options.end(),
                   [](const std::string& o) { return o.rfind("--highlight", 0) == 0; })) {
    options.push_back("--highlight");
  }
  StyledJob j;
  j.result = printJob(files, options, headers, editBlock,
                      [&](Run& run) { run.styles.highlighter = &fake; });
  j.pcl = readPcl(j.result.bytes);
  return j;
}

auto fieldEdit(BlockFieldId id, const char* value) {
  return [id, value](char* block) { storeField(block, id, value); };
}

const std::string kMixed =
    "Lorem IPSUM 123 dolor\tSIT amet, CONSECTETUR 42 adipiscing.\n"
    "\tINDENTED line WITH tabs\tAND 7 digits\n" +
    std::string(150, 'A') + " tail\n" +
    "mixed CaSe wOrDs 9x9 with an escape \x1b here, \xc3\xa9t\xc3\xa9 \xe2\x99\xaa\n"
    "short\n\n"
    "END OF PARAGRAPH   \n"
    ".US ON\nUNDER lined\n.US OFF\n" +
    [] {
      std::string s;
      for (int i = 0; i < 8; ++i) s += "the QUICK brown FOX jumps over 12 LAZY dogs ";
      return s + "\n";
    }() +
    "lower case only\n";

// Whatever the layout, every character prints once, where it prints without highlighting, and
// in its own style; the two styled forms go to the printer once each.
TEST(SourceStyles, StylesFollowTheCharactersThroughEveryLayout) {
  const auto truncate = fieldEdit(BlockFieldId::Truncate, "T");
  const auto proportional = fieldEdit(BlockFieldId::Proportional, "P");
  const auto landscape = fieldEdit(BlockFieldId::PaperSize, "5");
  const auto dots = fieldEdit(BlockFieldId::DotCommands, "D");
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::function<void(char*)> edit;
    bool proportionalFont = false;
  } cases[] = {
      {"plain", {}, {}},
      {"wrap", {"-W"}, {}},
      {"justify", {"-J"}, {}},
      {"wrap and justify", {"-W", "-J"}, {}},
      {"tab size 4", {"-T4"}, {}},
      {"truncate", {}, truncate},
      {"truncate and wrap", {"-W"}, truncate},
      {"one box", {"-C1", "-R1"}, {}},
      {"narrow boxes", {"-C5", "-R5"}, {}},
      {"proportional", {}, proportional, true},
      {"proportional, wrap and justify", {"-W", "-J"}, proportional, true},
      {"landscape", {}, landscape},
      {"double spaced", {"-2"}, {}},
      {"dot commands", {"-W", "-J"}, dots},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHighlighter fake;
    StyledJob styled = styledJob(fake, {{"a.src", kMixed}}, c.options, c.edit);
    JobResult plain = printJob({{"a.src", kMixed}}, c.options, false, c.edit);
    ASSERT_EQ(styled.result.code, 0);
    ASSERT_EQ(plain.code, 0);
    EXPECT_EQ(placedTexts(styled.pcl), placedTexts(readPcl(plain.bytes)));
    int styledCharacters = 0;
    for (const PclSheet& sheet : styled.pcl.sheets) {
      for (const PclText& t : sheet.texts) {
        const TextStyle s = printedStyle(styled.pcl, t, 16385, 16386);
        for (char ch : t.text) {
          if (ch == ' ') continue;
          EXPECT_EQ(s, ruleForPrinted(static_cast<unsigned char>(ch)))
              << "'" << ch << "' in \"" << t.text << "\"";
          styledCharacters += s != TextStyle::Regular;
        }
      }
    }
    EXPECT_GT(styledCharacters, 100);
    EXPECT_EQ(styled.pcl.fontIds, (std::vector<int>{16384, 16385, 16386}));
    // Back to the regular form is back to the font of the job's spacing.
    const std::string other = c.proportionalFont ? "~(s0p21.43h" : "~(s1p21.43h";
    for (const std::string& selection : styled.pcl.selections)
      EXPECT_NE(selection, other + "5.76v0s0b3T");
  }
}

// The forms are chosen by ID and left for the regular one, chosen by its attributes, before the
// next regular character; a blank never switches.
TEST(SourceStyles, SwitchesAreFontSelectionsAtTheCharacters) {
  FakeHighlighter fake;
  StyledJob j = styledJob(fake, {{"a.src", "ab CD ef 12\nEND\nlower\n"}}, {});
  ASSERT_EQ(j.result.code, 0);
  const std::string regular = "~(10U~(s0p21.43h5.76v0s0b3T";
  EXPECT_NE(esc(j.result.bytes)
                .find(esc("~*p65x118Yab ~(16385XCD " + regular + "ef ~(16386X12" + regular +
                          "~*p65x140Y~(16385XEND" + regular + "~*p65x162Ylower~")),
            std::string::npos);
  EXPECT_EQ(markedBoxLines(j.pcl), (Lines{"ab *CD *ef _12_", "*END*", "lower"}));
}

// The header lines print in the fonts they always had, whatever style the line before ended in.
TEST(SourceStyles, HeadersNeverTakeStyles) {
  FakeHighlighter fake;
  std::string text;
  for (int i = 0; i < 130; ++i) text += "XX\n";
  StyledJob j = styledJob(fake, {{"a.src", text}}, {}, {}, true);
  ASSERT_EQ(j.result.code, 0);
  int headerTexts = 0;
  for (const PclSheet& sheet : j.pcl.sheets) {
    for (const PclText& t : sheet.texts) {
      if (printedStyle(j.pcl, t, 16385, 16386) != TextStyle::Regular) {
        EXPECT_EQ(t.text.find_first_not_of("X "), std::string::npos) << t.text;
      } else if (t.text.find_first_not_of("X ") != std::string::npos) {
        ++headerTexts;
      }
    }
  }
  EXPECT_GT(headerTexts, 10);
}

// The two forms go under the two IDs after those the regular fonts take, wrapping as IDs do,
// in the form of the font that prints; only a job that prints a styled character sends them.
TEST(SourceStyles, StyledFormsAreDownloadedOnlyWhenUsedUnderTheNextIds) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string file;
    std::vector<int> ids;
  } cases[] = {
      {"default", {}, "a.src", {16384, 16385, 16386}},
      {"permanent", {"-P"}, "a.src", {16384, 16385, 16386, 16387}},
      {"resident", {"-R"}, "a.src", {16386, 16387}},
      {"last ID", {"-I32767"}, "a.src", {32767, 0, 1}},
      {"permanent at the last IDs", {"-P", "-I32766"}, "a.src", {32766, 32767, 0, 1}},
      {"resident at the last ID", {"-R", "-I32767"}, "a.src", {1, 2}},
      {"unknown language", {}, "a.txt", {16384}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHighlighter fake;
    StyledJob j = styledJob(fake, {{c.file, "int MAIN 1\n"}}, c.options);
    ASSERT_EQ(j.result.code, 0);
    EXPECT_EQ(j.pcl.fontIds, c.ids);
    // A file that is not highlighted prints as it does without the option.
    if (c.file == "a.txt") {
      EXPECT_EQ(j.result.bytes, printJob({{c.file, "int MAIN 1\n"}}, c.options).bytes);
    }
  }
  FakeHighlighter fake;
  StyledJob none = styledJob(fake, {{"a.src", "nothing styled here\n"}}, {});
  EXPECT_EQ(none.pcl.fontIds, (std::vector<int>{16384}));
  EXPECT_EQ(none.result.bytes, printJob({{"a.src", "nothing styled here\n"}}, {}).bytes);
}

// The styled forms sent in the middle of a job are the very bytes a download at its start
// sends, in every form of the font: binary, though the printer stream translates line feeds by
// then, and to the printer even when the sheet being made is one that is skipped.
TEST(SourceStyles, MidJobDownloadIsExactInAllFourForms) {
  struct Case {
    const char* name;
    int spacing;
    const char* paper;
    std::vector<std::string> options;
  } cases[] = {
      {"fixed portrait", 0, "1", {}},
      {"proportional portrait", 1, "4", {}},
      {"fixed landscape", 0, "5", {}},
      {"proportional landscape", 1, "8", {"-E"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHighlighter fake;
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "ALL 3\n";
    StyledJob j = styledJob(fake, {{"a.src", text}}, c.options, [&](char* block) {
      storeField(block, BlockFieldId::PaperSize, c.paper);
      storeField(block, BlockFieldId::Proportional, c.spacing ? "P" : "N");
    });
    ASSERT_EQ(j.result.code, 0);
    for (auto [style, id] : {std::pair{GlyphStyle::Bold, 16385}, {GlyphStyle::Oblique, 16386}}) {
      TestRun reference;
      reference->settings.paperSize = c.paper[0] - '0';
      loadBuiltinFont(reference->streams.printer, reference->metrics, reference->progress(),
                      reference->settings, c.spacing, id, true, style);
      const PclJob expected = readPcl(reference.bytes());
      std::vector<PclCharacter> sent;
      for (const PclCharacter& ch : j.pcl.characters) {
        if (ch.fontId == id) sent.push_back(ch);
      }
      ASSERT_EQ(sent.size(), 256u);
      for (int code = 0; code < 256; ++code) {
        EXPECT_EQ(sent[code].data, expected.characters[code].data) << code;
      }
      const auto at = std::find(j.pcl.fontIds.begin(), j.pcl.fontIds.end(), id);
      ASSERT_NE(at, j.pcl.fontIds.end());
      EXPECT_EQ(j.pcl.descriptors[at - j.pcl.fontIds.begin()], expected.descriptors.at(0));
    }
    // Even with the first sheet skipped, the styled text after the forms prints in them.
    ASSERT_FALSE(j.pcl.sheets.empty());
    const PclText& first = j.pcl.sheets[0].texts.at(0);
    EXPECT_EQ(first.text, "ALL ");
    EXPECT_EQ(printedStyle(j.pcl, first, 16385, 16386), TextStyle::Bold);
  }
}

// A user font has no styled forms: the run says so once and prints as it would plain, also
// when a dot command brings the font in the middle of a file.
TEST(SourceStyles, UserFontsPrintPlainWithOneNote) {
  const std::string font = TILO_SOURCE_DIR "/tests/data/tilo-small.sfp";
  const std::string note =
      "A user font has no bold or oblique form: the text prints without highlighting\n";
  FakeHighlighter fake;
  StyledJob j = styledJob(fake, {{"a.src", "ONE 1\n"}, {"b.src", "TWO 2\n"}}, {"-N" + font});
  ASSERT_EQ(j.result.code, 0);
  EXPECT_EQ(j.result.lines, note);
  JobResult plain = printJob({{"a.src", "ONE 1\n"}, {"b.src", "TWO 2\n"}}, {"-N" + font});
  EXPECT_EQ(j.result.bytes, plain.bytes);
  EXPECT_TRUE(fake.begun.empty());

  FakeHighlighter midway;
  StyledJob d = styledJob(midway, {{"a.src", "BEFORE\n.DN 77 " + font + "\nAFTER\nMORE\n"}}, {},
                          fieldEdit(BlockFieldId::DotCommands, "D"));
  ASSERT_EQ(d.result.code, 0);
  EXPECT_NE(d.result.lines.find(note), std::string::npos);
  EXPECT_EQ(d.result.lines.find(note), d.result.lines.rfind(note));
  std::string afterFont;
  for (const PclText& t : d.pcl.sheets.at(0).texts) {
    if (t.text == "AFTER" || t.text == "MORE") afterFont += d.pcl.selections.at(t.font) + " ";
  }
  EXPECT_EQ(afterFont, "~(77X ~(77X ");
}

// Each file and each include starts the highlighter afresh at its depth; the including file
// goes on in the state it had, and a file of no known language prints plain inside a known one.
TEST(SourceStyles, IncludesKeepTheirOwnState) {
  TempDir d;
  d.write("b.src", "INNER 5\n");
  d.write("c.txt", "PLAIN 6\n");
  FakeHighlighter fake;
  StyledJob j = styledJob(fake,
                          {{"a.src", "#open\n.IN " + d.file("b.src") + "\nstill open# SHUT\n.IN " +
                                         d.file("c.txt") + "\nEND\n"}},
                          {}, fieldEdit(BlockFieldId::DotCommands, "D"));
  ASSERT_EQ(j.result.code, 0);
  EXPECT_EQ(markedBoxLines(j.pcl),
            (Lines{"_#open_", "*INNER *_5_", "_still open# _*SHUT*", "PLAIN 6", "*END*"}));
  ASSERT_GE(fake.begun.size(), 3u);
  EXPECT_EQ(fake.begun[0], "0 a.src ");
  EXPECT_EQ(fake.begun[1], "1 b.src ");
  EXPECT_EQ(fake.begun[2], "1 c.txt ");

  FakeHighlighter named;
  StyledJob n = styledJob(named, {{"a.txt", "NAMED 1\n"}}, {"--highlight=Fake"});
  EXPECT_EQ(markedBoxLines(n.pcl), (Lines{"*NAMED *_1_"}));
  EXPECT_EQ(named.begun.at(0), "0 a.txt Fake");
}

// A line longer than a read goes to the highlighter in pieces that say the line goes on, so
// its state carries through; the piece that ends the line says so.
TEST(SourceStyles, PiecesOfALongLineGoOnInOneLine) {
  FakeHighlighter fake;
  const std::string line = "#" + std::string(25000, 'q') + "# TAIL";
  StyledJob j = styledJob(fake, {{"a.src", line + "\nnext\n"}}, {"-W"});
  ASSERT_EQ(j.result.code, 0);
  ASSERT_EQ(fake.lines.size(), 4u);
  EXPECT_EQ(fake.lines[0].text.size(), 10239u);
  EXPECT_TRUE(fake.lines[0].goesOn);
  EXPECT_TRUE(fake.lines[1].goesOn);
  EXPECT_FALSE(fake.lines[2].goesOn);
  EXPECT_EQ(fake.lines[0].text.size() + fake.lines[1].text.size() + fake.lines[2].text.size(),
            line.size());
  int oblique = 0;
  for (const PclSheet& sheet : j.pcl.sheets) {
    for (const PclText& t : sheet.texts) {
      if (printedStyle(j.pcl, t, 16385, 16386) == TextStyle::Oblique) {
        oblique += static_cast<int>(std::count(t.text.begin(), t.text.end(), 'q'));
      }
    }
  }
  EXPECT_EQ(oblique, 25000);
}

// The option: where the highlighter cannot be had or the language is unknown, code 4 with a
// line that says why, before anything reaches the printer.
TEST(SourceStyles, OptionFailuresEndBeforeThePrinter) {
  struct Case {
    const char* arg;
    bool withHighlighter;
    int code;
    const char* note;  // the start of the line under the argument
  } cases[] = {
      {"--highlight", false, 4, "This tilo was built without syntax highlighting"},
      {"--highlight=Fake", false, 4, "This tilo was built without syntax highlighting"},
      {"--highlight=Nonesuch", true, 4, "No language of that name"},
      {"--highlight=", true, 4, "No language of that name"},
      {"--highlighting", true, 4, ""},
      {"--highlight=Fake", true, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    FakeHighlighter fake;
    JobResult r = printJob({{"a.src", "A\n"}}, {c.arg}, false, {}, [&](::Run& run) {
      if (c.withHighlighter) run.styles.highlighter = &fake;
    });
    EXPECT_EQ(r.code, c.code);
    if (c.code == 0) continue;
    EXPECT_EQ(r.currentArg, c.arg);
    EXPECT_EQ(r.note.rfind(c.note, 0), 0u) << r.note;
    EXPECT_TRUE(r.bytes.empty());
  }
}

// The printable form with every character regular is the one line output makes without styles.
TEST(SourceStyles, UnstyledPrintableFormIsTheUsualOne) {
  SourceStyles styles;
  const TextStyle regular[32] = {};
  const char* lines[] = {"plain text",          "esc \x1b glyph", "\x1b\x1b&d0Dcommand\x1b\x1b&d@",
                         "form \x1b\rM symbol", "\x1b",           " lead and trail "};
  for (const char* line : lines) {
    EXPECT_EQ(makeStyledPrintable(styles, line, regular, styles.printable), -1);
  }
  styles.select[0] = "<R>";
  styles.select[1] = "<B>";
  styles.select[2] = "<I>";
  const char* text = "A \x1b\x1b&d0D\x1b\rMb\x1b  ";
  using enum TextStyle;
  // A, blank, the six bytes of the command, the symbol's three, b, the escape, two blanks.
  const TextStyle s[] = {Bold,    Regular, Regular, Regular, Regular, Regular, Regular, Regular,
                         Oblique, Oblique, Oblique, Regular, Oblique, Regular, Regular};
  char target[kStyledPrintSize];
  const int n = makeStyledPrintable(styles, text, s, target);
  char usual[kPrintLineSize];
  makePrintable(text, usual, kPrintLineSize);
  EXPECT_EQ(std::string(target, n), "<B>A \x1b&d0D<I>\x1b&p1X\x0d<R>b<I>\x1b&p1X\x1b<R>  ");
  EXPECT_EQ(std::string(usual),
            "A \x1b&d0D\x1b&p1X\x0d"
            "b\x1b&p1X\x1b  ");
}

}  // namespace
