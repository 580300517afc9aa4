#include "ui/header_editor.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/settings_block.h"
#include "tests/front_end_support.h"
#include "tests/pcl_reader.h"
#include "tests/test_backend.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

struct EditorTest : ::testing::Test {
  TestFrontEnd t;
  Screen& s = t->screen;
  TestBackend backend{s};

  void SetUp() override {
    detectDisplay(s);
    mouseInit(s);
    // Lines start blank up to column 79; insert mode shifts text only while the last column is a
    // space.
    for (HeaderLine& line : t->settings.headerLines.line) copyField80(line.text, "", true);
  }
  // Built up to the terminator, so its size also tells whether the 80 characters kept their end.
  std::string line(int l) { return t->settings.headerLines.line[l].text; }
  void setLine(int l, const std::string& text) {
    copyField80(t->settings.headerLines.line[l].text, text.c_str(), true);
  }
  // Runs the editor on the script, which ends with F3.
  void edit() {
    backend.extendedKey(key::kF3);
    editHeaders(*t, 707);
  }
  // A click on a line's own row selects just that line.
  void moveTo(int l, int column) { backend.click(column, headerLineRow(l)); }
};

TEST_F(EditorTest, ScreenLayout) {
  setLine(6, "File: %fnm");
  edit();
  EXPECT_EQ(rowText(s, 0, 7, 73),
            "Modify Headers  -  Edit header text for the top and bottom of each");
  EXPECT_EQ(rowText(s, 2, 7, 73),
            "the headers completely.           Press F1 for Help; F3 when done.");
  EXPECT_EQ(rowText(s, 0, 0, 7), "░░░░░░░");
  EXPECT_EQ(rowText(s, 5, 0, 41), "┌────── Top of Page Text (1 - 5 lines) ──");
  EXPECT_EQ(rowText(s, 12, 0, 35), "┌────── In-box Text (1 - 5 lines) ─");
  EXPECT_EQ(rowText(s, 19, 79, 80), "┐");
  EXPECT_EQ(rowText(s, 14, 0, 10), "File: %fnm");
  EXPECT_EQ(s.cells[14][0].attr, s.itemAttr);
  EXPECT_EQ(s.cells[6][0].attr, s.selectedAttr);  // the cursor starts on line 0, column 0
  for (int l = 0; l < 15; ++l) EXPECT_EQ(headerLineRow(l), (l / 5) * 7 + l % 5 + 6);
}

TEST_F(EditorTest, TypingInOverwriteMode) {
  moveTo(0, 78);
  backend.type("abc");
  edit();
  EXPECT_EQ(line(0).substr(78), "ab");
  EXPECT_EQ(line(1)[0], 'c');
  EXPECT_EQ(backend.beeps, (std::vector<Beep>{{100, 100}}));  // at the end of line 0
}

TEST_F(EditorTest, InsertModeAndItsRefusal) {
  setLine(2, "xyz");
  moveTo(2, 0);
  backend.extendedKey(key::kIns);
  backend.type("ab");
  edit();
  EXPECT_EQ(line(2).substr(0, 5), "abxyz");
  EditorTest::TearDown();
  std::string full(80, 'f');
  setLine(3, full);
  moveTo(3, 5);
  // Each run builds a new Editor in overwrite mode, so Ins is needed again. Q is then refused, the
  // line being full.
  backend.extendedKey(key::kIns);
  backend.type("Q");
  backend.extendedKey(key::kDel);  // the cursor stayed: Del takes column 5
  edit();
  EXPECT_EQ(line(3), std::string(79, 'f') + " ");
  EXPECT_EQ(backend.beeps.size(), 1u);
}

// Control keys never go into a line (their bytes would reach the printer as commands): Tab,
// Ctrl-L, Ctrl-A, Ctrl-S are refused with a beep, and Esc leaves the editor as F3 does. A
// symbol typed whose code is a control's is kept as the symbol.
TEST_F(EditorTest, DeleteBackspaceControlKeysAndEscape) {
  setLine(4, std::string(80, 'd'));
  moveTo(4, 79);
  backend.extendedKey(key::kDel);
  moveTo(5, 0);
  backend.key(8);  // Backspace at column 0: a beep
  for (int control : {9, 12, 1, 19}) backend.key(control);
  backend.type("P");
  backend.typeOutside(U'♪');
  backend.key(27);
  edit();
  EXPECT_EQ(line(4), std::string(79, 'd') + " ");
  EXPECT_EQ(line(5).substr(0, 3), "P\r ");
  EXPECT_EQ(rowText(s, headerLineRow(5), 0, 2), "P♪");
  EXPECT_EQ(backend.beeps, std::vector<Beep>(5, Beep{100, 100}));
  EXPECT_EQ(backend.scriptLeft(), 2u) << "F3 is left unread";
  EXPECT_EQ(backend.typeAheadDrops, 1);
}

TEST_F(EditorTest, CursorKeys) {
  struct Case {
    int fromLine, fromColumn;
    std::vector<int> scans;
    int line, column;
  };
  const Case cases[] = {
      {7, 3, {key::kPgUp}, 5, 3},
      {7, 3, {key::kPgUp, key::kPgUp}, 0, 3},
      {7, 3, {key::kPgUp, key::kPgUp, key::kPgUp}, 10, 3},
      {12, 4, {key::kPgDn}, 0, 4},
      {3, 4, {key::kPgDn}, 5, 4},
      {0, 9, {key::kUp}, 14, 9},
      {14, 9, {key::kDown}, 0, 9},
      {0, 0, {key::kLeft}, 14, 79},
      {14, 79, {key::kRight}, 0, 0},
      {9, 9, {key::kHome}, 0, 0},
      {2, 9, {key::kEnd}, 14, 0},
  };
  for (const Case& c : cases) {
    TestFrontEnd run;
    TestBackend b(run->screen);
    mouseInit(run->screen);
    b.click(c.fromColumn, headerLineRow(c.fromLine));
    for (int scan : c.scans) b.extendedKey(scan);
    b.type("#");
    b.extendedKey(key::kF3);
    for (HeaderLine& l : run->settings.headerLines.line) copyField80(l.text, "", true);
    editHeaders(*run, 707);
    EXPECT_EQ(run->settings.headerLines.line[c.line].text[c.column], '#')
        << c.fromLine << "," << c.fromColumn;
  }
}

TEST_F(EditorTest, ClicksLandOnTheLineBelow) {
  backend.click(33, 12);  // the in-box title: line 5
  backend.type("x");
  backend.click(40, 3);  // the instructions: line 0
  backend.type("y");
  backend.key(13);  // Enter: column 0 of the next line
  backend.type("z");
  edit();
  EXPECT_EQ(line(5)[33], 'x');
  EXPECT_EQ(line(0)[40], 'y');
  EXPECT_EQ(line(1)[0], 'z');
}

TEST_F(EditorTest, UnknownKeysBeepAndHelpRedraws) {
  backend.extendedKey(key::kF10);
  backend.extendedKey(key::kF1);
  backend.key(' ');  // closes the help window
  edit();
  // From F10 alone: the space went to the help window, not into the text.
  EXPECT_EQ(backend.beeps.size(), 1u);
  EXPECT_EQ(rowText(s, 5, 0, 1), "┌");  // drawn again after the help
}

// Every key at the edges of the lines, in both modes, and a click on every cell: the lines stay
// 80 characters long and nothing is written outside them.
TEST_F(EditorTest, AnyKeyAnywhere) {
  for (int insert = 0; insert < 2; ++insert) {
    if (insert) backend.extendedKey(key::kIns);
    for (int l : {0, 4, 5, 9, 10, 14}) {
      for (int column : {0, 1, 78, 79}) {
        for (int code = 1; code < 256; ++code) {
          if (code == 27) continue;  // Esc leaves
          moveTo(l, column);
          backend.key(code);
        }
        for (int scan = 0; scan < 256; ++scan) {
          if (scan == key::kF3 || scan == key::kF1) continue;
          moveTo(l, column);
          backend.extendedKey(scan);
        }
      }
    }
  }
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      backend.click(column, row, 1 + (row + column) % 2);
      backend.type("#");
    }
  }
  edit();
  EXPECT_EQ(backend.scriptLeft(), 0u);
  for (int l = 0; l < 15; ++l) EXPECT_EQ(line(l).size(), 80u) << l;
  EXPECT_EQ(rowText(s, 5, 0, 1), "┌");
}

// An edited line prints in the next job.
TEST(HeaderEditor, EditedLinesPrint) {
  TestFrontEnd t;
  TestBackend backend(t->screen);
  mouseInit(t->screen);
  for (HeaderLine& line : t->settings.headerLines.line) copyField80(line.text, "", true);
  backend.click(0, headerLineRow(5));
  backend.type("Box %pn");
  backend.extendedKey(key::kF3);
  editHeaders(*t, 707);
  ::Run& job = *t.job;
  prepareHeaders(job.headers, job.settings.headerLines, job.clock.now());
  EXPECT_EQ(job.headers.counts[1], 1);
  job.seq.boxNumber = 4;
  EXPECT_EQ(partText(job, HeaderKind::BoxTop, 5, 0), "Box   4");
}

}  // namespace
