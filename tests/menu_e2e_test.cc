// The built program's menu in a real terminal: tmux runs tilo in a temporary directory, the tests
// type at it and read the pane back, then read the PCL it wrote. Skipped where tmux is missing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/settings_block.h"
#include "tests/pcl_reader.h"
#include "tests/test_support.h"
#include "tests/tmux_session.h"
#include "ui/save_settings.h"

extern char** environ;

namespace {

bool haveTmux() {
  return TmuxSession::available();
}

// tilo in a tmux session of 80 x 25 of its own, started in `dir`.
// tilo in a tmux session of 80 x 25 of its own, started in `dir`; its exit status is written to
// a file when it ends.
class Session {
 public:
  Session(const std::string& dir, const std::string& program, const std::string& args,
          const std::vector<std::string>& env = {})
      : dir_(dir), tmux_(start(dir, program, args), 80, 25, env) {}

  std::vector<std::string> pane() const {
    std::vector<std::string> rows;
    std::istringstream in(tmux_.screen());
    for (std::string row; std::getline(in, row);) rows.push_back(row);
    return rows;
  }
  std::string screen() const { return tmux_.screen(); }
  void keys(const std::vector<std::string>& names) const { tmux_.keys(names); }
  void type(const std::string& text) const { tmux_.literal(text); }
  bool shows(const std::string& text) const { return tmux_.waitFor(text); }
  const TmuxSession& term() const { return tmux_; }
  // Waits for the program's end; its exit status line.
  std::string exitStatus() const {
    for (int i = 0; i < 500 && readFile(dir_ + "/.status").empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return readFile(dir_ + "/.status");
  }

 private:
  static std::string start(const std::string& dir, const std::string& program,
                           const std::string& args) {
    unlink((dir + "/.status").c_str());
    return "cd " + dir + " && " + program + " " + args + "; echo exit=$? > " + dir +
           "/.status; sleep 60";
  }

  std::string dir_;
  TmuxSession tmux_;
};

#define REQUIRE_TMUX() \
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed"

// The text runs of a sheet that are exactly `text`.
std::vector<PclText> runsOf(const PclSheet& sheet, const std::string& text) {
  std::vector<PclText> found;
  for (const PclText& t : sheet.texts) {
    if (t.text == text) found.push_back(t);
  }
  return found;
}

TEST(MenuInTerminal, ThreeColumnsChosenOnTheLayoutScreenPrint) {
  REQUIRE_TMUX();
  TempDir d;
  d.write("pages.txt", "P1\fP2\fP3\fP4\fP5\fP6\n");
  Session s(d.path, TILO_BINARY, "-DPRINTER pages.txt");
  ASSERT_TRUE(s.shows("Print Now!")) << s.screen();
  s.keys({"F7"});
  ASSERT_TRUE(s.shows("2 Columns, 2 Rows, NoZigzag")) << s.screen();
  s.keys({"Down", "Enter"});
  ASSERT_TRUE(s.shows("Press C to change the number of Columns")) << s.screen();
  s.keys({"c"});
  ASSERT_TRUE(s.shows("3 Columns")) << s.screen();
  s.keys({"F3"});
  ASSERT_TRUE(s.shows("3 Columns, 2 Rows, NoZigzag")) << s.screen();
  s.keys({"Escape"});
  ASSERT_TRUE(s.shows("Name the Files")) << s.screen();
  s.keys({"F2"});
  EXPECT_EQ(s.exitStatus(), "exit=0\n");
  EXPECT_TRUE(s.shows("Completed"));
  // Six pages on one sheet: three columns of two boxes, filled down each column first.
  const PclJob job = readPcl(readFile(d.file("PRINTER")));
  ASSERT_EQ(job.sheets.size(), 1u);
  std::vector<PclText> p;
  for (const char* page : {"P1", "P2", "P3", "P4", "P5", "P6"}) {
    const auto runs = runsOf(job.sheets[0], page);
    ASSERT_EQ(runs.size(), 1u) << page << "\n" << describeTexts(job.sheets[0]);
    p.push_back(runs[0]);
  }
  EXPECT_EQ(p[0].x, p[1].x);
  EXPECT_LT(p[0].y, p[1].y);
  EXPECT_EQ(p[0].y, p[2].y);
  EXPECT_LT(p[0].x, p[2].x);
  EXPECT_LT(p[2].x, p[4].x);
  EXPECT_EQ(p[3].x, p[2].x);
  EXPECT_EQ(p[5].y, p[1].y);
}

TEST(MenuInTerminal, AnOptionChangesItsLabelAndQuitPrintsNothing) {
  REQUIRE_TMUX();
  TempDir d;
  Session s(d.path, TILO_BINARY, "-DPRINTER");
  ASSERT_TRUE(s.shows("Print Now!"));
  s.keys({"8"});
  ASSERT_TRUE(s.shows("║═►NoWrap")) << s.screen();
  s.keys({"+"});
  ASSERT_TRUE(s.shows("║═►Wrap ")) << s.screen();
  s.keys({"j", "Enter"});
  ASSERT_TRUE(s.shows("║═►Justify right side")) << s.screen();
  s.keys({"Escape"});
  ASSERT_TRUE(s.shows("Name the Files"));
  s.keys({"Escape"});
  EXPECT_EQ(s.exitStatus(), "exit=0\n");
  EXPECT_TRUE(s.shows("Completed"));
  EXPECT_FALSE(std::filesystem::exists(d.file("PRINTER"))) << "nothing sent to the printer";
}

TEST(MenuInTerminal, AFileNamedInTheDialogIsPrinted) {
  REQUIRE_TMUX();
  TempDir d;
  d.write("b.txt", "the named file\n");
  Session s(d.path, TILO_BINARY, "-DPRINTER");
  ASSERT_TRUE(s.shows("Print Now!"));
  s.keys({"F10"});
  ASSERT_TRUE(s.shows("File Name(s) to be printed")) << s.screen();
  s.type("b.txt");
  s.keys({"Enter"});
  ASSERT_TRUE(s.shows("Name the Files")) << s.screen();
  s.keys({"F2"});
  EXPECT_EQ(s.exitStatus(), "exit=0\n");
  const PclJob job = readPcl(readFile(d.file("PRINTER")));
  ASSERT_EQ(job.sheets.size(), 1u);
  EXPECT_EQ(runsOf(job.sheets[0], "the named file").size(), 1u) << describeTexts(job.sheets[0]);
}

// A typed character that code page 437 lacks shows as itself in the field (the code page's '?' it
// is read as would be a wildcard and print another file), and the name handed on is the one typed.
TEST(MenuInTerminal, ANameTypedBeyondTheCodePageIsPrintedAsTyped) {
  REQUIRE_TMUX();
  TempDir d;
  d.write("p\xe2\x82\xac.txt", "the euro file\n");
  d.write("pa.txt", "another file\n");
  Session s(d.path, TILO_BINARY, "-DPRINTER");
  ASSERT_TRUE(s.shows("Print Now!"));
  s.keys({"F10"});
  ASSERT_TRUE(s.shows("File Name(s) to be printed")) << s.screen();
  s.type("p\xe2\x82\xac.txt");
  ASSERT_TRUE(s.shows("p€.txt")) << s.screen();
  s.keys({"Enter"});
  ASSERT_TRUE(s.shows("Name the Files")) << s.screen();
  s.keys({"F2"});
  EXPECT_EQ(s.exitStatus(), "exit=0\n");
  const PclJob job = readPcl(readFile(d.file("PRINTER")));
  ASSERT_EQ(job.sheets.size(), 1u);
  EXPECT_EQ(runsOf(job.sheets[0], "the euro file").size(), 1u) << describeTexts(job.sheets[0]);
  EXPECT_EQ(runsOf(job.sheets[0], "another file").size(), 0u);
}

TEST(MenuInTerminal, SavedDefaultsAreTheNextRunsSettings) {
  REQUIRE_TMUX();
  TempDir d;
  const std::string copy = d.file("tilo");
  std::filesystem::copy_file(TILO_BINARY, copy);
  chmod(copy.c_str(), 0755);
  const std::string original = readFile(TILO_BINARY);
  {
    Session s(d.path, copy, "-DPRINTER");
    ASSERT_TRUE(s.shows("Print Now!"));
    s.keys({"F7", "Down", "Enter"});
    ASSERT_TRUE(s.shows("Press C to change the number of Columns")) << s.screen();
    s.keys({"c", "F3"});
    ASSERT_TRUE(s.shows("3 Columns, 2 Rows, NoZigzag")) << s.screen();
    s.keys({"Escape"});
    ASSERT_TRUE(s.term().waitGone("3 Columns, 2 Rows, NoZigzag")) << s.screen();
    s.keys({"F5"});
    ASSERT_TRUE(s.shows("Do you want to update TILO.EXE now? [Press Y or N]")) << s.screen();
    s.keys({"y"});
    ASSERT_TRUE(s.shows("Settings saved in " + copy)) << s.screen();
    EXPECT_EQ(s.pane()[0].rfind("Settings saved in " + copy, 0), 0u);
    s.keys({"F3"});
    EXPECT_EQ(s.exitStatus(), "exit=0\n");
    EXPECT_TRUE(s.shows("Settings saved in " + copy + "\nCompleted")) << s.screen();
  }
  // The copy keeps its mode and carries the new defaults; the built program is untouched.
  struct stat st;
  ASSERT_EQ(stat(copy.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  const std::string saved = readFile(copy);
  ASSERT_EQ(saved.size(), original.size());
  const std::size_t at = findSettingsBlock(saved, "PARM=3.3");
  ASSERT_NE(at, std::string::npos);
  std::string block = saved.substr(at, kStoredBlockSize);
  Settings settings;
  decodeSettings(block.data(), settings);
  EXPECT_EQ(settings.columns, 3);
  EXPECT_TRUE(readFile(TILO_BINARY) == original);
  // The copy run again starts with three columns.
  Session again(d.path, copy, "-DPRINTER");
  ASSERT_TRUE(again.shows("Print Now!"));
  again.keys({"F7"});
  EXPECT_TRUE(again.shows("3 Columns, 2 Rows, NoZigzag")) << again.screen();
}

// With a settings file of the user's own, F5 saves into it and the program file stays as it
// was; the next run starts with what was saved. The user's lines and comments stay.
TEST(MenuInTerminal, F5SavesIntoTheUsersOwnFile) {
  REQUIRE_TMUX();
  TempDir d;
  const std::string copy = d.file("tilo");
  std::filesystem::copy_file(TILO_BINARY, copy);
  chmod(copy.c_str(), 0755);
  const std::string original = readFile(copy);
  const std::string user = d.file("config/tilo/settings");
  std::filesystem::create_directories(d.file("config/tilo"));
  d.write("config/tilo/settings", "# my own\n-C4\n");
  const std::vector<std::string> env = {"XDG_CONFIG_HOME=" + d.file("config")};
  {
    Session s(d.path, copy, "", env);
    ASSERT_TRUE(s.shows("Print Now!"));
    s.keys({"F7"});
    ASSERT_TRUE(s.shows("4 Columns, 2 Rows, NoZigzag")) << s.screen();
    s.keys({"Down", "Enter"});
    ASSERT_TRUE(s.shows("Press C to change the number of Columns")) << s.screen();
    s.keys({"c", "F3"});
    ASSERT_TRUE(s.shows("5 Columns, 2 Rows, NoZigzag")) << s.screen();
    s.keys({"Escape"});
    ASSERT_TRUE(s.term().waitGone("5 Columns, 2 Rows, NoZigzag")) << s.screen();
    s.keys({"F5"});
    ASSERT_TRUE(s.shows("This command writes the current settings into your own")) << s.screen();
    EXPECT_TRUE(s.shows("    " + user)) << s.screen();
    s.keys({"y"});
    ASSERT_TRUE(s.shows("Settings saved in " + user)) << s.screen();
    s.keys({"F3"});
    EXPECT_EQ(s.exitStatus(), "exit=0\n");
  }
  EXPECT_EQ(readFile(user), "# my own\n-C5\n");
  EXPECT_TRUE(readFile(copy) == original) << "the program file changed";
  Session again(d.path, copy, "", env);
  ASSERT_TRUE(again.shows("Print Now!"));
  again.keys({"F7"});
  EXPECT_TRUE(again.shows("5 Columns, 2 Rows, NoZigzag")) << again.screen();
}

// The rows added to the option screens: a device typed on the printer screen, line numbers
// turned on on the printing style screen; the job goes where the row says, numbered.
TEST(MenuInTerminal, ATypedDeviceAndLineNumbers) {
  REQUIRE_TMUX();
  TempDir d;
  d.write("a.txt", "alpha\n");
  Session s(d.path, TILO_BINARY, "-M -DPRINTER a.txt");
  ASSERT_TRUE(s.shows("Print Now!")) << s.screen();
  s.keys({"F9"});
  ASSERT_TRUE(s.shows("Device is PRINTER")) << s.screen();
  EXPECT_TRUE(s.shows("Orientation: Portrait")) << s.screen();
  s.keys({"Enter"});
  ASSERT_TRUE(s.shows("Device of the Printer")) << s.screen();
  s.keys({"End"});
  for (int i = 0; i < 7; ++i) s.keys({"BSpace"});
  s.type("typed.pcl");
  s.keys({"Enter"});
  ASSERT_TRUE(s.shows("═►Device is typed.pcl")) << s.screen();
  s.keys({"Escape"});
  ASSERT_TRUE(s.term().waitGone("Device is")) << s.screen();
  s.keys({"F8"});
  ASSERT_TRUE(s.shows("No line numbers")) << s.screen();
  s.keys({"n"});
  ASSERT_TRUE(s.shows("═►No line numbers")) << s.screen();
  s.keys({"+"});
  ASSERT_TRUE(s.shows("Number the lines")) << s.screen();
  s.keys({"Escape"});
  ASSERT_TRUE(s.term().waitGone("Number the lines")) << s.screen();
  s.keys({"F2"});
  EXPECT_EQ(s.exitStatus(), "exit=0\n") << s.screen();
  EXPECT_EQ(readFile(d.file("PRINTER")), "");
  const PclJob job = readPcl(readFile(d.file("typed.pcl")));
  ASSERT_EQ(job.sheets.size(), 1u);
  EXPECT_EQ(runsOf(job.sheets[0], "alpha").size(), 1u) << describeTexts(job.sheets[0]);
  EXPECT_EQ(runsOf(job.sheets[0], "1").size(), 1u) << describeTexts(job.sheets[0]);
  // Without the numbers the same job has no such run.
  std::string out;
  ASSERT_EQ(runTilo(d.path, {"-NoM", "-Dplain.pcl", "a.txt"}, &out), 0);
  const PclJob plain = readPcl(readFile(d.file("plain.pcl")));
  ASSERT_EQ(plain.sheets.size(), 1u);
  EXPECT_EQ(runsOf(plain.sheets[0], "1").size(), 0u) << describeTexts(plain.sheets[0]);
}

// The encoding chosen on the input screen reads the files of the run; the block has no room for
// it, so a save goes into the user's file and leaves the program file as it was.
TEST(MenuInTerminal, AnEncodingChosenOnTheInputScreenReadsTheFilesOfTheRun) {
  REQUIRE_TMUX();
  TempDir d;
  d.write("cafe.txt", "caf\xe9\n");
  const std::string copy = d.file("tilo");
  std::filesystem::copy_file(TILO_BINARY, copy);
  chmod(copy.c_str(), 0755);
  const std::string user = d.file("config/tilo/settings");
  Session s(d.path, copy, "-DPRINTER cafe.txt", {"XDG_CONFIG_HOME=" + d.file("config")});
  ASSERT_TRUE(s.shows("Print Now!")) << s.screen();
  s.keys({"F6"});
  ASSERT_TRUE(s.shows("Encoding: auto (UTF-8, else cp437)")) << s.screen();
  s.keys({"e", "+", "+", "+", "+"});
  ASSERT_TRUE(s.shows("║═►Encoding: latin1")) << s.screen();
  s.keys({"Escape"});
  ASSERT_TRUE(s.term().waitGone("Encoding: latin1")) << s.screen();
  s.keys({"F5"});
  ASSERT_TRUE(s.shows("Do you want to save your settings now? [Press Y or N]")) << s.screen();
  s.keys({"y"});
  ASSERT_TRUE(s.shows("Settings saved in " + user)) << s.screen();
  s.keys({"F2"});
  EXPECT_EQ(s.exitStatus(), "exit=0\n");
  const PclJob job = readPcl(readFile(d.file("PRINTER")));
  ASSERT_EQ(job.sheets.size(), 1u);
  EXPECT_EQ(runsOf(job.sheets[0], "caf\x82").size(), 1u) << describeTexts(job.sheets[0]);
  EXPECT_TRUE(readFile(copy) == readFile(TILO_BINARY));
  EXPECT_NE(readFile(user).find("\n--encoding=latin1\n"), std::string::npos) << readFile(user);
}

// A device named with -D is the one in force on the printer screen: opening and leaving that
// screen prints there; a change of the device row prints where the row then says.
TEST(MenuInTerminal, TheDeviceGivenWithDStaysUnlessItsRowIsChanged) {
  REQUIRE_TMUX();
  struct Case {
    const char* what;
    std::vector<std::string> keys;  // on the printer screen
    const char* shown;              // the device row after them
    const char* printer;            // where the job arrives
    const char* untouched;
  } cases[] = {
      {"left with Esc", {"Escape"}, "Device is out.pcl", "out.pcl", "PRINTER"},
      {"left with F3 after help", {"F1", "x", "F3"}, "Device is out.pcl", "out.pcl", "PRINTER"},
      {"changed, then left", {"-", "Escape"}, "Device is PRINTER", "PRINTER", "out.pcl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir d;
    d.write("a.txt", "alpha\n");
    Session s(d.path, TILO_BINARY, "-M -Dout.pcl a.txt");
    ASSERT_TRUE(s.shows("Print Now!")) << s.screen();
    s.keys({"F9"});
    EXPECT_TRUE(s.shows("║═►Device is out.pcl ")) << s.screen();
    s.keys(c.keys);
    ASSERT_TRUE(s.shows("Name the Files")) << s.screen();
    s.keys({"F9"});
    EXPECT_TRUE(s.shows(std::string("║═►") + c.shown + " ")) << s.screen();
    s.keys({"Escape"});
    ASSERT_TRUE(s.term().waitGone("Device is")) << s.screen();
    s.keys({"F2"});
    EXPECT_EQ(s.exitStatus(), "exit=0\n") << s.screen();
    const PclJob job = readPcl(readFile(d.file(c.printer)));
    ASSERT_EQ(job.sheets.size(), 1u);
    EXPECT_EQ(runsOf(job.sheets[0], "alpha").size(), 1u) << describeTexts(job.sheets[0]);
    EXPECT_FALSE(std::filesystem::exists(d.file(c.untouched)));
  }
}

// The terminal after the run: the normal screen, no mouse reports, the cursor shown.
std::string terminalState(const Session& s) {
  return s.term().format("#{alternate_on} #{mouse_standard_flag} #{cursor_flag}");
}

// A running program held at one moment of its work, found by tracing its system calls: it runs
// one call at a time until the moment, and a signal sent there arrives exactly there. Attaching
// needs the right to trace the process (the same user and no rule against it, or root).
class Tracer {
 public:
  explicit Tracer(pid_t pid) : pid_(pid) {
    attached_ = ptrace(PTRACE_SEIZE, pid, nullptr, PTRACE_O_TRACESYSGOOD) == 0 &&
                ptrace(PTRACE_INTERRUPT, pid, nullptr, nullptr) == 0 && stopped();
  }
  ~Tracer() {
    if (attached_) ptrace(PTRACE_DETACH, pid_, nullptr, nullptr);
  }
  bool attached() const { return attached_; }

  // Lets the process run until the entry or exit of a system call where at(entry, number)
  // holds; false when it ended first or the moment did not come within 20 s.
  template <typename At>
  bool runUntil(At at) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int signal = 0;
    while (attached_ && std::chrono::steady_clock::now() < end) {
      if (ptrace(PTRACE_SYSCALL, pid_, nullptr, signal) != 0 || !stopped()) return false;
      signal = 0;
      if (WSTOPSIG(status_) != (SIGTRAP | 0x80)) {
        // A signal for the process goes on to it; the stop of the attach passes.
        if (status_ >> 16 == 0) signal = WSTOPSIG(status_);
        continue;
      }
      __ptrace_syscall_info info{};
      if (ptrace(PTRACE_GET_SYSCALL_INFO, pid_, sizeof info, &info) <= 0) return false;
      if (info.op == PTRACE_SYSCALL_INFO_ENTRY) number_ = static_cast<long>(info.entry.nr);
      if (at(info.op == PTRACE_SYSCALL_INFO_ENTRY, number_)) return true;
    }
    return false;
  }

  // Sends the signal and lets the process go on untraced: it takes the signal as it leaves the
  // call it was held in.
  void release(int sig) {
    kill(pid_, sig);
    ptrace(PTRACE_DETACH, pid_, nullptr, nullptr);
    attached_ = false;
  }

 private:
  bool stopped() { return waitpid(pid_, &status_, __WALL) == pid_ && WIFSTOPPED(status_); }

  pid_t pid_;
  bool attached_ = false;
  int status_ = 0;
  long number_ = -1;  // the call the process is in
};

// The process whose executable is `path`; 0 when none runs within 5 s.
pid_t processOf(const std::string& path) {
  for (int i = 0; i < 250; ++i) {
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
      const std::string name = e.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::error_code error;
      if (std::filesystem::read_symlink(e.path() / "exe", error) == path) return std::stoi(name);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return 0;
}

// The names of the new copies that a save writes beside the program file.
std::vector<std::string> copiesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(".tilo-save-", 0) == 0) names.push_back(name);
  }
  return names;
}

// A save into the program file that a signal ends leaves neither its new copy nor a changed
// program file, whenever the signal comes: as the copy is made, while it is written, while it is
// flushed. Until it gets the program file's bits the copy is private to the user.
TEST(MenuInTerminal, ASaveEndedByASignalLeavesNoCopyAndTheProgramAsItWas) {
  REQUIRE_TMUX();
  const std::string original = readFile(TILO_BINARY);
  enum class Moment { Made, Written, Flushed };
  struct Case {
    int signal;
    Moment moment;
    mode_t mode;  // of the copy at that moment
  } cases[] = {
      {SIGINT, Moment::Made, 0600},     {SIGTERM, Moment::Made, 0600},
      {SIGHUP, Moment::Made, 0600},     {SIGINT, Moment::Written, 0600},
      {SIGTERM, Moment::Written, 0600}, {SIGHUP, Moment::Written, 0600},
      {SIGINT, Moment::Flushed, 0755},  {SIGTERM, Moment::Flushed, 0755},
      {SIGHUP, Moment::Flushed, 0755},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + " when the copy is " +
                 (c.moment == Moment::Made      ? "made"
                  : c.moment == Moment::Written ? "written"
                                                : "flushed"));
    TempDir d;
    const std::string program = d.file("tilo");
    std::filesystem::copy_file(TILO_BINARY, program);
    chmod(program.c_str(), 0755);
    Session s(d.path, program, "-DPRINTER");
    ASSERT_TRUE(s.shows("Print Now!")) << s.screen();
    s.keys({"F7", "Down", "Enter", "c", "F3"});  // a change, so that a save changes the file
    ASSERT_TRUE(s.shows("3 Columns, 2 Rows, NoZigzag")) << s.screen();
    s.keys({"Escape"});
    ASSERT_TRUE(s.term().waitGone("3 Columns, 2 Rows, NoZigzag")) << s.screen();
    s.keys({"F5"});
    ASSERT_TRUE(s.shows("Do you want to update TILO.EXE now? [Press Y or N]")) << s.screen();
    const pid_t pid = processOf(program);
    ASSERT_NE(pid, 0);
    Tracer tracer(pid);
    if (!tracer.attached()) GTEST_SKIP() << "the program cannot be traced here";
    s.keys({"y"});
    struct stat copy {};
    const bool held = tracer.runUntil([&](bool entry, long call) {
      const std::vector<std::string> copies = copiesIn(d.path);
      if (copies.empty()) return false;
      const bool there = c.moment == Moment::Made      ? true
                         : c.moment == Moment::Written ? entry && call == SYS_write
                                                       : entry && call == SYS_fsync;
      return there && stat(d.file(copies[0]).c_str(), &copy) == 0;
    });
    ASSERT_TRUE(held) << s.screen();
    EXPECT_EQ(copy.st_mode & 07777, c.mode);
    EXPECT_EQ(copy.st_size, c.moment == Moment::Flushed ? static_cast<off_t>(original.size()) : 0);
    EXPECT_TRUE(readFile(program) == original) << "the program file changed before the signal";
    tracer.release(c.signal);
    EXPECT_EQ(s.exitStatus(), "exit=" + std::to_string(128 + c.signal) + "\n") << s.screen();
    EXPECT_EQ(copiesIn(d.path), std::vector<std::string>{});
    EXPECT_TRUE(readFile(program) == original) << "the program file changed";
    struct stat st {};
    ASSERT_EQ(stat(program.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_EQ(terminalState(s), "0 0 1\n");
  }
}

TEST(MenuInTerminal, AClickOnTheFilesDialogIsDroppedNotActedOnLater) {
  REQUIRE_TMUX();
  TempDir d;
  d.write("b.txt", "the named file\n");
  Session s(d.path, TILO_BINARY, "-DPRINTER");
  ASSERT_TRUE(s.shows("Print Now!"));
  s.keys({"F10"});
  ASSERT_TRUE(s.shows("File Name(s) to be printed")) << s.screen();
  s.term().click(20, 16);  // where "Quit Now!" stands in the menu; the dialog reads no mouse
  s.type("b.txt");
  s.keys({"Enter"});
  ASSERT_TRUE(s.shows("Name the Files")) << s.screen();
  s.keys({"F2"});
  EXPECT_EQ(s.exitStatus(), "exit=0\n");
  const PclJob job = readPcl(readFile(d.file("PRINTER")));
  ASSERT_EQ(job.sheets.size(), 1u);
  EXPECT_EQ(runsOf(job.sheets[0], "the named file").size(), 1u) << describeTexts(job.sheets[0]);
  EXPECT_EQ(terminalState(s), "0 0 1\n");
}

TEST(MenuInTerminal, AltAndALetterIsAnUnknownKeyNotEsc) {
  REQUIRE_TMUX();
  TempDir d;
  d.write("a.txt", "alpha\n");
  Session s(d.path, TILO_BINARY, "-DPRINTER a.txt");
  ASSERT_TRUE(s.shows("Print Now!"));
  EXPECT_EQ(s.term().format("#{window_bell_flag}"), "0\n");
  s.term().bytes({"1b", "78"});  // Alt+x as terminals send it: Esc and x at once
  ASSERT_TRUE(s.term().waitFor("Print Now!"));
  for (int i = 0; i < 50 && s.term().format("#{window_bell_flag}") != "1\n"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(s.term().format("#{window_bell_flag}"), "1\n") << "the key is refused with a beep";
  EXPECT_TRUE(readFile(d.file(".status")).empty()) << "the menu did not quit";
  s.keys({"F2"});
  EXPECT_EQ(s.exitStatus(), "exit=0\n");
  const PclJob job = readPcl(readFile(d.file("PRINTER")));
  ASSERT_EQ(job.sheets.size(), 1u);
  EXPECT_EQ(runsOf(job.sheets[0], "alpha").size(), 1u);
}

TEST(MenuInTerminal, RefusedKeysHeldDownNeverFreezeTheField) {
  REQUIRE_TMUX();
  TempDir d;
  d.write("b.txt", "the named file\n");
  Session s(d.path, TILO_BINARY, "-DPRINTER");
  ASSERT_TRUE(s.shows("Print Now!"));
  s.keys({"F10"});
  ASSERT_TRUE(s.shows("File Name(s) to be printed")) << s.screen();
  // An arrow held at the start of the empty field: forty refused keys as key repeat sends them.
  std::string lefts;
  for (int i = 0; i < 40; ++i) lefts += " Left";
  s.term().key(lefts);
  s.type("b.txt");
  // Each refused key once waited for its tone; forty of them held the field for twelve seconds.
  EXPECT_TRUE(s.term().waitFor("b.txt", std::chrono::seconds(3))) << s.screen();
  s.keys({"Enter"});
  ASSERT_TRUE(s.shows("Name the Files")) << s.screen();
  s.keys({"F2"});
  EXPECT_EQ(s.exitStatus(), "exit=0\n");
  const PclJob job = readPcl(readFile(d.file("PRINTER")));
  ASSERT_EQ(job.sheets.size(), 1u);
  EXPECT_EQ(runsOf(job.sheets[0], "the named file").size(), 1u);
}

TEST(MenuInTerminal, WhileTheTerminalIsTooSmallOnlyTheQuitKeysAct) {
  REQUIRE_TMUX();
  TempDir d;
  d.write("a.txt", "alpha\n");
  Session s(d.path, TILO_BINARY, "-DPRINTER a.txt");
  ASSERT_TRUE(s.shows("Print Now!"));
  s.term().resize(70, 20);
  ASSERT_TRUE(s.shows("this screen needs 80 x 25.")) << s.screen();
  // Print, move, open a submenu, click on "Print Now!": none of it may act unseen.
  s.keys({"F2", "Down", "7", "Enter"});
  s.term().click(20, 13);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(readFile(d.file(".status")).empty()) << s.screen();
  EXPECT_TRUE(s.shows("this screen needs 80 x 25.")) << s.screen();
  s.term().resize(80, 25);
  ASSERT_TRUE(s.shows("Print Now!")) << s.screen();
  const std::vector<std::string> rows = s.pane();
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[12].rfind("░░░░░╔═════╦", 0), 0u) << "Print Now! is still the highlighted entry";
  EXPECT_FALSE(std::filesystem::exists(d.file("PRINTER")));
  // Esc still quits while the terminal is small.
  s.term().resize(70, 20);
  ASSERT_TRUE(s.shows("this screen needs 80 x 25.")) << s.screen();
  s.keys({"Escape"});
  EXPECT_EQ(s.exitStatus(), "exit=0\n");
  EXPECT_FALSE(std::filesystem::exists(d.file("PRINTER"))) << "nothing sent to the printer";
  EXPECT_EQ(terminalState(s), "0 0 1\n");
}

}  // namespace
