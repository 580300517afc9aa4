// The terminal backend in a real terminal: tmux runs this test binary as a child that draws a
// page and logs the key codes and clicks it reads; the tests type at it, click, resize and signal
// it, and read the pane back. Skipped where tmux is not installed.
#include "ui/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/front_end_support.h"
#include "tests/tmux_session.h"
#include "ui/screen.h"

namespace {

// The child: draws a page with the colour attributes, a frame, a selected row and the last row,
// then logs every key code and click until it reads 'q'. After 'k' it waits for one key alone,
// as a screen without the mouse does, and logs it as "alone".
int runChild(const char* logPath) {
  alarm(30);  // never outlive a test that went wrong
  std::FILE* log = std::fopen(logPath, "w");
  if (!log) return 2;
  setvbuf(log, nullptr, _IOLBF, 0);
  static Screen screen;
  const TerminalStatus status = terminalStart(screen);
  if (status != TerminalStatus::Started) {
    std::fprintf(log, "failed: %s\n", terminalProblem(status));
    return 3;
  }
  detectDisplay(screen);
  fillBackground(screen, 0, 24);
  drawTitledFrame(screen, 9, 0, 39, 3, "\xfeOptions");
  drawOptionRow(screen, 0, 38, 10, "No\xfeGrid lines  \x82", true);
  writeRow(screen, screen.hotKeyAttr, 24, "the last row of the page");
  mouseInit(screen);
  std::fprintf(log, "ready %d\n", static_cast<int>(getpid()));
  for (;;) {
    int code = -1;
    {
      ClickWait clicks(screen);
      if (keyWaiting(screen)) {
        code = readKey(screen);
      } else if (mousePoll(screen)) {
        std::fprintf(log, "click %d %d %s\n", screen.mouse.pointerColumn, screen.mouse.pointerRow,
                     screen.mouse.leftClicked ? "left" : "right");
      }
    }
    if (code >= 0) {
      std::fprintf(log, "key %d\n", code);
      if (code == 'q') break;
      if (code == 'k') std::fprintf(log, "alone %d\n", readKey(screen));
      if (code == 'p') {
        // As printing does: many status rows in a short time, each a change of the page.
        const auto start = std::chrono::steady_clock::now();
        char text[32];
        for (int i = 1; i <= 200000; ++i) {
          std::snprintf(text, sizeof text, "Printing box %d", i);
          writeRow(screen, screen.itemAttr, 11, text);
        }
        const auto spent = std::chrono::steady_clock::now() - start;
        std::fprintf(log, "burst %lld\n",
                     static_cast<long long>(
                         std::chrono::duration_cast<std::chrono::milliseconds>(spent).count()));
      }
    }
  }
  terminalStop();
  terminalStop();
  std::fprintf(log, "stopped\n");
  return 0;
}

const bool childMode = [] {
  if (const char* log = std::getenv("TILO_TERMINAL_CHILD")) std::exit(runChild(log));
  return false;
}();

std::string selfPath() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

// The child in a tmux pane of its own; it writes what it saw into a log.
class TmuxChild {
 public:
  TmuxChild(int columns, int rows, const std::vector<std::string>& env = {})
      : session_(selfPath() + "; echo exit=$? > " + dir_.file("status") + "; sleep 60", columns,
                 rows, withLog(env)) {}

  const TmuxSession& session() const { return session_; }
  std::string log() const { return dir_.file("log"); }
  std::string logText() const { return readFile(log()); }
  std::string status() const { return readFile(dir_.file("status")); }

  std::vector<std::string> pane() const { return session_.rows(); }
  std::string format(const std::string& f) const { return session_.format(f); }
  void keys(const std::vector<std::string>& keys) const { session_.keys(keys); }
  void bytes(const std::vector<std::string>& hex) const { session_.bytes(hex); }

  template <typename Pred>
  bool waitFor(Pred pred) const {
    return session_.waitUntil(pred);
  }
  bool waitForLog(const std::string& text) const {
    return waitFor([&] { return logText().find(text) != std::string::npos; });
  }
  bool waitForRow(int row, const std::string& prefix) const {
    return waitFor([&] {
      auto rows = pane();
      return static_cast<int>(rows.size()) > row && rows[row].rfind(prefix, 0) == 0;
    });
  }
  int childPid() const {
    std::istringstream in(logText());
    std::string word;
    int pid = 0;
    in >> word >> pid;
    return pid;
  }

 private:
  std::vector<std::string> withLog(std::vector<std::string> env) const {
    env.push_back("TILO_TERMINAL_CHILD=" + log());
    return env;
  }

  TempDir dir_;  // before the session, which writes into it
  TmuxSession session_;
};

TEST(Terminal, WithoutATerminalNothingStarts) {
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    Screen screen;
    _exit(terminalStart(screen) == TerminalStatus::NotATerminal && screen.backend == nullptr ? 0
                                                                                             : 1);
  }
  int status = -1;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  terminalStop();  // never started: nothing to do
}

TEST(Terminal, ShowsThePageAndReadsKeysAndClicks) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  TmuxChild child(80, 25);
  ASSERT_TRUE(child.waitForLog("ready")) << child.logText();
  ASSERT_TRUE(child.waitForRow(9, "╔═╡Options╞═"));
  std::vector<std::string> rows = child.pane();
  ASSERT_EQ(rows.size(), 25u);
  std::string shade;
  for (int i = 0; i < 80; ++i) shade += "░";
  EXPECT_EQ(rows[0], shade);
  EXPECT_EQ(rows[10].rfind("║═►NoGrid lines  é     ", 0), 0u);
  EXPECT_EQ(rows[24].rfind("the last row of the page", 0), 0u);
  EXPECT_EQ(child.format("#{alternate_on} #{cursor_y} #{cursor_x}"), "1 10 3\n");
  // Blue on light grey, the normal attribute, in the colours of the pane.
  const std::string coloured = child.session().screenWithAttributes();
  EXPECT_NE(coloured.find("\x1b[34m\x1b[47m"), std::string::npos);

  child.session().keysAtOnce(
      {"F1", "Up", "Home", "End", "PPage", "NPage", "IC", "DC", "F10", "BSpace", "Enter", "Tab"});
  // Each of what follows goes only once the program has answered the one before: an Esc read
  // together with the next byte would be a different key, however long the sender waited.
  ASSERT_TRUE(child.waitForLog("key 9\n")) << child.logText();
  child.keys({"Escape"});
  ASSERT_TRUE(child.waitForLog("key 27\n")) << child.logText();
  child.keys({"a"});
  ASSERT_TRUE(child.waitForLog("key 97\n")) << child.logText();
  child.session().literal("é");
  ASSERT_TRUE(child.waitForLog("key 130\n")) << child.logText();
  // Left pressed and let go at column 10, row 5; then the right button at column 70, row 20.
  child.bytes({"1b", "5b", "4d", "20", "2b", "26"});
  child.bytes({"1b", "5b", "4d", "23", "2b", "26"});
  ASSERT_TRUE(child.waitForLog("click 10 5 left")) << child.logText();
  child.bytes({"1b", "5b", "4d", "22", "67", "35"});
  child.bytes({"1b", "5b", "4d", "23", "67", "35"});
  ASSERT_TRUE(child.waitForLog("click 70 20 right")) << child.logText();
  const std::string expected =
      "key 0\nkey 59\nkey 0\nkey 72\nkey 0\nkey 71\nkey 0\nkey 79\nkey 0\nkey 73\nkey 0\nkey 81\n"
      "key 0\nkey 82\nkey 0\nkey 83\nkey 0\nkey 68\nkey 8\nkey 13\nkey 9\nkey 27\nkey 97\n"
      "key 130\nclick 10 5 left\nclick 70 20 right\n";
  std::string log = child.logText();
  EXPECT_EQ(log.substr(log.find('\n') + 1), expected);

  // Too small: a notice instead of a garbled page; large again: the page comes back.
  child.session().resize(60, 20);
  EXPECT_TRUE(child.waitForRow(0, "The terminal is 60 x 20;"));
  EXPECT_EQ(child.pane()[1], "this screen needs 80 x 25.");
  child.session().resize(100, 30);
  // The page drawn again by the program at the new size, not rows the pane kept: row 0 held the
  // notice, so the shade there is the program's.
  ASSERT_TRUE(child.waitForRow(0, "░░░░"));
  ASSERT_TRUE(child.waitForRow(9, "╔═╡Options╞═"));
  rows = child.pane();
  EXPECT_EQ(rows[0].size(), 80u * 3);  // the shade is three bytes; nothing beyond the page
  // A click beside the page is none; one on it is.
  child.bytes({"1b", "5b", "4d", "20", "7b", "24"});  // column 90, row 3
  child.bytes({"1b", "5b", "4d", "23", "7b", "24"});
  child.bytes({"1b", "5b", "4d", "20", "26", "24"});  // column 5, row 3
  child.bytes({"1b", "5b", "4d", "23", "26", "24"});
  ASSERT_TRUE(child.waitForLog("click 5 3 left"));
  EXPECT_EQ(child.logText().find("click 90"), std::string::npos);

  // Drawing keeps pace with printing: 200000 row writes take well under a second, and the
  // last of them is on the screen once the program waits for a key again.
  child.keys({"p"});
  ASSERT_TRUE(child.waitForLog("burst "));
  const std::string burst = child.logText().substr(child.logText().find("burst ") + 6);
  EXPECT_LT(std::stoi(burst), 1000);
  EXPECT_TRUE(child.waitForRow(11, "Printing box 200000"));

  child.keys({"q"});
  ASSERT_TRUE(child.waitFor([&] { return !child.status().empty(); }));
  EXPECT_EQ(child.status(), "exit=0\n");
  EXPECT_NE(child.logText().find("stopped"), std::string::npos);
  EXPECT_EQ(child.format("#{alternate_on} #{mouse_standard_flag}"), "0 0\n");
}

TEST(Terminal, WhileTooSmallOnlyTheQuitKeysGetThrough) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  TmuxChild child(80, 25);
  ASSERT_TRUE(child.waitForLog("ready"));
  ASSERT_TRUE(child.waitForRow(9, "╔═╡Options╞═"));
  child.session().resize(60, 20);
  ASSERT_TRUE(child.waitForRow(0, "The terminal is 60 x 20;"));
  child.session().keysAtOnce({"F2", "Up", "a", "Enter", "F3", "F10"});
  child.keys({"Escape"});
  ASSERT_TRUE(child.waitForLog("key 27\n"));
  child.keys({"x"});
  child.bytes({"1b", "5b", "4d", "20", "2b", "26"});  // a click at column 10, row 5
  child.bytes({"1b", "5b", "4d", "23", "2b", "26"});
  child.keys({"z"});
  ASSERT_TRUE(child.waitForLog("key 27\n"));
  EXPECT_EQ(child.pane()[2], "Until then only F3, Esc and Ctrl-C act.") << "the note stays up";
  child.session().resize(80, 25);
  ASSERT_TRUE(child.waitForRow(9, "╔═╡Options╞═"));
  child.keys({"z"});
  ASSERT_TRUE(child.waitForLog("key 122"));
  const std::string log = child.logText();
  EXPECT_EQ(log.substr(log.find('\n') + 1), "key 0\nkey 61\nkey 27\nkey 122\n");
  child.keys({"q"});
}

TEST(Terminal, ClicksThatNoScreenReadsAreDropped) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  TmuxChild child(80, 25);
  ASSERT_TRUE(child.waitForLog("ready"));
  ASSERT_TRUE(child.waitForRow(9, "╔═╡Options╞═"));
  // A click, and a press held down, while the program waits for a key alone: neither is a click
  // when it reads the mouse again, not even once the held button comes up.
  child.keys({"k"});
  child.bytes({"1b", "5b", "4d", "20", "2b", "26"});  // left down and up at column 10, row 5
  child.bytes({"1b", "5b", "4d", "23", "2b", "26"});
  child.bytes({"1b", "5b", "4d", "22", "67", "35"});  // right down at column 70, row 20
  child.keys({"x"});
  ASSERT_TRUE(child.waitForLog("alone 120\n"));
  child.bytes({"1b", "5b", "4d", "23", "67", "35"});  // and up, after the wait
  // A click now is one, and the held button counts again once it was let go.
  child.bytes({"1b", "5b", "4d", "20", "26", "24"});  // left at column 5, row 3
  child.bytes({"1b", "5b", "4d", "23", "26", "24"});
  child.bytes({"1b", "5b", "4d", "22", "67", "35"});  // right at column 70, row 20
  child.bytes({"1b", "5b", "4d", "23", "67", "35"});
  ASSERT_TRUE(child.waitForLog("click 70 20 right"));
  const std::string log = child.logText();
  EXPECT_EQ(log.substr(log.find('\n') + 1),
            "key 107\nalone 120\nclick 5 3 left\nclick 70 20 right\n");
  child.keys({"q"});
}

TEST(Terminal, SignalGivesTheTerminalBack) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    TmuxChild child(80, 25);
    ASSERT_TRUE(child.waitForLog("ready"));
    ASSERT_TRUE(child.waitForRow(9, "╔═╡"));
    EXPECT_EQ(child.format("#{alternate_on} #{mouse_standard_flag}"), "1 1\n");
    kill(child.childPid(), sig);
    ASSERT_TRUE(child.waitFor([&] { return !child.status().empty(); }));
    EXPECT_EQ(child.status(), "exit=" + std::to_string(128 + sig) + "\n");
    EXPECT_EQ(child.format("#{alternate_on} #{mouse_standard_flag} #{cursor_flag}"), "0 0 1\n");
  }
}

TEST(Terminal, TooSmallOrWithoutColoursIsReported) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  {
    TmuxChild child(79, 25);
    ASSERT_TRUE(child.waitFor([&] { return !child.status().empty(); }));
    EXPECT_EQ(child.status(), "exit=3\n");
    EXPECT_EQ(child.logText(),
              "failed: The menu needs a terminal of at least 80 columns and 25 lines\n");
    EXPECT_EQ(child.format("#{alternate_on}"), "0\n");
  }
  {
    TmuxChild child(80, 25, {"NO_COLOR=1"});
    ASSERT_TRUE(child.waitForRow(9, "╔═╡"));
    const std::string shown = child.session().screenWithAttributes();
    for (char c = '0'; c <= '7'; ++c) {
      EXPECT_EQ(shown.find(std::string("\x1b[3") + c + "m"), std::string::npos) << "colour " << c;
    }
    EXPECT_NE(shown.find("\x1b[7m"), std::string::npos) << "the selected row in reverse video";
    child.keys({"q"});
  }
}

}  // namespace
