// The menu in the terminals people use, in a real terminal (tmux): flow control keys, control
// keys and pastes in the text fields, hang-ups, Ctrl-Z, two runs on one terminal, locales that
// are not UTF-8, standard output redirected and a stale window size in the environment. Each
// pane runs a short shell script in a temporary directory, with the built program as $TILO;
// the script leaves files there (exit statuses, terminal modes) for the test to read. Skipped
// where tmux is missing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/pcl_reader.h"
#include "tests/test_support.h"
#include "tests/tmux_session.h"

namespace {

#define REQUIRE_TMUX() \
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed"

// A script in a pane of its own, started in a fresh temporary directory.
class Pane {
 public:
  explicit Pane(const std::string& script, int columns = 80, int rows = 25,
                std::vector<std::string> env = {})
      : tmux_("cd " + dir.path + " && " + script + "; sleep 60", columns, rows,
              withProgram(std::move(env))) {}

  const TmuxSession& term() const { return tmux_; }
  bool shows(const std::string& text,
             std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
    return tmux_.waitFor(text, timeout);
  }
  std::string screen() const { return tmux_.screen(); }
  // The file the script wrote, once it is there; empty after the timeout.
  std::string waitForFile(const std::string& name,
                          std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
    std::string text;
    tmux_.waitUntil([&] { return !(text = readFile(dir.file(name))).empty(); }, timeout);
    return text;
  }

  TempDir dir;  // before the pane, which starts in it

 private:
  static std::vector<std::string> withProgram(std::vector<std::string> env) {
    env.push_back(std::string("TILO=") + TILO_BINARY);
    return env;
  }
  TmuxSession tmux_;
};

// The job printed into PRINTER, with its texts.
PclJob printed(const Pane& p) {
  return readPcl(readFile(p.dir.file("PRINTER")));
}

// Esc on an option screen, then F2 once the menu is back: sent at once, a slow reader could take
// them for one key, Alt and F2.
void leaveForTheMenuAndPrint(const Pane& p) {
  p.term().keys({"Escape"});
  ASSERT_TRUE(p.shows("Name the Files")) << p.screen();
  p.term().keys({"F2"});
}

bool printedText(const PclJob& job, const std::string& text) {
  for (const PclSheet& sheet : job.sheets) {
    if (describeTexts(sheet).find(":" + text + "\n") != std::string::npos) return true;
  }
  return false;
}

// Ctrl-S is a key like any other: output flow control is off while the screen is up, and the
// terminal's modes after the run are those from before it.
TEST(TerminalInUse, CtrlSNeverFreezesTheScreen) {
  REQUIRE_TMUX();
  Pane p("stty -g > .before; \"$TILO\" -DPRINTER; echo exit=$? > .status; stty -g > .after");
  ASSERT_TRUE(p.shows("Print Now!")) << p.screen();
  p.term().keys({"C-s", "F7"});
  EXPECT_TRUE(p.shows("About the Page Layout", std::chrono::seconds(3))) << p.screen();
  p.term().keys({"Escape"});
  ASSERT_TRUE(p.shows("Name the Files")) << p.screen();
  p.term().keys({"Escape"});
  EXPECT_EQ(p.waitForFile(".status"), "exit=0\n") << p.screen();
  EXPECT_EQ(p.waitForFile(".after"), p.waitForFile(".before"));
}

// Control keys typed into the text fields stay out of them: Tab and Ctrl-L in the files dialog,
// Tab, Ctrl-L and Ctrl-A in a header line are refused, and Esc leaves the header editor. Nothing
// of them reaches the printer: one sheet, its header as typed, no command but the job's own.
TEST(TerminalInUse, ControlKeysInTheFieldsNeverReachThePrinter) {
  REQUIRE_TMUX();
  Pane p("\"$TILO\" -DPRINTER; echo exit=$? > .status");
  p.dir.write("a.txt", "alpha\n");
  ASSERT_TRUE(p.shows("Print Now!")) << p.screen();
  p.term().keys({"F10"});
  ASSERT_TRUE(p.shows("File Name(s) to be printed")) << p.screen();
  p.term().keys({"Tab", "C-l"});
  p.term().literal("a.txt");
  ASSERT_TRUE(p.shows("║ a.txt ")) << p.screen();
  p.term().keys({"Enter"});
  ASSERT_TRUE(p.shows("Name the Files")) << p.screen();
  p.term().keys({"F7", "H", "Enter"});
  ASSERT_TRUE(p.shows("In-box Text (1 - 5 lines)")) << p.screen();
  p.term().keys({"Tab", "C-l", "C-a"});
  p.term().literal("Printed by me");
  ASSERT_TRUE(p.shows("\nPrinted by me ")) << p.screen();
  p.term().keys({"Escape"});
  ASSERT_TRUE(p.shows("About the Page Layout")) << p.screen();
  leaveForTheMenuAndPrint(p);
  EXPECT_EQ(p.waitForFile(".status"), "exit=0\n") << p.screen();
  const PclJob job = printed(p);
  ASSERT_EQ(job.sheets.size(), 1u);
  EXPECT_EQ(job.formFeeds, 0);
  EXPECT_TRUE(printedText(job, "alpha")) << describeTexts(job.sheets[0]);
  EXPECT_TRUE(printedText(job, "Printed by me")) << describeTexts(job.sheets[0]);
  EXPECT_EQ(job.commands.find("~E", 2), job.commands.size() - 2) << "one reset at each end";
}

// A paste is text for the field it lands in: its line ends become blanks there, so that a list
// of names pasted into the files dialog is one list. A paste that no field takes is dropped, and
// what was typed ahead of a field's end (here in one burst with the Enter that ends it) is no
// command for the menu after it: the "2" in either never prints the job.
TEST(TerminalInUse, PastesStayInTheirFieldAndTypeAheadIsNoCommand) {
  REQUIRE_TMUX();
  {
    Pane p("\"$TILO\" -DPRINTER; echo exit=$? > .status");
    p.dir.write("b.txt", "bravo\n");
    p.dir.write("c.txt", "charlie\n");
    ASSERT_TRUE(p.shows("Print Now!")) << p.screen();
    p.term().keys({"F10"});
    ASSERT_TRUE(p.shows("File Name(s) to be printed")) << p.screen();
    p.term().paste("b.txt\nc.txt\n");
    ASSERT_TRUE(p.shows("║ b.txt c.txt ")) << p.screen();
    p.term().keys({"Enter"});
    ASSERT_TRUE(p.shows("Name the Files")) << p.screen();
    p.term().paste("2\n");  // on the menu
    p.term().keys({"F7"});
    ASSERT_TRUE(p.shows("About the Page Layout")) << p.screen();
    EXPECT_TRUE(readFile(p.dir.file(".status")).empty()) << "the menu did not print";
    leaveForTheMenuAndPrint(p);
    EXPECT_EQ(p.waitForFile(".status"), "exit=0\n") << p.screen();
    const PclJob job = printed(p);
    EXPECT_TRUE(printedText(job, "bravo"));
    EXPECT_TRUE(printedText(job, "charlie"));
  }
  {
    Pane p("\"$TILO\" -DPRINTER; echo exit=$? > .status");
    p.dir.write("b.txt", "bravo\n");
    ASSERT_TRUE(p.shows("Print Now!")) << p.screen();
    p.term().keys({"F10"});
    ASSERT_TRUE(p.shows("File Name(s) to be printed")) << p.screen();
    p.term().bytes({"62", "2e", "74", "78", "74", "0d", "32"});  // "b.txt", Enter, "2" at once
    ASSERT_TRUE(p.shows("Name the Files")) << p.screen();
    p.term().keys({"F7"});
    ASSERT_TRUE(p.shows("About the Page Layout")) << p.screen();
    EXPECT_TRUE(readFile(p.dir.file(".status")).empty()) << "the menu did not print";
    EXPECT_FALSE(std::filesystem::exists(p.dir.file("PRINTER")));
    leaveForTheMenuAndPrint(p);
    EXPECT_EQ(p.waitForFile(".status"), "exit=0\n") << p.screen();
    EXPECT_TRUE(printedText(printed(p), "bravo"));
  }
}

// A terminal that goes away without a hang-up signal for the program (its pane closed while the
// shell ignores SIGHUP, so that nobody passes one on) ends the run at once, instead of leaving
// it reading nothing for ever.
TEST(TerminalInUse, AHangUpWithoutItsSignalEndsTheRun) {
  REQUIRE_TMUX();
  Pane p(
      "trap '' HUP; sh -c 'echo $$ > .pid; exec \"$TILO\" -DPRINTER'; echo exit=$? > "
      ".status");
  ASSERT_TRUE(p.shows("Print Now!")) << p.screen();
  const pid_t pid = std::stoi(p.waitForFile(".pid"));
  ASSERT_GT(pid, 0);
  p.term().killPane();
  const std::string status = p.waitForFile(".status", std::chrono::seconds(5));
  if (status.empty()) kill(pid, SIGKILL);  // never leave it running
  EXPECT_EQ(status, "exit=129\n");
}

// Ctrl-Z, then kill %1: the stopped menu that gets SIGTERM ends, instead of staying stopped as it
// tries to give the terminal back from the background; the shell's modes stay its own.
TEST(TerminalInUse, AStoppedMenuEndsOnSigterm) {
  REQUIRE_TMUX();
  TempDir dir;
  TmuxSession shell("PS1='$ ' bash --norc --noprofile -i", 80, 25);
  ASSERT_TRUE(shell.waitFor("$")) << shell.screen();
  shell.literal("cd " + dir.path + "; stty -g > .before; " + TILO_BINARY + " -DPRINTER");
  shell.keys({"Enter"});
  ASSERT_TRUE(shell.waitFor("Print Now!")) << shell.screen();
  shell.keys({"C-z"});
  ASSERT_TRUE(shell.waitFor("Stopped")) << shell.screen();
  // The job goes on after kill sends SIGCONT too: wait, bounded, until it is no longer stopped.
  shell.literal(
      "kill %1; n=0; while jobs -s | grep -q . && [ $n -lt 50 ]; do sleep 0.1; n=$((n+1)); "
      "done; echo stopped=$(jobs -s | wc -l); stty -g > .after");
  shell.keys({"Enter"});
  EXPECT_TRUE(shell.waitFor("stopped=0", std::chrono::seconds(8))) << shell.screen();
  EXPECT_NE(shell.screen().find("Terminated"), std::string::npos) << shell.screen();
  EXPECT_TRUE(shell.waitUntil([&] { return !readFile(dir.file(".after")).empty(); }));
  EXPECT_EQ(readFile(dir.file(".after")), readFile(dir.file(".before")));
  shell.literal("kill -9 %1");  // should it still be there
  shell.keys({"Enter"});
}

// A second menu on a terminal that one already shows is refused with its reason and code 1; the
// first goes on, and the terminal's modes after both are those from before them. (Both draw on
// /dev/tty, as runs with the job on standard output do.)
TEST(TerminalInUse, ASecondMenuOnTheSameTerminalIsRefused) {
  REQUIRE_TMUX();
  Pane p(
      "stty -g > .before; \"$TILO\" -M -D- > one.pcl & "
      "n=0; until stty -a | grep -q -- -icanon || [ $n -gt 200 ]; do sleep 0.05; n=$((n+1)); "
      "done; \"$TILO\" -M -D- > two.pcl 2> .refusal; echo second=$? > .second; wait; "
      "stty -g > .after");
  EXPECT_EQ(p.waitForFile(".second"), "second=1\n") << p.screen();
  EXPECT_EQ(readFile(p.dir.file(".refusal")),
            "The menu cannot start: another run of TILO shows its screen on this terminal.\n"
            "To print without the menu, name the files and add -NoM.\n");
  p.term().keys({"Escape"});  // the first one quits
  EXPECT_EQ(p.waitForFile(".after"), p.waitForFile(".before"));
  EXPECT_EQ(readFile(p.dir.file("one.pcl")), "");
  EXPECT_EQ(readFile(p.dir.file("two.pcl")), "");
}

// Where the locale is not UTF-8, the screen is ASCII and the terminal's own line drawing: no
// byte of a UTF-8 form reaches the terminal. A UTF-8 locale gets the shade and line characters.
TEST(TerminalInUse, TheScreenIsSentInTheLocalesCharacters) {
  REQUIRE_TMUX();
  struct Case {
    const char* locale;
    bool utf8;
  } cases[] = {{"C", false}, {"C.UTF-8", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    Pane p(std::string("until [ -e .go ]; do sleep 0.02; done; LC_ALL=") + c.locale +
           " \"$TILO\" -DPRINTER; echo exit=$? > .status");
    const std::string output = p.dir.file("output");
    p.term().recordOutput(output);
    p.dir.write(".go", "");
    ASSERT_TRUE(p.shows("Print Now!")) << p.screen();
    p.term().keys({"Escape"});
    EXPECT_EQ(p.waitForFile(".status"), "exit=0\n");
    const std::string bytes = readFile(output);
    ASSERT_NE(bytes.find("Print Now!"), std::string::npos);
    std::size_t high = 0;
    for (unsigned char b : bytes) high += b >= 0x80;
    EXPECT_EQ(high != 0, c.utf8);
    EXPECT_EQ(bytes.find("\u2591") != std::string::npos, c.utf8) << "the light shade";
  }
}

// Standard output redirected: the menu's refusal goes to standard error, which the user sees on
// the terminal, not into the file. LINES and COLUMNS left in the environment from another
// window never make a large window too small: its real size counts, and so do its changes.
TEST(TerminalInUse, TheRefusalIsShownAndTheRealWindowSizeCounts) {
  REQUIRE_TMUX();
  {
    Pane p("\"$TILO\" -M a.txt > out.txt; echo exit=$? > .status");
    EXPECT_EQ(p.waitForFile(".status"), "exit=1\n");
    EXPECT_TRUE(p.shows("The menu needs a terminal: standard input and output must both be one"))
        << p.screen();
    EXPECT_EQ(readFile(p.dir.file("out.txt")), "");
  }
  {
    Pane p("\"$TILO\" -DPRINTER; echo exit=$? > .status", 100, 30, {"LINES=24", "COLUMNS=80"});
    ASSERT_TRUE(p.shows("Print Now!")) << p.screen();
    p.term().resize(70, 20);  // and the window's changes are followed
    ASSERT_TRUE(p.shows("this screen needs 80 x 25.")) << p.screen();
    p.term().resize(100, 30);
    ASSERT_TRUE(p.shows("Print Now!")) << p.screen();
    p.term().keys({"Escape"});
    EXPECT_EQ(p.waitForFile(".status"), "exit=0\n");
  }
}

// Names beyond code page 437 (Greek, Cyrillic, an em dash, a CJK character of two cells) show on
// the option screen and in the text fields as the locale can show them: as themselves in a UTF-8
// locale, each in its cells so that the frames stay in place, and as '?' in the C locale, where
// no byte beyond ASCII reaches the terminal. A wide character erased in a field leaves blanks.
TEST(TerminalInUse, NamesBeyondTheCodePageShowAsTheLocaleCan) {
  REQUIRE_TMUX();
  const std::string file = "Ωμέγα Жук — 漢.txt";
  // The rows as tmux reads them back, the blanks after the name up to the frame included: a
  // wide character is one in the text and two cells on the screen. The C locale draws the line
  // drawing with the terminal's own set (read back as ASCII letters) and knows Ω, α as O, a.
  struct Case {
    const char* locale;
    bool utf8;
    std::string deviceRow, deviceField, erasedField, typedRow, fileField;
  } cases[] = {
      {"C.UTF-8", true, "║═►Device is Δ—Ж漢.pcl" + std::string(17, ' ') + "║░",
       "║ Δ—Ж漢.pcl" + std::string(60, ' ') + "║░", "║ Δ—Ж" + std::string(66, ' ') + "║░",
       "║═►Device is Δ—Жx.pcl" + std::string(18, ' ') + "║░",
       "║ \"Ωμέγα Жук — 漢.txt\"" + std::string(49, ' ') + "║░"},
      {"C", false, "xq+Device is ???? .pcl" + std::string(17, ' ') + "xa",
       "x ???? .pcl" + std::string(60, ' ') + "xa", "x ???" + std::string(66, ' ') + "xa",
       "xq+Device is ???x.pcl" + std::string(18, ' ') + "xa",
       "x \"O???a ??? ? ? .txt\"" + std::string(49, ' ') + "xa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    Pane p(std::string("until [ -e .go ]; do sleep 0.02; done; LC_ALL=") + c.locale +
           " \"$TILO\" -M '-DΔ—Ж漢.pcl' '" + file + "'; echo exit=$? > .status");
    p.dir.write(file, "the named file\n");
    const std::string output = p.dir.file("output");
    p.term().recordOutput(output);
    p.dir.write(".go", "");
    ASSERT_TRUE(p.shows("Print Now!")) << p.screen();
    p.term().keys({"F9"});
    EXPECT_TRUE(p.shows(c.deviceRow)) << p.screen();
    p.term().keys({"Enter"});
    EXPECT_TRUE(p.shows(c.deviceField)) << p.screen();
    p.term().keys({"End", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace"});
    EXPECT_TRUE(p.shows(c.erasedField)) << p.screen();
    p.term().literal("x.pcl");
    p.term().keys({"Enter"});
    EXPECT_TRUE(p.shows(c.typedRow)) << p.screen();
    p.term().keys({"Escape"});
    ASSERT_TRUE(p.term().waitGone("Device is")) << p.screen();
    p.term().keys({"F10"});
    EXPECT_TRUE(p.shows(c.fileField)) << p.screen();
    p.term().keys({"Enter"});
    ASSERT_TRUE(p.shows("Name the Files")) << p.screen();
    p.term().keys({"F2"});
    EXPECT_EQ(p.waitForFile(".status"), "exit=0\n");
    EXPECT_TRUE(printedText(readPcl(readFile(p.dir.file("Δ—Жx.pcl"))), "the named file"));
    std::size_t high = 0;
    for (unsigned char b : readFile(output)) high += b >= 0x80;
    EXPECT_EQ(high != 0, c.utf8);
  }
}

}  // namespace
