// Tests of the main menu, driven by scripted keys and clicks: the screen it draws (rows as text
// plus the attributes that matter), where each key and click moves the highlight, and what the
// entries do. A menu whose script runs out ends with ScriptEnded, leaving its screen to read.
#include "ui/main_menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/front_end_support.h"
#include "tests/test_backend.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

// Function keys have consecutive scan codes, so F7 is F1 plus 6.
constexpr int kF2 = key::kF1 + 1, kF5 = key::kF1 + 4, kF7 = key::kF1 + 6;

// A step of a script: a character, an extended key or a left click.
struct Step {
  // The kind decides which fields count: a character or extended key uses code, a click uses
  // column and row.
  enum Kind { Char, Ext, Click } kind;
  int code;
  int column = 0, row = 0;
};
Step ch(int c) {
  return {Step::Char, c};
}
Step ext(int scan) {
  return {Step::Ext, scan};
}
Step click(int column, int row) {
  return {Step::Click, 0, column, row};
}

// One run of the menu over a script, on a fresh run with the delivered settings.
struct Menu {
  TestFrontEnd t;
  Screen& s = t->screen;
  TestBackend backend{s};
  bool returned = false;  // the menu returned to print
  int code = -1;          // the termination code, when it ended the run

  explicit Menu(const std::vector<Step>& steps, bool colours = true) {
    // With the title "TILO " in front, this version makes exactly the eight characters the banner
    // has room for.
    std::strcpy(t->version, "3.3");
    backend.idlePollLimit = 50;
    // Must be set before detectDisplay, which is where the choice of colours takes effect.
    backend.colours = colours;
    detectDisplay(s);
    backend.pause();  // mouseInit reads the mouse once: a first click must come after that
    // The steps are queued here but the menu starts in run(), so a test can still change settings
    // or the program path in between.
    for (const Step& st : steps) {
      if (st.kind == Step::Char) backend.key(st.code);
      if (st.kind == Step::Ext) backend.extendedKey(st.code);
      if (st.kind == Step::Click) backend.click(st.column, st.row);
    }
  }

  // There are three ways out. A return sets returned, a termination sets code, and a script that
  // runs out sets neither, leaving the menu as it was while waiting for the next key.
  Menu& run() {
    try {
      runMainMenu(*t);
      returned = true;
    } catch (const ScriptEnded&) {
    } catch (const Termination& e) {
      code = e.code;
    }
    return *this;
  }

  // The entries drawn with double lines (their top-left corners).
  int highlightedBoxes() const {
    int n = 0;
    for (int r = 9; r <= 21; r += 3) {
      // 0xC9 is the top-left double corner, and the comparison adds 1 for each one found. The
      // empty slot at the bottom left holds background and adds nothing.
      for (int c : {5, 43}) n += s.cells[r][c].ch == 0xC9;
    }
    return n;
  }
};

// Built by appending, because the shade character takes three bytes in UTF-8 and cannot be given
// as a single char to repeat.
std::string shade(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "░";
  return out;
}

TEST(MainMenu, StartsWithPrintNowHighlighted) {
  // With no steps at all the menu draws itself, waits and ends with ScriptEnded.
  Menu m({});
  m.run();
  ASSERT_FALSE(m.returned);
  EXPECT_EQ(m.t->menu.menuCurrent, 2);
  const std::string empty = shade(38);
  const std::vector<std::string> rows = {
      "┌─────┬─────────────────────────┐░░░░░┌─────┬─────────────────────────┐",
      "│ F 1 │ Get Help (Any Time)     │░░░░░│ F 6 │ About the Input         │",
      "└─────┴─────────────────────────┘░░░░░└─────┴─────────────────────────┘",
      "╔═════╦═════════════════════════╗░░░░░┌─────┬─────────────────────────┐",
      "║ F 2 ║ Print Now!              ║░░░░░│ F 7 │ About the Page Layout   │",
      "╚═════╩═════════════════════════╝░░░░░└─────┴─────────────────────────┘",
      "┌─────┬─────────────────────────┐░░░░░┌─────┬─────────────────────────┐",
      "│ F 3 │ Quit Now!               │░░░░░│ F 8 │ About the Printing Style│",
      "└─────┴─────────────────────────┘░░░░░└─────┴─────────────────────────┘",
      "┌─────┬─────────────────────────┐░░░░░┌─────┬─────────────────────────┐",
      "│ F 5 │ Customize TILO.EXE      │░░░░░│ F 9 │ About the Printer       │",
      "└─────┴─────────────────────────┘░░░░░└─────┴─────────────────────────┘",
      shade(33) + "░░░░░┌─────┬─────────────────────────┐",
      shade(33) + "░░░░░│ F10 │ Name the Files          │",
      shade(33) + "░░░░░└─────┴─────────────────────────┘",
  };
  for (int r = 9; r <= 23; ++r) {
    // Two boxes of 33 cells and a gap of 5 make 71; margins of 5 and 4 complete the 80 columns.
    EXPECT_EQ(rowText(m.s, r), shade(5) + rows[r - 9] + shade(4)) << "row " << r;
  }
  EXPECT_EQ(rowText(m.s, 24), shade(80));
  // Key name and label in the highlight for the current entry, the item attribute elsewhere; the
  // blanks beside the key name and every line character in the normal attribute.
  const auto attrs = [&](int row, int from) {
    return rowAttrs(m.s, row, from, from + 33, {{0x70, 'i'}, {0x71, 'n'}});
  };
  // All 33 cells read 'n' because the highlight here has the same attribute, 0x71, as the line
  // characters.
  EXPECT_EQ(attrs(13, 5), std::string(33, 'n'));
  // Border and blank, three cells of key name, then blank, line and blank, 24 cells of label and
  // the right border: 33 in all.
  EXPECT_EQ(attrs(10, 5), "nniiinnn" + std::string(24, 'i') + "n");
  EXPECT_EQ(attrs(22, 43), "nniiinnn" + std::string(24, 'i') + "n");
  EXPECT_TRUE(m.backend.mouseStarted);
}

TEST(MainMenu, MonochromeHighlightIsReverseVideo) {
  Menu m({ext(key::kDown)}, false);
  m.run();
  const auto attrs = [&](int row) { return rowAttrs(m.s, row, 5, 38, {{0x07, '.'}, {0x70, 'R'}}); };
  // Down has moved the highlight from entry 2 to entry 3, whose text is on row 16; row 13 must be
  // back to plain.
  EXPECT_EQ(attrs(16), "..RRR..." + std::string(24, 'R') + ".");
  EXPECT_EQ(attrs(13), std::string(33, '.'));
}

TEST(MainMenu, KeysAndClicksMoveTheHighlight) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    // The entry highlighted when the script ends. Each script starts from entry 2: Home, Right, Up
    // passes through 1 and 6 and ends at 5, the entry before 6 in the table and not the one above
    // it on the screen.
    int current;
    // One beep for each step that does nothing; in the case of keys without a meaning, '4', 'x',
    // the blank, F4 (62) and F11 make five.
    int beeps;
  } cases[] = {
      {"Down from Quit Now! to Customize", {ext(key::kDown), ext(key::kDown)}, 5, 0},
      {"Down from Name the Files to Get Help", {ext(key::kEnd), ext(key::kDown)}, 1, 0},
      {"Up from About the Input", {ext(key::kHome), ext(key::kRight), ext(key::kUp)}, 5, 0},
      {"Up from Get Help", {ext(key::kHome), ext(key::kUp)}, 10, 0},
      {"PgDn in the left column", {ext(key::kPgDn)}, 5, 0},
      {"PgDn in the right column", {ext(key::kRight), ext(key::kPgDn)}, 10, 0},
      {"PgUp in the left column", {ext(key::kDown), ext(key::kPgUp)}, 1, 0},
      {"PgUp in the right column", {ext(key::kRight), ext(key::kDown), ext(key::kPgUp)}, 6, 0},
      {"Right from Print Now!", {ext(key::kRight)}, 7, 0},
      {"Left from Name the Files", {ext(key::kEnd), ext(key::kLeft)}, 5, 0},
      {"Right from Customize", {ext(key::kPgDn), ext(key::kRight)}, 9, 0},
      {"Left from About the Printer", {ext(key::kPgDn), ext(key::kRight), ext(key::kLeft)}, 5, 0},
      {"Home, End", {ext(key::kEnd), ext(key::kHome)}, 1, 0},
      {"keys without a meaning", {ch('4'), ch('x'), ch(' '), ext(62), ext(key::kF11)}, 2, 5},
      {"click on row 8", {click(10, 8)}, 2, 1},
      {"click on row 24", {click(50, 24)}, 2, 1},
      {"click in the empty slot of the left column", {click(39, 21), click(5, 23)}, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Menu m(c.steps);
    m.run();
    // The menu must still have been waiting when the script ran out.
    EXPECT_FALSE(m.returned);
    EXPECT_EQ(m.t->menu.menuCurrent, c.current);
    EXPECT_EQ(m.backend.beeps, std::vector<Beep>(c.beeps, Beep{100, 100}));
    // Finds a box that kept its double lines because it was not redrawn after the highlight moved.
    EXPECT_EQ(m.highlightedBoxes(), 1);
  }
}

TEST(MainMenu, DigitFunctionKeyClickAndEnterOpenTheSameSubmenu) {
  // Four ways to entry 7. The click at column 60, row 14 falls in the right half and in slot (14 -
  // 9) / 3 = 1; Right goes there from entry 2, which has the same slot on the left.
  struct Case {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"digit 7", {ch('7')}},
      {"F7", {ext(kF7)}},
      {"click on its box", {click(60, 14)}},
      {"Enter on it", {ext(key::kRight), ch(key::kEnter)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Menu open(c.steps);
    open.run();
    // The script ends inside the submenu, so its title is still on the screen.
    EXPECT_TRUE(screenShows(open.s, "╔═╡About the Page Layout╞═"));
    std::vector<Step> andLeave = c.steps;
    andLeave.push_back(ch(key::kEsc));
    // Leaving is tested in a second menu that repeats the steps and adds Esc, since the first one
    // has used up its script.
    Menu left(andLeave);
    left.run();
    EXPECT_EQ(left.t->menu.menuCurrent, 7);
    EXPECT_EQ(rowText(left.s, 13, 43, 76), "║ F 7 ║ About the Page Layout   ║");
    EXPECT_EQ(left.highlightedBoxes(), 1);
  }
}

TEST(MainMenu, HelpIsOnTheEntryHighlightedBefore) {
  // Right goes from entry 2 to 7, and twice Down goes on through 8 to 9.
  const std::vector<Step> toPrinter = {ext(key::kRight), ext(key::kDown), ext(key::kDown)};
  // The click on row 10 falls in the top left box, so all three steps stand for F1.
  for (const Step& help : {ext(key::kF1), click(20, 10), ch('1')}) {
    std::vector<Step> steps = toPrinter;
    steps.push_back(help);
    Menu shown(steps);
    shown.run();
    EXPECT_TRUE(helpShown(shown.s, 9));
    steps.push_back(ch('x'));  // closes the help window
    Menu after(steps);
    after.run();
    // The highlight must be on 9 again, not on the help entry that was chosen for a moment.
    EXPECT_EQ(after.t->menu.menuCurrent, 9);
    EXPECT_EQ(rowText(after.s, 19, 43, 76), "║ F 9 ║ About the Printer       ║");
    EXPECT_EQ(after.highlightedBoxes(), 1);
  }
  // When the help entry itself is highlighted, the entry before the key is also 1, and help
  // explains itself.
  Menu own({ext(key::kHome), ext(key::kF1)});
  own.run();
  EXPECT_TRUE(helpShown(own.s, 1));
}

TEST(MainMenu, PrintNowReturns) {
  // Enter works here because the menu starts on entry 2; the click on row 13 falls in that entry's
  // box.
  for (const Step& print : {ch(key::kEnter), ext(kF2), ch('2'), click(10, 13)}) {
    Menu m({print});
    m.run();
    EXPECT_TRUE(m.returned);
    EXPECT_FALSE(m.backend.pointerVisible());  // the mouse was reset
  }
}

TEST(MainMenu, QuitEndsTheRunWithCodeZeroAndPrintsNothing) {
  for (const Step& quit : {ext(key::kF1 + 2), ch(key::kEsc), ch('3')}) {
    Menu m({quit});
    m.run();
    // code starts at -1, so 0 shows that a termination did arrive.
    EXPECT_EQ(m.code, 0);
    EXPECT_EQ(m.t.bytes(), "");
    // The screen was cleared to blanks, not painted with the background shade.
    EXPECT_EQ(rowText(m.s, 12), std::string(80, ' '));
  }
}

TEST(MainMenu, AClickOnAScreenWithoutTheMouseIsDroppedNotActedOnLater) {
  // Each screen gets a click where "Quit Now!" stands and is then left as usual; the menu must
  // go on to print with what the screen was told.
  const Step onQuit = click(10, 16);
  struct Case {
    const char* what;
    std::vector<Step> steps;
    bool (*kept)(const FrontEnd&);
  } cases[] = {
      {"files dialog",
       {ext(key::kF10), onQuit, ch('b'), ch('.'), ch('t'), ch(key::kEnter), ext(kF2)},
       [](const FrontEnd& r) { return r.files.fileSpecList == "b.t"; }},
      {"customize question",
       {ext(kF5), onQuit, ch('n'), ext(kF2)},
       [](const FrontEnd&) { return true; }},
      {"rows and columns screen",
       {ext(kF7), ext(key::kDown), ch(key::kEnter), onQuit, ch('c'), ch(key::kEsc), ch(key::kEsc),
        ext(kF2)},
       [](const FrontEnd& r) { return r.settings.columns == 3; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Menu m(c.steps);
    m.run();
    EXPECT_TRUE(m.returned);
    EXPECT_EQ(m.code, -1);
    EXPECT_TRUE(c.kept(*m.t));
  }
}

// The name of the user's file in the question is cut by cells: a wide character is kept whole
// or left out, and the window's frame stays where the other lines put it.
TEST(MainMenu, TheQuestionCutsAWideNameByCells) {
  std::string kanji;
  for (int i = 0; i < 40; ++i) kanji += "漢";
  Menu m({ext(kF5)});
  m.t->layers.userFileRead = true;
  m.t->layers.userPath = "/home/" + kanji + "/tilo.cf";
  m.run();
  std::string kept;
  for (int i = 0; i < 23; ++i) kept += "漢";  // 47 cells were left: 23 of two cells fit
  int row = -1;
  for (int r = 0; r < kScreenRows; ++r) {
    if (rowText(m.s, r).find("    ..." + kept + "/tilo.cf ") != std::string::npos) row = r;
  }
  ASSERT_GE(row, 1) << "the name's line";
  auto rightBorder = [&](int r) {
    int c = kScreenColumns - 1;
    while (c > 0 && m.s.cells[r][c].ch != 0xBA) --c;
    return c;
  };
  EXPECT_EQ(rightBorder(row), rightBorder(row - 1));
  EXPECT_EQ(m.s.cells[row][rightBorder(row) - 1].ch, ' ');
}

TEST(MainMenu, CustomizeAsksAndOnlyYesSaves) {
  TempDir dir;
  const std::string program =
      "head" + std::string(deliveredBlock().data(), kStoredBlockSize) + "tail";
  dir.write("tilo", program);
  Menu asked({ext(kF5)});
  asked.t->programPath = dir.file("tilo");
  asked.run();
  EXPECT_TRUE(
      screenShows(asked.s, "║ This command rewrites your TILO.EXE file on disk.  Before  ║"));
  EXPECT_TRUE(
      screenShows(asked.s, "║ Do you want to update TILO.EXE now? [Press Y or N]         ║"));
  // A save into the user's own file asks about that file, by its name.
  Menu own({ext(kF5)});
  own.t->programPath = dir.file("tilo");
  own.t->layers.userPath = dir.file("settings");
  dir.write("settings", "");
  own.run();
  EXPECT_TRUE(
      screenShows(own.s, "║ This command writes the current settings into your own       ║"));
  EXPECT_TRUE(screenShows(own.s, "    " + dir.file("settings")));
  EXPECT_TRUE(
      screenShows(own.s, "║ Do you want to save your settings now? [Press Y or N]        ║"));
  EXPECT_EQ(readFile(dir.file("settings")), "");
  struct Case {
    const char* what;
    Step answer;
    bool saved;
  } cases[] = {
      {"Y", ch('Y'), true},          {"y", ch('y'), true},    {"N", ch('N'), false},
      {"Esc", ch(key::kEsc), false}, {"F5", ext(kF5), false}, {"x", ch('x'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("tilo", program);
    Menu m({ext(kF5), c.answer});
    m.t->programPath = dir.file("tilo");
    m.t->settings.columns = 4;
    m.run();
    EXPECT_EQ(readFile(dir.file("tilo")) != program, c.saved);
    EXPECT_EQ(m.t->menu.menuCurrent, 5);
    EXPECT_EQ(rowText(m.s, 19, 5, 38), "║ F 5 ║ Customize TILO.EXE      ║");
    if (c.saved) {
      EXPECT_EQ(trimmedRow(m.s, 0), "Settings saved in " + dir.file("tilo"));
    } else {
      EXPECT_EQ(rowText(m.s, 0), shade(80));
    }
  }
}

}  // namespace
