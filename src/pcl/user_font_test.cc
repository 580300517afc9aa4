#include "pcl/user_font.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "base/settings_block.h"
#include "tests/pcl_reader.h"
#include "tests/test_support.h"

namespace {

// A soft font file built to order: the descriptor command and a descriptor of `size` bytes, then
// the characters, each with a 16-byte character descriptor and `raster` bytes of bitmap.
struct FontSpec {
  int size = 64;
  int cellHeight = 24;
  int orientation = 0;
  int spacing = 0;
  int symbolSet = 341;
  int pitch = 48;  // quarter dots
  int style = 0;
  int weight = 0;
  int typeface = 4148 % 256;
  struct Char {
    int code, deltaX, raster = 240;
  };
  std::vector<Char> characters = {{'A', 40}, {'B', 56}};
};

std::string u16(int v) {
  return {static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)};
}

std::string character(int code, int deltaX, int raster) {
  std::string data = std::string{4, 0, 14, 1, 0, 0} + u16(0) + u16(18) + u16(16) + u16(24) +
                     u16(deltaX) + std::string(raster, '\x55');
  return "\x1b*c" + std::to_string(code) + "E\x1b(s" + std::to_string(data.size()) + "W" + data;
}

std::string makeFont(const FontSpec& f) {
  std::string d(f.size, '\0');
  d.replace(0, 2, u16(f.size));
  d[3] = 2;
  d.replace(10, 2, u16(f.cellHeight));
  d[12] = static_cast<char>(f.orientation);
  d[13] = static_cast<char>(f.spacing);
  d.replace(14, 2, u16(f.symbolSet));
  d.replace(16, 2, u16(f.pitch));
  d[23] = static_cast<char>(f.style);
  d[24] = static_cast<char>(f.weight);
  d[25] = static_cast<char>(f.typeface);
  std::string font = "\x1b)s" + std::to_string(f.size) + "W" + d;
  for (const auto& c : f.characters) font += character(c.code, c.deltaX, c.raster);
  return font;
}

struct Loaded {
  int code = -1;
  std::string printed;
  std::string currentArg;
  std::string lines;  // for the user, each with a line end
  std::unique_ptr<TestRun> test;
  Run* run = nullptr;
};

Loaded load(const std::string& contents, bool send, bool permanent = false) {
  TempDir d;
  d.write("font.sfp", contents);
  Loaded l;
  l.test = std::make_unique<TestRun>();
  TestRun& t = *l.test;
  l.run = t.run.get();
  t->settings.permanentFont = permanent;
  t->streams.printer.setTextMode(true);
  RecordingView view;
  t->view = &view;
  const Termination end = terminationOf([&] {
    loadUserFont(t->streams.printer, t->metrics, t->bodyFont, t->settings, t->progress(), 77,
                 d.file("font.sfp") + "   ", send);
  });
  l.code = end.code;
  l.currentArg = end.context;
  t->view = &t->quiet;
  for (const std::string& e : view.events) {
    if (e.rfind("line ", 0) == 0) l.lines += e.substr(5) + "\n";
  }
  l.printed = t.bytes();
  return l;
}

TEST(UserFont, ResidentFixedFontIsSelectedByItsAttributes) {
  FontSpec f;
  f.weight = -3 & 0xFF;  // a light stroke: a signed byte
  Loaded l = load(makeFont(f), false);
  std::string out = l.lines;
  ASSERT_EQ(l.code, -1);
  std::string selection = esc("~&l0O~(10U~(s0p25.00h5.76v0s-3b52T");
  EXPECT_EQ(l.printed, selection);
  // The user reads the escapes as their glyphs; the terminal never gets them.
  EXPECT_EQ(out, "Font select: ←&l0O←(10U←(s0p25.00h5.76v0s-3b52T\n");
  EXPECT_EQ(l.run->metrics.charWidth, 12);
  EXPECT_EQ(l.run->metrics.lineHeight, 24);
  for (int w : l.run->metrics.charWidths) EXPECT_EQ(w, 12);
  EXPECT_FALSE(l.run->settings.proportional);
  EXPECT_EQ(l.run->bodyFont.selection, selection);
}

TEST(UserFont, PitchAndHeightInTheSelection) {
  struct Case {
    int pitch, cellHeight;
    const char* text;
  };
  const Case cases[] = {
      {56, 24, "21.42h5.76v"}, {48, 21, "25.00h5.04v"}, {120, 50, "10.00h12.00v"}};
  for (const Case& c : cases) {
    FontSpec f;
    f.pitch = c.pitch;
    f.cellHeight = c.cellHeight;
    Loaded l = load(makeFont(f), false);
    EXPECT_NE(l.printed.find(c.text), std::string::npos) << l.printed;
  }
}

TEST(UserFont, DownloadSendsTheFileUnchanged) {
  FontSpec f;
  f.spacing = 1;
  std::string font = makeFont(f);
  Loaded l = load(font, true, true);
  ASSERT_EQ(l.code, -1);
  EXPECT_EQ(l.printed, esc("~*c77D") + font + esc("~*c5F~(77X"));
  const TextMetrics& m = l.run->metrics;
  EXPECT_TRUE(l.run->settings.proportional);
  EXPECT_EQ(m.charWidths['A'], 10);
  EXPECT_EQ(m.charWidths['B'], 14);
  EXPECT_EQ(m.charWidths['C'], 12);  // codes the font lacks keep the pitch
  EXPECT_EQ(m.charWidth, 14);        // the widest of the pitch and the advances
  EXPECT_EQ(l.run->bodyFont.selection, esc("~(77X"));
  EXPECT_TRUE(l.run->bodyFont.onPrinterStream);
  // The printer stream is back in text mode afterwards.
  EXPECT_TRUE(l.run->streams.printer.textMode());
}

TEST(UserFont, LayoutOfTheFile) {
  // A three-digit descriptor size moves the descriptor to byte 7.
  FontSpec big;
  big.size = 120;
  Loaded l = load(makeFont(big), true);
  EXPECT_EQ(l.code, -1);
  // A small last character after a short read is still taken; fewer than 32 stray bytes are
  // ignored.
  FontSpec small;
  small.characters = {{'A', 40}, {'B', 40, 1}, {'C', 80, 1}};
  l = load(makeFont(small), true);
  EXPECT_EQ(l.code, -1);
  EXPECT_EQ(l.run->metrics.charWidths['C'], 20);
  l = load(makeFont(FontSpec{}) + "trailing", true);
  EXPECT_EQ(l.code, -1);
}

TEST(UserFont, BadFiles) {
  FontSpec f;
  const std::string good = makeFont(f);
  struct Case {
    std::string name;
    std::string contents;
  };
  FontSpec zeroPitch;
  zeroPitch.pitch = 1;
  std::string badCode = good;
  badCode.replace(good.find("\x1b*c65E"), 6, "\x1b*c256E");
  std::string fourDigits = good;
  fourDigits.replace(good.find("\x1b(s256W"), 7, "\x1b(s0256W");
  std::string zeroCount = good;
  zeroCount.replace(good.find("\x1b(s256W"), 7, "\x1b(s0W");
  const Case cases[] = {
      {"empty", ""},
      {"255 bytes", good.substr(0, 255)},
      {"not a font", std::string(1000, 'x')},
      {"truncated inside a character", good.substr(0, good.size() - 10)},
      {"garbage after the last character", good + std::string(40, 'g')},
      {"a code above 255", badCode},
      {"a four-digit count", fourDigits},
      {"a count of 0", zeroCount},
      {"a pitch of 0", makeFont(zeroPitch)},
      {"no size", "\x1b)sW" + std::string(300, '\0')},
      {"a huge descriptor size", "\x1b)s999W" + std::string(300, '\0')},
  };
  for (const Case& c : cases) {
    Loaded l = load(c.contents, true);
    EXPECT_EQ(l.code, 15) << c.name;
    EXPECT_NE(l.currentArg.find("font.sfp"), std::string::npos) << c.name;
  }
}

TEST(UserFont, MissingFile) {
  TestRun t;
  // The name is shown without the blanks that pad it.
  const Termination end = terminationOf([&] {
    loadUserFont(t->streams.printer, t->metrics, t->bodyFont, t->settings, t->progress(), 1,
                 "/no/such.sfp  ", true);
  });
  EXPECT_EQ(end.code, 14);
  EXPECT_EQ(end.context, "/no/such.sfp");
  // A name stored in the settings block is padded to 80 characters.
  JobResult r = printJob({{"a.txt", "x\n"}}, {}, false, [](char* block) {
    std::memcpy(block + blockField(BlockFieldId::UserFont).offset, "/no/such.sfp", 12);
  });
  EXPECT_EQ(r.code, 14);
  EXPECT_EQ(r.currentArg, "/no/such.sfp");
  EXPECT_EQ(terminationCode([&] {
              loadUserFont(t->streams.printer, t->metrics, t->bodyFont, t->settings, t->progress(),
                           1, "", true);
            }),
            14);
  TempDir d;
  EXPECT_EQ(terminationCode([&] {
              loadUserFont(t->streams.printer, t->metrics, t->bodyFont, t->settings, t->progress(),
                           1, d.path, true);
            }),
            15);  // a directory
}

// Printing with a user font: the box takes its text width from the box, the font is selected by
// ID after each sheet header, on the printer stream even while a sheet is skipped.
TEST(UserFont, PrintingWithAUserFont) {
  TempDir d;
  FontSpec f;
  d.write("font.sfp", makeFont(f));
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line\n";
  JobResult r = printJob({{"a.txt", text}}, {"-N" + d.file("font.sfp"), "-C1", "-R1", "-E"}, true);
  ASSERT_EQ(r.code, 0) << r.currentArg;
  PclJob job = readPcl(r.bytes);
  ASSERT_FALSE(job.sheets.empty());
  EXPECT_NE(job.commands.find("~*c16384D"), std::string::npos);
  // Sheet 1 is skipped: only its font reselection reached the printer.
  std::size_t selections = 0;
  for (std::size_t at = 0; (at = job.commands.find("~(16384X", at)) != std::string::npos; ++at) {
    ++selections;
  }
  EXPECT_GE(selections, 3u);  // after the download, after sheet 1's header, after sheet 2's
}

}  // namespace
