// The job on standard output (-D-): the built program in a pipeline, its messages on standard
// error, a reader that goes away, and the full screen on the controlling terminal meanwhile.
#include "devices/stdout_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/pcl_reader.h"
#include "tests/test_support.h"
#include "tests/tmux_session.h"

namespace {

const std::string kUnableTo = "Unable to access printer.  Use correct device with -D\n";
const std::string kFont = TILO_SOURCE_DIR "/tests/data/tilo-small.sfp";

// Standard output in the file dir/name, appended to when `append` is set.
int spawnIntoFile(const std::string& dir, const std::string& name,
                  const std::vector<std::string>& args, std::string* err, bool append = false) {
  const int fd = open((dir + "/" + name).c_str(),
                      O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0644);
  const int status = spawnTilo(dir, args, fd, err);
  close(fd);
  return status;
}

std::string longText() {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + " of a long listing\n";
  return text;
}

// Standard output holds the job's bytes and nothing else; what the user reads is on standard
// error: the end of the run, the font selection line, the message of an option that comes
// before the device on the command line, and the menu that cannot come up without a terminal.
// The headers show the time of day, so a pair of runs that a new minute divides is made again.
TEST(StandardOutput, HoldsTheJobAndEveryMessageGoesToStandardError) {
  const std::string kSent = "1 file, 1 page on 1 sheet, 1 side\n";
  TempDir d;
  d.write("a.txt", "a line for the printer\n");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string err;
    bool job;  // standard output holds the job that -D names would hold in a file
  } cases[] = {
      {"a job", {"-NoM", "-D-", "a.txt"}, 0, kSent + "Completed\n", true},
      {"a quiet job", {"-NoM", "-D-", "--quiet", "a.txt"}, 0, "Completed\n", true},
      {"a resident font",
       {"-NoM", "-R", "-N" + kFont, "-D-", "a.txt"},
       0,
       "Font select: ←&l0O←(10U←(s1p25.00h4.80v0s0b3T\n" + kSent + "Completed\n",
       true},
      {"a bad option before the device",
       {"-NoM", "-C9", "-D-", "a.txt"},
       10,
       "-Ccols must be between 1 and 5\n-C9\n",
       false},
      {"the menu without a terminal",
       {"-D-", "a.txt"},
       1,
       "The menu needs a terminal: with the job on standard output it is drawn on /dev/tty, "
       "which this run does not have.\nTo print without the menu, name the files and add -NoM.\n",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int attempt = 0; attempt < 2; ++attempt) {
      std::string err;
      EXPECT_EQ(spawnIntoFile(d.path, "out.pcl", c.args, &err), c.status);
      EXPECT_EQ(err, c.err);
      if (!c.job) {
        EXPECT_EQ(readFile(d.file("out.pcl")), "");
        break;
      }
      std::vector<std::string> toFile = c.args;
      for (std::string& a : toFile) {
        if (a == "-D-") a = "-Dfile.pcl";
      }
      std::string out;
      ASSERT_EQ(runTilo(d.path, toFile, &out), 0);
      if (readFile(d.file("out.pcl")) == readFile(d.file("file.pcl"))) break;
      EXPECT_EQ(attempt, 0) << "standard output is not the job that the file holds";
    }
  }
  // Only "-" itself is standard output: a longer name is a file.
  std::string err;
  EXPECT_EQ(spawnIntoFile(d.path, "out.pcl", {"-NoM", "-D-x", "a.txt"}, &err), 0);
  EXPECT_EQ(readFile(d.file("out.pcl")), "Completed\n");
  EXPECT_FALSE(readPcl(readFile(d.file("-x"))).sheets.empty());
}

// `tilo -NoM -D- big.txt | head -c 100`: the run ends with code 5, never "Completed", and says
// so on standard error.
TEST(StandardOutput, AReaderThatGoesAwayEndsTheRunWithCode5) {
  TempDir d;
  d.write("big.txt", longText());
  int pipeFds[2];
  ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
  std::string err;
  const int status = spawnTilo(d.path, {"-NoM", "-D-", "big.txt"}, pipeFds[1], &err, [&] {
    close(pipeFds[1]);
    char buffer[100];
    std::size_t got = 0;
    while (got < sizeof buffer) {
      const ssize_t n = read(pipeFds[0], buffer, sizeof buffer - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    close(pipeFds[0]);
  });
  EXPECT_EQ(status, 5);
  EXPECT_EQ(err, kUnableTo +
                     "-\nstandard output: the program reading it went away before the job was "
                     "written\n");
}

// `tilo -NoM -D- a.txt b.txt >> a.txt`: the file that standard output appends to is never read
// as input, or the job would read its own output without end.
TEST(StandardOutput, AnInputThatIsStandardOutputIsSkipped) {
  TempDir d;
  d.write("a.txt", "the first file\n");
  d.write("b.txt", "the second file\n");
  std::string err;
  ASSERT_EQ(spawnIntoFile(d.path, "a.txt", {"-NoM", "-D-", "a.txt", "b.txt"}, &err, true), 0);
  EXPECT_EQ(err, "1 file, 1 page on 1 sheet, 1 side\nCompleted\n");
  const std::string a = readFile(d.file("a.txt"));
  ASSERT_EQ(a.rfind("the first file\n", 0), 0u);
  const PclJob job = readPcl(a.substr(15));
  ASSERT_EQ(job.sheets.size(), 1u);
  const std::string texts = describeTexts(job.sheets[0]);
  EXPECT_NE(texts.find("the second file"), std::string::npos) << texts;
  EXPECT_EQ(texts.find("the first file"), std::string::npos) << texts;
}

// `tilo -D- a.txt | cat > out.pcl` in a terminal: the menu is drawn on the terminal, F2 prints,
// the screen goes, the messages reach the terminal and the pipe gets the job alone.
TEST(StandardOutput, TheMenuIsDrawnOnTheTerminalWhileTheJobGoesDownThePipe) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  TempDir d;
  d.write("a.txt", "a line for the printer\n");
  TmuxSession tmux("cd " + d.path + " && { " + TILO_BINARY + " -R -N" + kFont +
                   " -D- a.txt; echo EXIT=$? > /dev/tty; } | cat > out.pcl; sleep 60");
  ASSERT_TRUE(tmux.waitFor("Print Now!")) << tmux.screen();
  tmux.key("F2");
  ASSERT_TRUE(tmux.waitFor("EXIT=")) << tmux.screen();
  const std::string screen = tmux.screen();
  EXPECT_NE(screen.find("Font select: ←&l0O←(10U←(s1p25.00h4.80v0s0b3T\nCompleted\nEXIT=0"),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("░"), std::string::npos) << "the full screen was left";
  const std::string job = readFile(d.file("out.pcl"));
  const PclJob pcl = readPcl(job);
  ASSERT_EQ(pcl.sheets.size(), 1u);
  EXPECT_NE(describeTexts(pcl.sheets[0]).find("a line for the printer"), std::string::npos);
  EXPECT_EQ(job.rfind(esc("~E"), 0), 0u);
  EXPECT_TRUE(pcl.endsWithReset);
  EXPECT_EQ(job.find("Completed"), std::string::npos);
  EXPECT_EQ(job.find("Font select"), std::string::npos);
}

}  // namespace
