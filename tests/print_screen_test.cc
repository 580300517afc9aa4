// A print run in a real terminal (tmux): the banner, the title and the status rows while it
// prints, "Completed" on the normal screen after it, and the terminal given back on every way
// out. The input is a pipe, so that the run waits in the middle of printing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "tests/test_support.h"
#include "tests/tmux_session.h"

namespace {

struct Pipe {
  int fd = -1;
  // Opens the pipe for writing once the program has opened it for reading.
  bool open(const std::string& path) {
    for (int i = 0; i < 500 && fd < 0; ++i) {
      fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return fd >= 0;
  }
  void write(const std::string& text) const {
    EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  void close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  ~Pipe() { close(); }
};

class PrintScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    ASSERT_EQ(mkfifo(dir.file("in.txt").c_str(), 0600), 0);
  }
  // The shell traps Ctrl-C, so that it outlives the program and reports how it ended.
  std::string command(const std::string& options) const {
    return "trap true INT; cd " + dir.path + " && " + TILO_BINARY + " -NoM -DPRINTER " + options +
           " in.txt; echo EXIT=$?; sleep 60";
  }
  TempDir dir;
};

TEST_F(PrintScreen, ShowsTheBannerAndStatusThenCompleted) {
  TmuxSession tmux(command(""));
  Pipe in;
  ASSERT_TRUE(in.open(dir.file("in.txt")));
  in.write("first line\nsecond line\n");
  ASSERT_TRUE(tmux.waitFor("File: in.txt    Page box: 1")) << tmux.screen();
  std::string screen = tmux.screen();
  EXPECT_NE(screen.find("TILO - HP LaserJet Utility"), std::string::npos) << screen;
  EXPECT_NE(screen.find("File specification: in.txt"), std::string::npos);
  // The banner: shade characters on rows 1-7.
  EXPECT_NE(screen.find("░"), std::string::npos);
  in.close();
  ASSERT_TRUE(tmux.waitFor("EXIT=0")) << tmux.screen();
  screen = tmux.screen();
  EXPECT_NE(screen.find("Completed\nEXIT=0"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("░"), std::string::npos) << "the full screen was left";
  EXPECT_NE(readFile(dir.file("PRINTER")).find("second line"), std::string::npos);
}

TEST_F(PrintScreen, RedirectedOutputDrawsNothing) {
  TmuxSession tmux("cd " + dir.path + " && " + TILO_BINARY +
                   " -NoM -DPRINTER in.txt > out.txt; echo EXIT=$?; sleep 60");
  Pipe in;
  ASSERT_TRUE(in.open(dir.file("in.txt")));
  in.write("text\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(tmux.screen().find("TILO - HP LaserJet"), std::string::npos);
  in.close();
  ASSERT_TRUE(tmux.waitFor("EXIT=0"));
  EXPECT_EQ(readFile(dir.file("out.txt")), "Completed\n");
}

TEST_F(PrintScreen, SignalsGiveTheTerminalBack) {
  struct Case {
    const char* name;
    const char* status;
  };
  for (Case c : {Case{"INT", "EXIT=130"}, Case{"TERM", "EXIT=143"}, Case{"HUP", "EXIT=129"}}) {
    SCOPED_TRACE(c.name);
    TmuxSession tmux(command(std::string("-Dsig") + c.name));
    Pipe in;
    ASSERT_TRUE(in.open(dir.file("in.txt")));
    in.write("waiting\n");
    ASSERT_TRUE(tmux.waitFor("Page box: 1")) << tmux.screen();
    if (std::string(c.name) == "INT") {
      tmux.key("C-c");
    } else {
      // Only the program, not the shell whose command line names it too.
      std::string pattern = std::string("^") + TILO_BINARY + " .*-Dsig" + c.name;
      ASSERT_EQ(std::system(("pkill -" + std::string(c.name) + " -f -- '" + pattern + "'").c_str()),
                0);
    }
    ASSERT_TRUE(tmux.waitFor(c.status)) << tmux.screen();
    EXPECT_EQ(tmux.screen().find("░"), std::string::npos);
    in.close();
  }
}

TEST(SmallTerminal, TheMenuSaysWhyAndPrintingGoesOn) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  dir.write("a.txt", "x\n");
  TmuxSession menu(std::string(TILO_BINARY) + "; echo EXIT=$?; sleep 60", 60, 20);
  ASSERT_TRUE(menu.waitFor("EXIT=1")) << menu.screen();
  EXPECT_NE(menu.screen().find("at least 80 columns"), std::string::npos) << menu.screen();
  TmuxSession print(
      "cd " + dir.path + " && " + TILO_BINARY + " -NoM -DPRINTER a.txt; echo EXIT=$?; sleep 60", 60,
      20);
  ASSERT_TRUE(print.waitFor("EXIT=0")) << print.screen();
  EXPECT_NE(print.screen().find("Completed"), std::string::npos);
}

}  // namespace
