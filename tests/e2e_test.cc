// The built program on real files in a temporary directory, its messages and exit status, and
// the PCL it wrote.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/pcl_reader.h"
#include "tests/test_support.h"
#include "tests/tmux_session.h"

namespace {

using std::chrono::steady_clock;

// Takes n bytes from a reader opened without waiting (no writer yet reads as nothing), then
// goes away as `head -c n` does. Gives up after 20 s.
void readThenLeave(int fd, std::size_t n) {
  char buffer[4096];
  const auto end = steady_clock::now() + std::chrono::seconds(20);
  while (n > 0 && steady_clock::now() < end) {
    const ssize_t got = read(fd, buffer, n < sizeof buffer ? n : sizeof buffer);
    if (got > 0) {
      n -= static_cast<std::size_t>(got);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  close(fd);
}

// Enough text that the job outgrows a pipe's buffer and the printer stream's several times.
std::string longText() {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + " of a long listing\n";
  return text;
}

const std::string kUnableTo = "Unable to access printer.  Use correct device with -D\n";

TEST(Program, NoFilesStillMakesAJob) {
  TempDir d;
  std::string out;
  ASSERT_EQ(runTilo(d.path, {"-NoM", "-DPRINTER"}, &out), 0);
  EXPECT_EQ(out, "Completed\n");
  std::string job = readFile(d.file("PRINTER"));
  std::string setup = esc("~E~&l0O~&l2A~&l0E~&l66F~&l0L~*c16384D~)s64W");
  EXPECT_EQ(job.substr(0, setup.size()), setup);
  EXPECT_EQ(job.substr(job.size() - 2), esc("~E"));
  EXPECT_EQ(readPcl(job).sheets.size(), 0u);
}

TEST(Program, PrintsTheSample) {
  TempDir d;
  std::string out;
  ASSERT_EQ(runTilo(d.path, {"-NoM", "-DPRINTER", TILO_SOURCE_DIR "/samples/sample.txt"}, &out), 0);
  EXPECT_EQ(out, "Completed\n");
  PclJob job = readPcl(readFile(d.file("PRINTER")));
  ASSERT_FALSE(job.sheets.empty());
  EXPECT_NE(describeTexts(job.sheets[0]).find("TILO sample text"), std::string::npos);
}

TEST(Program, BadOptionsEndBeforeAnythingIsOpened) {
  struct Case {
    const char* arg;
    int code;
    const char* message;
  };
  const Case cases[] = {
      {"-C9", 10, "-Ccols must be between 1 and 5"},
      {"-Q", 4, "Bad - code;  enter TILO with no args for list"},
      {"-MX100", 12, "-MXmargin: X must be L, R, T, or B"},
      {"-I99999999999", 2, "-Ifontid must be between 0 and 32767"},
  };
  for (const Case& c : cases) {
    TempDir d;
    std::string out, err;
    EXPECT_EQ(runTilo(d.path, {"-NoM", "-DPRINTER", c.arg}, &out, {}, &err), c.code) << c.arg;
    EXPECT_EQ(err, std::string(c.message) + "\n" + c.arg + "\n");
    EXPECT_EQ(out, "");
    EXPECT_EQ(readFile(d.file("PRINTER")), "") << "nothing opened for " << c.arg;
  }
}

// Every specification that gives nothing and every file that cannot be read is named on
// standard error with its reason; the job prints the others. When files were named and none
// can be printed, the device is never opened: an earlier file of its name stays as it was.
TEST(Program, InputsThatGiveNothingAreNamedAndNoneMeansNoJob) {
  const std::string kNoFile = "No file to print; nothing was sent to the printer\n";
  struct Case {
    std::vector<std::string> specs;
    int code;
    std::string errors;
    bool printed;  // the job went to the device
  } cases[] = {
      {{"nosuch.txt"}, 20, "tilo: nosuch.txt: No such file or directory\n" + kNoFile, false},
      {{"*.zz", "nodir/*.c", "sub", "dangling"},
       20,
       "tilo: *.zz: no matching files\ntilo: nodir/*.c: No such file or directory\n"
       "tilo: sub: is a directory\ntilo: dangling: No such file or directory\n" +
           kNoFile,
       false},
      {{"nosuch.txt", "a.txt", "*.zz"},
       0,
       "tilo: nosuch.txt: No such file or directory\ntilo: *.zz: no matching files\n"
       "1 file, 1 page on 1 sheet, 1 side\n",
       true},
      // no file named at all: the job as before
      {{}, 0, "0 files, 0 pages on 0 sheets, 0 sides\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.specs.empty() ? "no files" : c.specs[0]);
    TempDir d;
    d.write("a.txt", "alpha\n");
    d.write("x.pcl", "an earlier job\n");
    mkdir(d.file("sub").c_str(), 0700);
    ASSERT_EQ(symlink("gone", d.file("dangling").c_str()), 0);
    std::vector<std::string> args = {"-NoM", "-Dx.pcl"};
    args.insert(args.end(), c.specs.begin(), c.specs.end());
    const int out = open(d.file(".stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string err;
    EXPECT_EQ(spawnTilo(d.path, args, out, &err), c.code);
    close(out);
    EXPECT_EQ(err, c.errors);
    EXPECT_EQ(readFile(d.file(".stdout")), c.code == 0 ? "Completed\n" : "");
    const std::string job = readFile(d.file("x.pcl"));
    EXPECT_EQ(job == "an earlier job\n", !c.printed);
    EXPECT_EQ(job.find("alpha") != std::string::npos, c.printed && !c.specs.empty());
  }
}

// Whether the messages leave standard output is decided by the device the name finally stands
// for, also where a TILO_ variable replaces a name of the table.
TEST(Program, MessagesLeaveStandardOutputWhenTheJobTakesIt) {
  TempDir d;
  d.write("a.txt", "alpha\n");
  const int out = open(d.file(".stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string err;
  setenv("TILO_PRINTER", "-", 1);
  EXPECT_EQ(spawnTilo(d.path, {"-NoM", "--quiet", "-DPRINTER", "a.txt"}, out, &err), 0);
  unsetenv("TILO_PRINTER");
  close(out);
  EXPECT_EQ(err, "Completed\n");
  const std::string job = readFile(d.file(".stdout"));
  EXPECT_NE(job.find("alpha"), std::string::npos);
  EXPECT_EQ(job.find("Completed"), std::string::npos);
}

TEST(Program, DeviceThatCannotBeOpened) {
  TempDir d;
  std::string out, err;
  EXPECT_EQ(runTilo(d.path, {"-NoM", "-D/no/such/dir/Printer"}, &out, {}, &err), 5);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err,
            "Unable to access printer.  Use correct device with -D\n/no/such/dir/Printer\n"
            "/no/such/dir/Printer: No such file or directory\n");
  // A device name of the table replaced through the environment.
  d.write("lp.out", "");
  EXPECT_EQ(runTilo(d.path, {"-NoM", "-DLpt1"}, &out, {"TILO_LPT1=" + d.file("lp.out")}), 0);
  EXPECT_EQ(out, "Completed\n");
  EXPECT_FALSE(readFile(d.file("lp.out")).empty());
}

// The delivered device, LPT1, on a machine without its node (here a node in a temporary
// directory): the job never lands in a new regular file.
TEST(Program, AMissingPortIsNeverCreated) {
  TempDir d;
  d.write("a.txt", "a line\n");
  const std::string node = d.file("lp0");
  std::string out, err;
  EXPECT_EQ(runTilo(d.path, {"-NoM", "a.txt"}, &out, {"TILO_LPT1=" + node}, &err), 5);
  EXPECT_EQ(err, kUnableTo + "LPT1\nLPT1 is " + node +
                     ", which does not exist; name the printer with -D or set TILO_LPT1\n");
  struct stat st;
  EXPECT_NE(lstat(node.c_str(), &st), 0) << "the port became a file";
  EXPECT_EQ(readFile(d.file("a.txt")), "a line\n");
}

TEST(Program, ADeviceThatIsAlsoAnInputIsRefused) {
  TempDir d;
  d.write("notes.txt", "my notes\n");
  std::string out, err;
  EXPECT_EQ(runTilo(d.path, {"-NoM", "-Dnotes.txt", "notes.txt"}, &out, {}, &err), 5);
  EXPECT_EQ(err, kUnableTo +
                     "notes.txt\nnotes.txt is also an input file; name another printer "
                     "with -D\n");
  EXPECT_EQ(readFile(d.file("notes.txt")), "my notes\n");
}

// A printer whose reader goes away, and a file that reaches the size limit: the write error ends
// the run with code 5 and the device name, never a signal. With the printer on standard output
// it is on standard error, as the messages of every run that fails are.
TEST(Program, AWriteThatCannotGoOnEndsWithCode5) {
  TempDir d;
  const std::string text = longText();
  d.write("long.txt", text);
  ASSERT_EQ(mkfifo(d.file("fifo").c_str(), 0600), 0);
  const int stdoutFile =
      open(d.file(".stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  int pipeFds[2];
  ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
  struct Case {
    const char* what;
    const char* device;
    int outFd;
    int readerFd;  // -1: nobody reads
    rlim_t fileSizeLimit;
    const char* reason;
  } cases[] = {
      {"standard output, a pipe", "/dev/stdout", pipeFds[1], pipeFds[0], 0, "Broken pipe"},
      {"a named pipe", "fifo", stdoutFile,
       open(d.file("fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC), 0, "Broken pipe"},
      {"a file over the size limit", "out.pcl", stdoutFile, -1, 40000, "File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(ftruncate(stdoutFile, 0), 0);
    ASSERT_EQ(lseek(stdoutFile, 0, SEEK_SET), 0);
    std::string err;
    const int status = spawnTilo(
        d.path, {"-NoM", std::string("-D") + c.device, "long.txt"}, c.outFd, &err,
        [&] {
          if (c.outFd == pipeFds[1]) close(pipeFds[1]);
          if (c.readerFd >= 0) readThenLeave(c.readerFd, 100);
        },
        c.fileSizeLimit);
    EXPECT_EQ(status, 5);
    const std::string message = kUnableTo + c.device + "\n" + c.device + ": " + c.reason + "\n";
    EXPECT_EQ(err, message);
    if (c.outFd == stdoutFile) {
      EXPECT_EQ(readFile(d.file(".stdout")), "");
    }
    EXPECT_EQ(readFile(d.file("long.txt")), text);
  }
  close(stdoutFile);
}

// The same with the screen up: the run ends with the terminal given back and the message on
// the normal screen.
TEST(Program, APrinterPipeThatClosesGivesTheTerminalBack) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  TempDir d;
  d.write("long.txt", longText());
  ASSERT_EQ(mkfifo(d.file("fifo").c_str(), 0600), 0);
  const int reader = open(d.file("fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  TmuxSession tmux("cd " + d.path + " && " + TILO_BINARY +
                   " -NoM -Dfifo long.txt; echo EXIT=$?; sleep 60");
  readThenLeave(reader, 100);
  ASSERT_TRUE(tmux.waitFor("EXIT=")) << tmux.screen();
  const std::string screen = tmux.screen();
  EXPECT_NE(screen.find(kUnableTo + "fifo\nfifo: Broken pipe\nEXIT=5"), std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("░"), std::string::npos) << "the full screen was left";
}

// A printer that takes the first bytes slowly: the banner and the status rows are on the
// screen while the first write waits.
TEST(Program, TheScreenIsShownBeforeTheFirstWriteWaits) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  TempDir d;
  d.write("long.txt", longText());
  ASSERT_EQ(mkfifo(d.file("fifo").c_str(), 0600), 0);
  const int reader = open(d.file("fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  TmuxSession tmux("cd " + d.path + " && " + TILO_BINARY +
                   " -NoM -Dfifo long.txt; echo EXIT=$?; sleep 60");
  EXPECT_TRUE(tmux.waitFor("File: long.txt    Page box: ")) << tmux.screen();
  const std::string screen = tmux.screen();
  EXPECT_NE(screen.find("TILO - HP LaserJet Utility"), std::string::npos) << screen;
  EXPECT_NE(screen.find("File specification: long.txt"), std::string::npos) << screen;
  EXPECT_NE(screen.find("░"), std::string::npos) << screen;
  std::string job;
  char buffer[65536];
  const auto end = steady_clock::now() + std::chrono::seconds(20);
  while (steady_clock::now() < end &&
         job.find("\x1b"
                  "E",
                  job.size() < 4 ? 0 : job.size() - 4) == std::string::npos) {
    const ssize_t got = read(reader, buffer, sizeof buffer);
    if (got > 0) job.append(buffer, static_cast<std::size_t>(got));
    if (got <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  close(reader);
  ASSERT_TRUE(tmux.waitFor("EXIT=")) << tmux.screen();
  EXPECT_NE(tmux.screen().find("Completed\nEXIT=0"), std::string::npos) << tmux.screen();
  EXPECT_NE(job.find("line 19999 of a long listing"), std::string::npos);
}

// Standard input read from the terminal takes what is typed, line by line up to Ctrl-D; the
// full screen stays off so that it does not take those keys, and the menu cannot run.
TEST(Program, StandardInputTypedAtTheTerminal) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  TempDir d;
  TmuxSession tmux("cd " + d.path + " && " + TILO_BINARY +
                   " -NoM -DPRINTER -; echo EXIT=$?; sleep 60");
  tmux.literal("typed at the terminal");
  tmux.key("Enter");
  tmux.key("C-d");
  ASSERT_TRUE(tmux.waitFor("EXIT=")) << tmux.screen();
  EXPECT_NE(tmux.screen().find("Completed\nEXIT=0"), std::string::npos) << tmux.screen();
  EXPECT_NE(readFile(d.file("PRINTER")).find("typed at the terminal"), std::string::npos);

  TmuxSession menu("cd " + d.path + " && " + TILO_BINARY +
                   " -M -DPRINTER -; echo EXIT=$?; sleep 60");
  ASSERT_TRUE(menu.waitFor("EXIT=")) << menu.screen();
  EXPECT_NE(menu.screen().find("standard input (-) is read from it"), std::string::npos)
      << menu.screen();
  EXPECT_NE(menu.screen().find("EXIT=1"), std::string::npos) << menu.screen();
}

TEST(Program, AFullDeviceIsNeverCompleted) {
  TempDir d;
  d.write("a.txt", "x\n");
  std::string out, err;
  EXPECT_EQ(runTilo(d.path, {"-NoM", "-D/dev/full", "a.txt"}, &out, {}, &err), 5);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err,
            "Unable to access printer.  Use correct device with -D\n/dev/full\n"
            "/dev/full: No space left on device\n");
}

TEST(Program, HelpVersionAndNoTerminal) {
  TempDir d;
  std::string out;
  EXPECT_EQ(runTilo(d.path, {"--help"}, &out), 0);
  EXPECT_EQ(out.rfind("Usage: tilo", 0), 0u);
  EXPECT_EQ(runTilo(d.path, {"--version"}, &out), 0);
  EXPECT_EQ(out, "tilo 3.3\n");
}

// The text asked for is the whole work of the run: when standard output does not take it, the
// run fails with the system's reason, and the text goes nowhere else.
TEST(Program, HelpOrVersionThatCannotBeWrittenFails) {
  TempDir d;
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  int pipeFds[2];
  ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
  close(pipeFds[0]);  // nobody reads
  struct Case {
    const char* option;
    int outFd;
    int error;
  } cases[] = {
      {"--help", full, ENOSPC},
      {"--version", full, ENOSPC},
      {"--version", pipeFds[1], EPIPE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + std::strerror(c.error));
    std::string err;
    EXPECT_EQ(spawnTilo(d.path, {c.option}, c.outFd, &err), 1);
    EXPECT_EQ(err, std::string("tilo: standard output: ") + std::strerror(c.error) + "\n");
  }
  close(full);
  close(pipeFds[1]);
}

TEST(Program, WildcardsAndMissingFiles) {
  TempDir d;
  d.write("b.txt", "second\n");
  d.write("a.txt", "first\n");
  std::string out;
  ASSERT_EQ(runTilo(d.path, {"-NoM", "-DPRINTER", "*.txt", "none*.txt", "missing.txt"}, &out), 0);
  EXPECT_EQ(out, "Completed\n");
  PclJob job = readPcl(readFile(d.file("PRINTER")));
  std::string texts = describeTexts(job.sheets.at(0));
  EXPECT_LT(texts.find("first"), texts.find("second"));
}

TEST(Program, UserFontFile) {
  TempDir d;
  d.write("a.txt", "with our own font\n");
  std::string font = TILO_SOURCE_DIR "/tests/data/tilo-small.sfp";
  std::string out;
  ASSERT_EQ(runTilo(d.path, {"-NoM", "-DPRINTER", "-N" + font, "a.txt"}, &out), 0);
  std::string job = readFile(d.file("PRINTER"));
  std::string sfp = readFile(font);
  EXPECT_NE(job.find(esc("~*c16384D") + sfp + esc("~(16384X")), std::string::npos);
  // Resident: selected by its attributes, and the selection line is reported.
  ASSERT_EQ(runTilo(d.path, {"-NoM", "-DPRINTER", "-R", "-N" + font, "a.txt"}, &out), 0);
  EXPECT_EQ(out, "Font select: ←&l0O←(10U←(s1p25.00h4.80v0s0b3T\nCompleted\n");
  std::string err;
  EXPECT_EQ(runTilo(d.path, {"-NoM", "-DPRINTER", "-Nnone.sfp", "a.txt"}, &out, {}, &err), 14);
  EXPECT_EQ(err, "-Nfilename - Can't open font filename\nnone.sfp\n");
  EXPECT_EQ(runTilo(d.path, {"-NoM", "-DPRINTER", "-Na.txt", "a.txt"}, &out, {}, &err), 15);
  EXPECT_EQ(err, "-Nfilename - filename not a font file\na.txt\n");
}

}  // namespace

namespace {

// The options of the run in the PCL they give: the paper turned in the job's set-up (also one
// that -Sn names, before or after), the copy count right after it, the header lines of each
// kind where the sheet band and the box header put them (the stored lines of the other kinds
// kept), none at all with --no-headers; the job goes to the device of the last --output or -D.
TEST(Program, TheOptionsOfTheRunInThePclTheyGive) {
  const std::string kSetup = "~E~&l0O~&l2A~&l0E~&l66F~&l0L";
  const std::string kStoredTop = "60,140:Printed by:\n";
  struct Case {
    std::vector<std::string> args;
    std::string setup;  // before the font download
    std::string texts;  // of the sheet, "x,y:text" lines; empty: not looked at
  } cases[] = {
      {{"--landscape"}, "~E~&l1O~&l2A~&l0E~&l66F~&l0L", ""},
      {{"-S4", "--landscape"}, "~E~&l1O~&l26A~&l0E~&l70F~&l0L", ""},
      {{"--landscape", "-S3"}, "~E~&l1O~&l3A~&l0E~&l84F~&l0L", ""},
      {{"--landscape", "-S3", "--portrait"}, "~E~&l0O~&l3A~&l0E~&l84F~&l0L", ""},
      {{"--copies=3"}, kSetup + "~&l3X", ""},
      {{"--copies", "1"}, kSetup, ""},
      {{"--no-headers"}, kSetup, "65,118:alpha\n"},
      {{"--sheet-header=Left|Mid|Right"},
       kSetup,
       "60,140:Left\n2200,140:Right\n1130,140:Mid\n"
       "65,235:File: a.txt\n1059,235:Page:   1\n520,235:Dated: 11/14/23\n65,270:alpha\n"},
      {{"--no-headers", "--sheet-footer", "|%fnm|", "--box-header=Box %pn||%fsz"},
       kSetup,
       "65,135:Box   1\n1171,135:6\n65,170:alpha\n1100,3185:a.txt\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    TempDir d;
    d.write("a.txt", "alpha\n");
    const timespec dated[2] = {{1700000000, 0}, {1700000000, 0}};  // 14 November 2023
    ASSERT_EQ(utimensat(AT_FDCWD, d.file("a.txt").c_str(), dated, 0), 0);
    std::vector<std::string> args = {"-NoM", "--quiet", "-Dother.pcl"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"--output", "job.pcl", "a.txt"});
    std::string out;
    ASSERT_EQ(runTilo(d.path, args, &out), 0) << out;
    EXPECT_EQ(out, "Completed\n");
    EXPECT_FALSE(std::filesystem::exists(d.file("other.pcl")));
    const PclJob job = readPcl(readFile(d.file("job.pcl")));
    EXPECT_EQ(job.setup, c.setup);
    ASSERT_EQ(job.sheets.size(), 1u);
    const std::string texts = describeTexts(job.sheets[0]);
    if (c.texts.empty()) {
      EXPECT_EQ(texts.rfind(kStoredTop, 0), 0u) << texts;
    } else {
      EXPECT_EQ(texts, c.texts);
    }
    EXPECT_TRUE(job.endsWithReset);
  }
}

// After the job one line on standard error says what was sent, counting only what the printer
// got: the files of the page boxes printed, the boxes, the sheets of paper (a two-sided one
// once) and the sides; the copies the printer makes of each. "Completed" stays on standard
// output.
TEST(Program, TheLineAfterTheJobSaysWhatWasSent) {
  struct Case {
    std::vector<std::string> options;
    const char* sent;
  } cases[] = {
      {{"-X"}, "2 files, 4 pages on 2 sheets, 4 sides"},
      {{}, "2 files, 4 pages on 4 sheets, 4 sides"},
      {{"-O"}, "2 files, 2 pages on 2 sheets, 2 sides"},
      {{"-X", "--sheets=2-3"}, "1 file, 2 pages on 2 sheets, 2 sides"},
      {{"-X", "--sheets=1,4"}, "2 files, 2 pages on 2 sheets, 2 sides"},
      {{"-X", "--sheets=3-"}, "1 file, 2 pages on 1 sheet, 2 sides"},
      {{"--sheets=9"}, "0 files, 0 pages on 0 sheets, 0 sides"},
      {{"-C2", "--copies=2"}, "2 files, 4 pages on 2 sheets, 2 sides, 2 copies of each"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    TempDir d;
    d.write("a.txt", "alpha\n");
    d.write("b.txt", "b one\n\fb two\n\fb three\n");  // three page boxes
    std::vector<std::string> args = {"-NoM", "-C1", "-R1", "-Djob.pcl"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"a.txt", "b.txt"});
    std::string out, err;
    ASSERT_EQ(runTilo(d.path, args, &out, {}, &err), 0) << err;
    EXPECT_EQ(err, std::string(c.sent) + "\n");
    EXPECT_EQ(out, "Completed\n");
  }
}

}  // namespace
