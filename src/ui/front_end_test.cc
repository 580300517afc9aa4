// The job as the front end's screen shows it: the status rows of the file search, the page
// boxes and the font download, and the lines for the user on row 0.
#include "ui/front_end.h"

#include <gtest/gtest.h>

#include "platform/unicode_text.h"
#include "tests/front_end_support.h"
#include "tests/test_backend.h"

namespace {

TEST(ScreenView, StatusRowsOfTheJob) {
  TestFrontEnd t;
  JobView& view = t->screenView;
  Screen& s = t->screen;
  view.specificationBegins("notes/*.txt");
  EXPECT_EQ(trimmedRow(s, 10), "File specification: notes/*.txt");
  EXPECT_EQ(s.cells[10][3].attr, s.itemAttr);
  view.noMatchingFiles();
  EXPECT_EQ(trimmedRow(s, 11), "   Warning: No matching files.");
  EXPECT_EQ(s.cells[11][3].attr, s.hotKeyAttr);
  view.fileBegins("notes/caf\xc3\xa9.txt");  // a name in the bytes of the file system
  EXPECT_EQ(trimmedRow(s, 11), "Printing File: notes/café.txt");
  view.pageBoxBegins("a.txt", 12);
  EXPECT_EQ(trimmedRow(s, 11), "File: a.txt    Page box: 12");
  // Names beyond the code page show as themselves, a wide character in two cells.
  view.fileBegins("Ωμέγα Жук — 漢.txt");
  EXPECT_EQ(trimmedRow(s, 11), "Printing File: Ωμέγα Жук — 漢.txt");
  EXPECT_EQ(s.cells[11][15].ch, 0xEA);  // Ω is in the code page
  EXPECT_EQ(s.cells[11][16].u, U'μ');
  EXPECT_EQ(s.cells[11][27].u, U'漢');
  EXPECT_EQ(s.cells[11][28].u, kRightHalf);
  EXPECT_EQ(s.cells[11][29].ch, '.');
  view.pageBoxBegins(toInternal("Жук.txt"), 3);  // as the headers hold it
  EXPECT_EQ(trimmedRow(s, 11), "File: Жук.txt    Page box: 3");
  // One that would cross the row's end is left to a blank.
  view.fileBegins(std::string(64, 'x') + "漢");
  EXPECT_EQ(s.cells[11][79].ch, ' ');
  EXPECT_EQ(s.cells[11][79].u, 0u);
  view.fontDownload("Downloading TILO Portrait Fixed Space font id 7 to LPT1...Completed");
  EXPECT_EQ(trimmedRow(s, 10),
            "Downloading TILO Portrait Fixed Space font id 7 to LPT1...Completed");
}

TEST(ScreenView, LinesForTheUserWaitForTheNormalScreen) {
  TestFrontEnd t;
  TestBackend backend(t->screen);
  t->screenView.userLine("Font select: x");
  t->screenView.userLine("Settings saved");
  EXPECT_EQ(trimmedRow(t->screen, 0), "Settings saved");
  EXPECT_EQ(t->deferredOutput, (std::vector<std::string>{"Font select: x\n", "Settings saved\n"}));
  t->screen.backend = nullptr;
}

}  // namespace
