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
  for (int code : {1, 3, 8, 21, -1, 255}) EXPECT_STREQ(terminationMessage(code), "No message");
}

TEST(Termination, ThrowsTheCodeAndShowsTheContext) {
  TestRun t;
  setCurrentArg(*t, "-C9");
  try {
    terminate(*t, 10);
    FAIL();
  } catch (const Termination& end) {
    EXPECT_EQ(end.code, 10);
    EXPECT_EQ(terminationOutput(*t, end), "-Ccols must be between 1 and 5\n-C9\n");
  }
  clearCurrentArg(*t);
  EXPECT_EQ(terminationOutput(*t, Termination{0, {}}), "Completed\n");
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
    TestRun t;
    setCurrentArg(*t, c.arg.c_str());
    EXPECT_EQ(terminationOutput(*t, Termination{16, {}}),
              std::string(terminationMessage(16)) + "\n" + c.shown + "\n");
  }
}

TEST(Termination, CurrentArgKeepsAtMost79Characters) {
  TestRun t;
  std::string text(200, 'a');
  setCurrentArg(*t, text.c_str());
  EXPECT_EQ(std::string(t->currentArg), std::string(79, 'a'));
}

}  // namespace
