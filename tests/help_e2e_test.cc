// Help and the header editor in a real terminal (tmux): F1 on a menu entry and on an option row,
// a refused value with its explanation, and a header line edited on screen that prints.
#include <gtest/gtest.h>

#include <string>

#include "tests/pcl_reader.h"
#include "tests/test_support.h"
#include "tests/tmux_session.h"

namespace {

class HelpInTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    dir.write("a.txt", "the text of the file\n");
  }
  // tilo with the menu, in the temporary directory; EXIT=<status> shows when it ends.
  std::string command(const std::string& args = "") const {
    return "cd " + dir.path + " && " + TILO_BINARY + " " + args + "; echo EXIT=$?; sleep 60";
  }
  TempDir dir;
};

TEST_F(HelpInTerminal, F1OnAMenuEntryAndOnAnOptionRow) {
  TmuxSession tmux(command());
  ASSERT_TRUE(tmux.waitFor("Print Now!")) << tmux.screen();
  tmux.keys({"Down", "F1"});  // help on "Quit Now!", the entry highlighted before F1
  ASSERT_TRUE(tmux.waitFor("Quit TILO without printing.")) << tmux.screen();
  tmux.keys({"Space"});
  tmux.keys({"F7", "F1"});  // the first row of the page layout screen: grid lines
  ASSERT_TRUE(tmux.waitFor("TILO draws lines around each page image box when you"))
      << tmux.screen();
  tmux.keys({"Space"});
  ASSERT_TRUE(tmux.waitGone("TILO draws lines around each page image box")) << tmux.screen();
  tmux.keys({"Escape"});
  ASSERT_TRUE(tmux.waitGone("Grid lines")) << tmux.screen();
  tmux.keys({"F3"});
  ASSERT_TRUE(tmux.waitFor("EXIT=0")) << tmux.screen();
  EXPECT_NE(tmux.screen().find("Completed"), std::string::npos);
}

TEST_F(HelpInTerminal, ARefusedValueIsExplained) {
  TmuxSession tmux(command());
  ASSERT_TRUE(tmux.waitFor("Print Now!")) << tmux.screen();
  tmux.keys({"F6", "T"});  // the tab row, at 8
  ASSERT_TRUE(tmux.waitFor("Tab to 8")) << tmux.screen();
  tmux.keys({"+"});
  ASSERT_TRUE(tmux.waitFor("Tab to 9")) << tmux.screen();
  tmux.keys({"+"});
  ASSERT_TRUE(tmux.waitFor("The value for tabs must be in the")) << tmux.screen();
  EXPECT_NE(tmux.screen().find("range of 1 to 9.  You cannot exceed"), std::string::npos);
  tmux.keys({"Space"});
  ASSERT_TRUE(tmux.waitFor("Tab to 9")) << tmux.screen();
  tmux.keys({"Escape"});
  ASSERT_TRUE(tmux.waitGone("Tab to 9")) << tmux.screen();
  tmux.keys({"F3"});
  ASSERT_TRUE(tmux.waitFor("EXIT=0")) << tmux.screen();
}

TEST_F(HelpInTerminal, AHeaderLineEditedOnScreenPrints) {
  TmuxSession tmux(command("-M -DPRINTER a.txt"));
  ASSERT_TRUE(tmux.waitFor("Print Now!")) << tmux.screen();
  tmux.keys({"F7", "H", "Enter"});
  ASSERT_TRUE(tmux.waitFor("In-box Text (1 - 5 lines)")) << tmux.screen();
  tmux.keys({"NPage", "Down", "Down"});  // the third in-box line
  tmux.literal("Edited on the screen");
  tmux.keys({"F3"});
  ASSERT_TRUE(tmux.waitFor("About the Page Layout")) << tmux.screen();
  tmux.keys({"Escape"});
  ASSERT_TRUE(tmux.waitFor("Name the Files")) << tmux.screen();
  tmux.keys({"F2"});
  ASSERT_TRUE(tmux.waitFor("EXIT=0")) << tmux.screen();
  PclJob job = readPcl(readFile(dir.file("PRINTER")));
  ASSERT_FALSE(job.sheets.empty());
  std::string texts = describeTexts(job.sheets[0]);
  EXPECT_NE(texts.find(":Edited on the screen\n"), std::string::npos) << texts;
  EXPECT_NE(texts.find(":the text of the file\n"), std::string::npos);
}

}  // namespace
