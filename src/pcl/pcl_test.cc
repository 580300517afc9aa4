#include "pcl/pcl.h"

#include <gtest/gtest.h>

#include "tests/memory_device.h"
#include "tests/test_support.h"

namespace {

std::string capture(const std::function<void(OutStream&)>& fn) {
  std::string bytes;
  OutStream s;
  attachMemory(s, &bytes);
  fn(s);
  s.flush();
  return bytes;
}

TEST(Pcl, CatalogueIsIndexedByItsOperations) {
  for (int i = 0; i < pclCatalogueSize; ++i) {
    EXPECT_EQ(static_cast<int>(pclCatalogue[i].id), i);
  }
  EXPECT_EQ(static_cast<int>(Pcl::BackSide), pclCatalogueSize - 1);
}

TEST(Pcl, CommandsByteForByte) {
  struct Case {
    std::function<void(OutStream&)> send;
    std::string bytes;
  };
  const Case cases[] = {
      {[](OutStream& s) { printAt(s, 65, 170, "Hello"); }, "~*p65x170YHello"},
      {[](OutStream& s) { printAt(s, -5, 0, ""); }, "~*p-5x0Y"},
      {[](OutStream& s) { moveCursor(s, 1250, 1675); }, "~*p1250x1675Y"},
      {[](OutStream& s) { solidRectangle(s, 1150, 3); }, "~*c1150A~*c3B~*c0P"},
      {[](OutStream& s) { selectBuiltinFont(s, 0); }, "~(10U~(s0p21.43h5.76v0s0b3T"},
      {[](OutStream& s) { selectBuiltinFont(s, 1); }, "~(10U~(s1p21.43h5.76v0s0b3T"},
      {[](OutStream& s) { selectHeaderFont(s, 1); }, "~&l1O~(10U~(s0p10h12v0s0b3T"},
      {[](OutStream& s) { sendPcl(s, Pcl::SelectById, {16384}); }, "~(16384X"},
      {[](OutStream& s) { sendReset(s); }, "~E"},
      {[](OutStream& s) { sendFormFeed(s); }, "\f"},
      {[](OutStream& s) { sendPcl(s, Pcl::FontId, {16385}); }, "~*c16385D"},
      {[](OutStream& s) { sendPcl(s, Pcl::BuiltinDescriptor); }, "~)s64W"},
      {[](OutStream& s) {
         sendPcl(s, Pcl::CharacterCode, {65});
         sendPcl(s, Pcl::CharacterData, {64});
       },
       "~*c65E~(s64W"},
      {[](OutStream& s) { sendPcl(s, Pcl::MakeBuiltinPermanent, {16384}); }, "~*c16384d5F"},
      {[](OutStream& s) { sendPcl(s, Pcl::MakeUserPermanent); }, "~*c5F"},
      {[](OutStream& s) {
         sendPcl(s, Pcl::UnderlineOn);
         sendPcl(s, Pcl::UnderlineOff);
       },
       "~&d0D~&d@"},
      {[](OutStream& s) { sendPcl(s, Pcl::TransparentEscape); }, "~&p1X~"},
      {[](OutStream& s) {
         sendPcl(s, Pcl::SelectResident, {0, "10U", 0, "25.00", "5.04", 0, -3, 4148});
       },
       "~&l0O~(10U~(s0p25.00h5.04v0s-3b4148T"},
  };
  for (const Case& c : cases) EXPECT_EQ(capture(c.send), esc(c.bytes));
}

// Every form sends the bytes of its command string, with too few, enough and too many
// arguments of either kind; a line feed in a text argument is translated in text mode, and only
// there.
TEST(Pcl, SentCommandsAreTheirCommandStrings) {
  const std::initializer_list<PclArg> argumentLists[] = {
      {},
      {7},
      {-12, "a\nb", 2147483647, "", -2147483647 - 1, "x", 0, 9999, 10000},
      {"t\n", 5, "u", 6, "v", 7, "w", 8, "z"},
  };
  for (bool textMode : {false, true}) {
    for (int i = 0; i < pclCatalogueSize; ++i) {
      for (const auto& args : argumentLists) {
        std::string expected = pclCommand(static_cast<Pcl>(i), args);
        if (textMode) {
          for (std::size_t at = 0; (at = expected.find('\n', at)) != std::string::npos; at += 2) {
            expected.insert(at, 1, '\r');
          }
        }
        const std::string sent = capture([&](OutStream& s) {
          s.setTextMode(textMode);
          sendPcl(s, static_cast<Pcl>(i), args);
        });
        EXPECT_EQ(sent, expected) << pclCatalogue[i].form << " with " << args.size();
      }
    }
  }
}

// The numbers kept formatted from line to line never outlive their values: a run of lines, bars
// and pieces whose positions and sizes repeat and change gives the bytes of the plain forms.
TEST(Pcl, LineFormsGiveThePlainBytes) {
  struct Step {
    char kind;  // 'l' line, 'p' piece, 'b' bar
    int x, y, width, height;
    std::string text;
  };
  const std::string longText(700, 'L');
  std::vector<Step> steps = {
      {'l', 65, 118, 0, 0, "first"},    {'b', 65, 124, 1120, 22, ""},
      {'l', 65, 140, 0, 0, "second"},   {'l', 65, 140, 0, 0, ""},
      {'p', 65, 140, 0, 0, "a"},        {'p', 120, 140, 0, 0, "b"},
      {'l', 65, 162, 0, 0, longText},   {'p', 9999, 10000, 0, 0, longText},
      {'b', 65, 146, 1120, 22, ""},     {'b', 65, 168, 1120, 28, ""},
      {'b', 1240, 168, 980, 28, ""},    {'l', 1240, 162, 0, 0, "other box"},
      {'l', -7, -2147483647, 0, 0, ""}, {'b', -7, 0, -1, 2147483647, ""},
      {'l', 0, 0, 0, 0, "zero"},        {'b', 0, 0, 0, 0, ""},
  };
  const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-=";
  for (int n : {0, 1, 3, 4, 7, 8, 9, 15, 16, 17, 31, 32, 33, 48, 63, 64, 65, 66}) {
    steps.push_back({'p', 100 + n, 500, 0, 0, (letters + letters).substr(0, n)});
  }
  TestRun t;  // the plain forms go to its printer
  OutStream& a = t->streams.printer;
  std::string kept;
  OutStream b;
  attachMemory(b, &kept);
  LineForms forms;
  for (const Step& s : steps) {
    if (s.kind == 'b') {
      shadeRectangle(a, s.x, s.y, s.width, s.height);
      shadeRectangle(b, forms, s.x, s.y, s.width, s.height);
    } else {
      printPlainAt(a, s.x, s.y, s.text);
      if (s.kind == 'l') {
        printPlainAt(b, forms, s.x, s.y, s.text);
      } else {
        LinePieces(b, s.y).print(s.x, s.text);
      }
    }
  }
  b.flush();
  EXPECT_EQ(kept, t.bytes());
}

TEST(Pcl, JobSetUpPerPaperAndSides) {
  struct Case {
    Sides sides;
    int paper;
    std::string bytes;
  };
  const Case cases[] = {
      {Sides::Both, 1, "~E~&l0O~&l2A~&l0E~&l66F~&l0L"},
      {Sides::OddOnly, 2, "~E~&l0O~&l1A~&l0E~&l63F~&l0L"},
      {Sides::EvenOnly, 3, "~E~&l0O~&l3A~&l0E~&l84F~&l0L"},
      {Sides::Both, 4, "~E~&l0O~&l26A~&l0E~&l70F~&l0L"},
      {Sides::DuplexSideEdge, 5, "~E~&l1S~&l1O~&l2A~&l0E~&l66F~&l0L"},
      {Sides::DuplexTopEdge, 6, "~E~&l2S~&l1O~&l1A~&l0E~&l63F~&l0L"},
      {Sides::Both, 7, "~E~&l1O~&l3A~&l0E~&l84F~&l0L"},
      {Sides::Both, 8, "~E~&l1O~&l26A~&l0E~&l70F~&l0L"},
      {Sides::Both, 0, "~E~&l0O~&l2A~&l0E~&l66F~&l0L"},
      {Sides::Both, 12, "~E~&l0O~&l2A~&l0E~&l66F~&l0L"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(capture([&](OutStream& s) { sendJobSetup(s, c.sides, c.paper); }), esc(c.bytes))
        << c.paper;
  }
}

TEST(Pcl, BoxOutlineOnlyWithGridLines) {
  Settings settings;
  EXPECT_EQ(capture([&](OutStream& s) { drawBoxOutline(s, settings, 50, 100, 1150, 1525, 3); }),
            esc("~*p50x100Y~*c1150A~*c3B~*c0P~*c3A~*c1525B~*c0P"
                "~*p50x1622Y~*c1150A~*c3B~*c0P~*p1197x100Y~*c3A~*c1525B~*c0P"));
  settings.gridLines = false;
  EXPECT_EQ(capture([&](OutStream& s) {
              drawBoxOutline(s, settings, 50, 100, 1150, 1525, 3);
              shadeRectangle(s, 65, 102, 1120, 22);
            }),
            esc("~*p65x102Y~*c1120a22B~*c5g2P"));
}

TEST(OutStream, TextModeTranslatesLineFeeds) {
  std::string bytes;
  OutStream s;
  attachMemory(s, &bytes);
  s.write("a\nb");
  s.setTextMode(true);
  s.write("c\nd\n");
  s.put('\n');
  s.flush();
  EXPECT_EQ(bytes, "a\nbc\r\nd\r\n\r\n");
}

}  // namespace
