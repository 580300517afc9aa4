#include "base/termination.h"

#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace {

TEST(Termination, MessagesOfTheTable) {
  EXPECT_STREQ(terminationMessage(0), "Completed");
  EXPECT_STREQ(terminationMessage(4), "Bad - code;  enter TILO with no args for list");
  EXPECT_STREQ(terminationMessage(10), "-Ccols must be between 1 and 5");
  EXPECT_STREQ(terminationMessage(18), ".IN filename - can't open file ");
  EXPECT_STREQ(terminationMessage(19), ".IN - nesting limit exceeded");
  EXPECT_STREQ(terminationMessage(20), "No file to print; nothing was sent to the printer");
  EXPECT_STREQ(terminationMessage(21), "A settings file cannot be used");
  EXPECT_STREQ(terminationMessage(22), "Unable to save settings");
  for (int code : {1, 3, 8, 23, -1, 255}) EXPECT_STREQ(terminationMessage(code), "No message");
}

TEST(Termination, ThrowsTheCodeAndShowsTheContext) {
  try {
    terminate(10, "-C9");
    FAIL();
  } catch (const Termination& end) {
    EXPECT_EQ(end.code, 10);
    EXPECT_EQ(terminationOutput(end), "-Ccols must be between 1 and 5\n-C9\n");
  }
  EXPECT_EQ(terminationOutput(Termination{0, {}, {}, {}}), "Completed\n");
  // A context that begins with a blank shows nothing, and the note stands under the context.
  EXPECT_EQ(terminationOutput(terminationOf([] { terminate(5, " x", "what to do"); })),
            std::string(terminationMessage(5)) + "\nwhat to do\n");
  EXPECT_EQ(terminationOutput(terminationOf([] { terminate(5, "LPT1", "what to do"); })),
            std::string(terminationMessage(5)) + "\nLPT1\nwhat to do\n");
  // A text in place of the message shows alone.
  EXPECT_EQ(terminationOutput(terminationOf([] { finishWithText("tilo 3.3\n"); })), "tilo 3.3\n");
  // The run's view hears of the end of every termination but one that asked only for a text, and
  // only once, whoever catches it.
  struct Ends : JobView {
    std::vector<int> codes;
    void runEnds(int code) override { codes.push_back(code); }
  } view;
  for (Termination t :
       {terminationOf([] { terminate(0); }), terminationOf([] { terminate(5, "LPT1"); }),
        terminationOf([] { finishWithText("x\n"); })}) {
    tellView(view, t);
    tellView(view, t);
  }
  EXPECT_EQ(view.codes, (std::vector<int>{0, 5}));
}

// The context line comes from outside (a name, a line of a file): on the terminal its control
// bytes and the symbols decoded into a line show as glyphs, a line feed inside it as "?".
TEST(Termination, TheContextShowsControlsAsGlyphs) {
  struct Case {
    std::string arg;
    std::string shown;
  };
  const Case cases[] = {
      {".XX \x1b]0;title\x07\n", ".XX ←]0;title•\n"},  // a line of a file keeps its end
      {"font\x1b[2J.sfp", "font←[2J.sfp"},
      {"a\nb\tc", "a?b○c"},
      {".XX \x1b\rM\x1b\r[\n", ".XX ♪←\n"},  // symbols decoded into the line
      {"caf\xc3\xa9", "caf\xc3\xa9"},        // other bytes as they are
  };
  for (const Case& c : cases) {
    EXPECT_EQ(terminationOutput(terminationOf([&] { terminate(16, c.arg.c_str()); })),
              std::string(terminationMessage(16)) + "\n" + c.shown + "\n");
  }
}

TEST(Termination, TheContextKeepsAtMost79Characters) {
  std::string text(200, 'a');
  EXPECT_EQ(terminationOf([&] { terminate(16, text.c_str()); }).context, std::string(79, 'a'));
}

}  // namespace
