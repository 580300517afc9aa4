// The CUPS filter: the job's options on the settings, its arguments, the built filter run as
// the server runs it, and a job through a private scheduler with the program's PPD.
#include "cups_filter/filter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "tests/cups_server.h"
#include "tests/pcl_reader.h"
#include "tests/picture_reader.h"
#include "tests/print_listener.h"
#include "tests/test_support.h"

// Checks the filter at three depths. The first tests call applyJobOptions and prepareFilterRun in
// this process on a fresh TestRun and compare settings, messages and warnings. The next ones start
// the built binary through runFilter, which hands it this process's environment, and compare exit
// status, standard output and standard error. The last ones submit jobs to a private scheduler and
// read what reaches a listening printer. No expected PCL is stored: referenceJob prints the same
// text with the program's own options, and layoutOf turns both jobs into text that can be
// compared.
extern char** environ;

namespace {

// Prepares a run from the filter's arguments in this process; the code of a termination, -1
// when it ended normally, -2 when it refused with *error.
int prepare(TestRun& t, std::vector<std::string> args, std::string* error,
            std::vector<std::string>* warnings) {
  // Stands for argv[0], so that args[0] becomes argv[1], the job's number. The pointers lead into
  // args, which must stay unchanged until the call is over.
  std::vector<const char*> argv = {"tilo-cups"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  bool ready = false;
  const int code = terminationCode([&] {
    ready = prepareFilterRun(*t, static_cast<int>(argv.size()), argv.data(), error, warnings);
  });
  // The termination code is looked at first, because ready is still false when the command line
  // ended the run: -C9 has to give 10 and not -2.
  return code != -1 ? code : ready ? -1 : -2;
}

// A job of the print server starts from the administrator's settings file over the stored
// block, never from a user's own: the filter prints every user's jobs under the server's account.
// A bad line of that file ends the job with the file and the line.
TEST(CupsFilter, TheAdministratorsSettingsFileAndNeverAUsers) {
  TempDir d;
  d.write("d00012-001", "text\n");
  d.write("system", "-C3\n-Dsomewhere.pcl\n");
  std::filesystem::create_directories(d.file("config/tilo"));
  d.write("config/tilo/settings", "-R4\n");
  const std::string systemBefore = std::getenv(kSystemSettingsVariable);
  const std::string configBefore = std::getenv("XDG_CONFIG_HOME");
  setenv(kSystemSettingsVariable, d.file("system").c_str(), 1);
  setenv("XDG_CONFIG_HOME", d.file("config").c_str(), 1);
  const std::vector<std::string> args = {"12", "ann", "My Notes", "1", "", d.file("d00012-001")};
  TestRun t;
  const int rows = t->settings.rows;
  std::string error;
  std::vector<std::string> warnings;
  EXPECT_EQ(prepare(t, args, &error, &warnings), -1) << error;
  EXPECT_EQ(t->settings.columns, 3);
  EXPECT_EQ(t->settings.rows, rows);
  EXPECT_EQ(t->settings.deviceName, "-");
  d.write("system", "# the site's\n-Q\n");
  TestRun bad;
  const Termination end = terminationOf([&] {
    std::vector<const char*> argv = {"tilo-cups"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    prepareFilterRun(*bad, static_cast<int>(argv.size()), argv.data(), &error, &warnings);
  });
  EXPECT_EQ(end.code, 4);
  EXPECT_EQ(end.text.substr(0, end.text.find('\n')),
            d.file("system") + ":2: -Q: Bad - code;  enter TILO with no args for list");
  setenv(kSystemSettingsVariable, systemBefore.c_str(), 1);
  setenv("XDG_CONFIG_HOME", configBefore.c_str(), 1);
}

// tilo-options sets how the document prints and nothing else: no other file, no other device.
// Each of its words counts on its own: one the program refuses, or that is no option, is left
// out with a warning, and the job prints with the others.
TEST(CupsFilter, ProgramOptionsComeLastAndOnlyAsOptions) {
  TempDir d;
  d.write("d00012-001", "text\n");
  const std::string kNoDevice = "tilo-options: -D is left out: the job goes to the queue's printer";
  const std::string kNoFont =
      "tilo-options: -N is left out: the job prints with the fonts of the filter's own settings";
  auto notAnOption = [](const std::string& word) {
    return "tilo-options: " + word +
           " is left out: it is not an option; the job prints its own document";
  };
  struct Case {
    std::string options;
    std::vector<std::string> warnings;
    int columns = 3;
  };
  const Case cases[] = {
      {"number-up=1 tilo-options='-C3 -R4 -S4'", {}},
      {"tilo-options='-C9 -R4'",
       {"tilo-options: -C9 is left out: the columns of page boxes are 1 to 5"},
       2},
      {"tilo-options='-Q -C3 -MX150 -ML99 -T0'",
       {"tilo-options: -Q is left out: TILO has no such option",
        "tilo-options: -MX150 is left out: a margin is -ML, -MR, -MT or -MB and its dots",
        "tilo-options: -ML99 is left out: a margin is 100 to 500 dots",
        "tilo-options: -T0 is left out: the tab size is 1 to 9"}},
      {"tilo-options='-C3 --encoding=latin9'", {}},
      {"tilo-options='-C3 --encoding=klingon'",
       {"tilo-options: --encoding=klingon is left out: No character set of that name: the names "
        "are iconv's (iconv -l lists them), such as utf-8, cp437, latin1, cp1252, latin9; auto "
        "reads each line as UTF-8 when it is, else as code page 437"}},
      {"tilo-options='-C3 /etc/shadow'", {notAnOption("/etc/shadow")}},
      {"tilo-options='-C3 - --help --version'",
       {notAnOption("-"), notAnOption("--help"), notAnOption("--version")}},
      // lp takes the blanks inside an -o value for separators: every word still counts.
      {"-R4 -X tilo-options=-C3", {}},
      // Options that name a file, a device or a path are left out with one warning a kind,
      // which names the option and never its argument.
      {"tilo-options='-C3 -D/var/spool/cups/x'", {kNoDevice}},
      {"tilo-options='-d/dev/lp0 -C3 -D-'", {kNoDevice}},
      {"tilo-options='-C3 -N/etc/cups/private.sfp'", {kNoFont}},
      {"tilo-options='-C3 -N'", {kNoFont}},  // the empty name is a name too
      {"tilo-options='-C3 -n/x -No -NoX -Nowrap'", {kNoFont}},
      {"tilo-options='-C3 -nog'", {}},  // a negation is kept
      {"tilo-options='--render -C3'",
       {"tilo-options: --render is left out: the job prints its own document"}},
      {"tilo-options='--output /etc/passwd -C3 --output=/x --copies 2'",
       {"tilo-options: --output is left out: the job goes to the queue's printer",
        "tilo-options: --copies is left out: the job's copies are the print server's copies "
        "option"}},
      {"tilo-options='--sheet-header Title -C3'", {}},
      {"tilo-options='-N/a -C3 -D/b --render -N/c -NoG'",
       {kNoFont, kNoDevice, "tilo-options: --render is left out: the job prints its own document"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    TestRun t;
    std::string error;
    std::vector<std::string> warnings;
    EXPECT_EQ(prepare(t, {"12", "ann", "My Notes", "1", c.options, d.file("d00012-001")}, &error,
                      &warnings),
              -1);
    EXPECT_EQ(error, "");
    EXPECT_EQ(warnings, c.warnings);
    EXPECT_EQ(t->settings.columns, c.columns);
    EXPECT_EQ(t->settings.rows, c.options.find("-R4") != std::string::npos ? 4 : 2);
    EXPECT_EQ(t->settings.deviceName, "-");
    EXPECT_FALSE(userFontInUse(t->settings)) << t->settings.userFontFile;
    const bool negated =
        c.options.find("-nog") != std::string::npos || c.options.find("-NoG") != std::string::npos;
    EXPECT_EQ(t->settings.gridLines, !negated);
    EXPECT_EQ(t->settings.leftMargin, 100);
    EXPECT_EQ(t->settings.tabSize, 8);
    EXPECT_EQ(t->settings.encoding, c.options.find("latin9") != std::string::npos ? "latin9" : "");
    EXPECT_FALSE(t->settings.textOpensFiles);
    std::string quoted = d.file("d00012-001");
    quoted.insert(quoted.begin(), '"');
    quoted += "\" ";
    EXPECT_EQ(t->files.fileSpecList, quoted);
    EXPECT_EQ(t->files.shownName, "My Notes");
  }
  TestRun t;
  std::string error;
  std::vector<std::string> warnings;
  ASSERT_EQ(
      prepare(t, {"12", "ann", "(stdin)", "1", "tilo-options='-C3 -R4 -S4'"}, &error, &warnings),
      -1);
  EXPECT_EQ(t->files.fileSpecList, "- ") << "no file: standard input";
  EXPECT_EQ(t->settings.rows, 4);
  EXPECT_EQ(t->settings.paperSize, 4);
}

struct FilterRun {
  // Stays -1 when the filter could not be started, a value that no exit status and no signal
  // gives.
  int status = -1;
  std::string out, err;
};

// The built filter as the server runs it: in dir, standard input from `input`, killed after
// 20 s.
FilterRun runFilter(const TempDir& dir, const std::vector<std::string>& args,
                    const std::string& input = "", const std::string& binary = TILO_FILTER_BINARY,
                    const std::string& output = ".stdout") {
  dir.write(".stdin", input);
  std::vector<std::string> strings = {binary};
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.path.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, ".stdin", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, ".stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid;
  FilterRun r;
  const int rc = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return r;
  int status = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = readFile(dir.file(".stdout"));
  r.err = readFile(dir.file(".stderr"));
  return r;
}

TEST(CupsFilter, WhatItCannotTakeIsAnErrorLine) {
  TempDir d;
  d.write("notes.txt", "text\n");
  mkdir(d.file("dir").c_str(), 0755);
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"1", "ann", "t", "1"},
       "ERROR: Usage: " TILO_FILTER_BINARY " job-id user title copies options [file]\n"},
      {{"1", "ann", "t", "1", "", "notes.txt", "more"},
       "ERROR: Usage: " TILO_FILTER_BINARY " job-id user title copies options [file]\n"},
      {{"1", "ann", "t", "1", "", "missing.txt"},
       "ERROR: Unable to open missing.txt: No such file or directory\n"},
      {{"1", "ann", "t", "1", "", "dir"}, "ERROR: Unable to open dir: Is a directory\n"},
      {{"1", "ann", "t", "0", "", "notes.txt"},
       "ERROR: copies 0 is not a number of copies (1-32767)\n"},
      {{"1", "ann", "t", "2x", "", "notes.txt"},
       "ERROR: copies 2x is not a number of copies (1-32767)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size() > 4 ? c.args[4] + " " + c.args.back() : "too few");
    const FilterRun r = runFilter(d, c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
}

// Texts of a job as "x,y:text", digits in the texts masked (times, page numbers), so that two
// runs of one job compare equal.
std::string layoutOf(const std::string& bytes) {
  const PclJob job = readPcl(bytes);
  std::string out = job.setup + "\n";
  for (const PclSheet& sheet : job.sheets) {
    for (const PclText& t : sheet.texts) {
      std::string text = t.text;
      for (char& ch : text) {
        // The cast matters for bytes from 0x80 up, which may be negative as char and are then
        // outside what isdigit accepts. Each digit becomes one #, so "Page 12" turns into "Page
        // ##" and the number of digits still counts.
        if (std::isdigit(static_cast<unsigned char>(ch))) ch = '#';
      }
      out += std::to_string(t.x) + "," + std::to_string(t.y) + ":" + text + "\n";
    }
    // Marks where a sheet ends, so that a text that moved to another sheet makes a difference even
    // at the same place.
    out += "--- sheet\n";
  }
  return out;
}

std::string notesText() {
  std::string text;
  for (int i = 1; i <= 300; ++i) text += "line " + std::to_string(i) + " of the notes\n";
  return text;
}

// The job as the program makes it with the same settings, the file named by the title.
std::string referenceJob(const TempDir& d, const std::string& title,
                         const std::vector<std::string>& options) {
  // The title serves as a file name in d. In the spooler test it is notes.txt, and the file
  // written here is also the one submitted there, so this call has to come before the submission.
  d.write(title, notesText());
  std::vector<std::string> args = {"-NoM", "-Dref.pcl"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(title);
  std::string out;
  EXPECT_EQ(runTilo(d.path, args, &out), 0) << out;
  return readFile(d.file("ref.pcl"));
}

// A job's copies are the printer's: its set-up ends by asking for them.
std::string withCopies(std::string layout, const std::string& copies) {
  // The first line of a layout is the job's set-up, so the text goes in before the first line
  // break: copies 3 adds ~&l3X there. The reference is printed without a number of copies, and for
  // one copy nothing is added.
  if (copies != "1") layout.insert(layout.find('\n'), "~&l" + copies + "X");
  return layout;
}

// Run directly, from the spooled file or from standard input: standard output holds the job
// and nothing else, the headers show the title, standard error has status lines only.
TEST(CupsFilter, PrintsTheJobOnStandardOutput) {
  TempDir d;
  d.write("d00012-001", notesText());
  const std::string expected = layoutOf(referenceJob(d, "My Notes", {"-C2", "-R2", "-S4"}));
  const std::string options = "number-up=4 media=A4 copies=2 unknown-option=x";
  for (const bool fromFile : {true, false}) {
    SCOPED_TRACE(fromFile ? "file" : "standard input");
    const std::string copies = fromFile ? "1" : "3";
    std::vector<std::string> args = {"12", "ann", "My Notes", copies, options};
    if (fromFile) args.push_back("d00012-001");
    const FilterRun r = runFilter(d, args, fromFile ? "" : notesText());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(layoutOf(r.out), withCopies(expected, copies));
    const PclJob job = readPcl(r.out);
    EXPECT_TRUE(job.endsWithReset);
    EXPECT_EQ(r.err.substr(r.err.size() - 16), "INFO: Completed\n") << r.err;
    // The status lines: INFO:, and a PAGE: line for each sheet with the printer's copies.
    int page = 0;
    for (std::size_t at = 0; at < r.err.size(); at = r.err.find('\n', at) + 1) {
      if (r.err.compare(at, 6, "PAGE: ") == 0) {
        EXPECT_EQ(r.err.substr(at, r.err.find('\n', at) - at),
                  "PAGE: " + std::to_string(++page) + " " + copies);
      } else {
        EXPECT_EQ(r.err.compare(at, 6, "INFO: "), 0) << r.err.substr(at);
      }
    }
    EXPECT_EQ(page, static_cast<int>(job.sheets.size()));
  }
}

// A queue on a printer that takes PDF asks for it (FINAL_CONTENT_TYPE): the sides of the job
// as PDF pages, the document's name in the headers, the job's owner as the author. Uncollated
// copies beyond the most that a printer makes of a page are that many, with a warning, and counted
// as such.
TEST(CupsFilter, MakesPdfForAPdfPrinter) {
  if (!havePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
  TempDir d;
  d.write("d00012-001", notesText());
  d.write("d00013-001", "one line\n");
  setenv("FINAL_CONTENT_TYPE", "application/pdf", 1);
  setenv("TMPDIR", d.path.c_str(), 1);
  const FilterRun r = runFilter(d, {"12", "ann", "My Notes", "1", "number-up=4", "d00012-001"});
  const FilterRun many = runFilter(d, {"13", "ann", "Short", "1000", "", "d00013-001"});
  unsetenv("FINAL_CONTENT_TYPE");
  unsetenv("TMPDIR");
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.out.substr(0, 5), "%PDF-") << r.err;
  d.write("job.pdf", r.out);
  const std::string text = commandOutput("pdftotext '" + d.file("job.pdf") + "' - 2>&1");
  EXPECT_NE(text.find("File: My Notes"), std::string::npos) << text;
  // The job's owner is its author, not the server's user.
  const std::string owner = commandOutput("pdfinfo '" + d.file("job.pdf") + "' 2>&1");
  EXPECT_TRUE(std::regex_search(owner, std::regex("\nAuthor: +ann\n"))) << owner;

  EXPECT_EQ(many.status, 0) << many.err;
  EXPECT_NE(many.err.find("WARNING: copies 1000: each page prints 999 times, the most that a "
                          "printer makes of a page\n"),
            std::string::npos)
      << many.err;
  EXPECT_NE(many.err.find("PAGE: 1 999\n"), std::string::npos) << many.err;
  d.write("many.pdf", many.out);
  const std::string info = commandOutput("pdfinfo '" + d.file("many.pdf") + "' 2>&1");
  EXPECT_NE(info.find("Pages:           999\n"), std::string::npos) << info;
}

// A job through a private scheduler with the program's PPD: the standard options and
// tilo-options reach the filter, and the printer gets the job laid out as they say.
TEST(CupsFilter, JobsThroughTheSpoolerArePrintedAsTheirOptionsSay) {
  SKIP_WITHOUT_CUPSD();
  struct Case {
    std::vector<std::string> lp;
    std::vector<std::string> program;
    std::string copies = "1";
  };
  const Case cases[] = {
      {{"-o", "number-up=4", "-o", "media=A4"}, {"-C2", "-R2", "-S4"}},
      {{"-n", "2", "-o", "tilo-options='-C3 -R2'", "-o", "sides=two-sided-long-edge"},
       {"-C3", "-R2", "-X"},
       "2"},
  };
  for (const Case& c : cases) {
    // Uses the second and fourth word of lp, so a new case needs at least four.
    SCOPED_TRACE(c.lp[1] + " " + c.lp[3]);
    // Each case has its own printer and server, so the first job to arrive is the job of this
    // case. The printer comes first because the queue is made with its address.
    PrintListener printer;
    ASSERT_TRUE(printer.ok()) << printer.error();
    CupsServer cups;
    ASSERT_TRUE(cups.ok()) << cups.error();
    ASSERT_TRUE(cups.addFilter("tilo-cups", readFile(TILO_FILTER_BINARY)));
    const CommandResult added =
        cups.addQueue("laser", printer.uri(), TILO_SOURCE_DIR "/packaging/tilo.ppd");
    ASSERT_TRUE(added.ok()) << added.output;
    TempDir d;
    const std::string expected = layoutOf(referenceJob(d, "notes.txt", c.program));
    std::string lp;
    const int id = cups.submit("laser", d.file("notes.txt"), c.lp, &lp);
    ASSERT_GT(id, 0) << lp;
    const JobEnd end = cups.waitForJob(id);
    EXPECT_TRUE(end.completed()) << end.state << " " << end.reasons << " " << end.message << "\n"
                                 << cups.errorLog();
    // The server's end of the job and the printer's are waited for separately; the bytes are read
    // only once the listener has seen the job end.
    ASSERT_TRUE(printer.waitForEnded(1)) << cups.errorLog();
    const std::string arrived = layoutOf(printer.firstJob());
    // layoutOf writes each text as "x,y:text" on a line, so the colon before and the line break
    // after make this match a whole text. The name holds no digit that would be masked.
    EXPECT_NE(arrived.find(":File: notes.txt\n"), std::string::npos) << "the document's name";
    EXPECT_EQ(arrived, withCopies(expected, c.copies)) << cups.errorLog();
  }
}

// The PDF printer's PPD: the same text through the spooler arrives as a PDF.
TEST(CupsFilter, APdfQueuePrintsThePdfOfTheJob) {
  SKIP_WITHOUT_CUPSD();
  if (!havePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
  PrintListener printer;
  ASSERT_TRUE(printer.ok()) << printer.error();
  CupsServer cups;
  ASSERT_TRUE(cups.ok()) << cups.error();
  // Nothing sets FINAL_CONTENT_TYPE here, unlike in the direct test: the scheduler gives it to the
  // filter, according to the queue.
  ASSERT_TRUE(cups.addFilter("tilo-cups", readFile(TILO_FILTER_BINARY)));
  const CommandResult added =
      cups.addQueue("pdfprinter", printer.uri(), TILO_SOURCE_DIR "/packaging/tilo-pdf.ppd");
  ASSERT_TRUE(added.ok()) << added.output;
  TempDir d;
  d.write("notes.txt", notesText());
  std::string lp;
  const int id = cups.submit("pdfprinter", d.file("notes.txt"), {"-o", "number-up=2"}, &lp);
  ASSERT_GT(id, 0) << lp;
  const JobEnd end = cups.waitForJob(id);
  EXPECT_TRUE(end.completed()) << end.state << " " << end.reasons << "\n" << cups.errorLog();
  ASSERT_TRUE(printer.waitForEnded(1)) << cups.errorLog();
  const std::string arrived = printer.firstJob();
  // Ends the test when something else arrived, as pdftotext could tell nothing useful about it.
  ASSERT_EQ(arrived.substr(0, 5), "%PDF-") << cups.errorLog();
  d.write("arrived.pdf", arrived);
  const std::string text = commandOutput("pdftotext '" + d.file("arrived.pdf") + "' - 2>&1");
  EXPECT_NE(text.find("File: notes.txt"), std::string::npos) << text;
}

// The filter's program file with its stored settings changed, as an administrator's save of
// them leaves it; "" when the file holds no settings block.
std::string filterWithStoredSettings(const std::function<void(Settings&)>& edit) {
  std::string image = readFile(TILO_FILTER_BINARY);
  const std::size_t at =
      findSettingsBlock(image, std::string_view(settingsBlock.data(), kMarkerSize));
  if (at == std::string::npos) return "";
  std::array<char, kStoredBlockSize> block;
  std::memcpy(block.data(), image.data() + at, kStoredBlockSize);
  Settings s;
  decodeSettings(block.data(), s);
  edit(s);
  encodeSettings(s, block.data());
  image.replace(at, kBlockSize, block.data(), kBlockSize);
  return image;
}

// A file that only the account that runs the server's filters may read: lp when the tests run
// as root, else the tests' own user.
void spoolerOnly(const std::string& path) {
  if (geteuid() == 0) {
    const passwd* lp = getpwnam("lp");
    ASSERT_NE(lp, nullptr);
    ASSERT_EQ(chown(path.c_str(), lp->pw_uid, lp->pw_gid), 0) << path;
  }
  ASSERT_EQ(chmod(path.c_str(), 0600), 0) << path;
}

// The messages of a job's log at one level ('W' for the filters' WARNING: lines, 'E' for
// ERROR:), as cupsd writes them: "W [date] [Job 3] text", with its backslash before quotes.
std::vector<std::string> logged(const std::vector<std::string>& log, char level) {
  std::vector<std::string> found;
  for (const std::string& line : log) {
    const std::size_t job = line.find("] [Job ");
    if (line[0] != level || job == std::string::npos) continue;
    std::string text = line.substr(line.find("] ", job + 2) + 2);
    for (std::size_t at; (at = text.find("\\'")) != std::string::npos;) text.erase(at, 1);
    found.push_back(text);
  }
  return found;
}

// Whoever may print sends the options and the text of a job; the files that the filter could
// open are the server's. Neither makes it open one: a soft font that only the spooler's account
// may read is not downloaded, a FIFO does not stall the queue, a file of the spooler's is not
// included, even with dot commands on in the stored settings. The job prints its text, the font
// of the stored settings still prints, and the log says what was left out, never a path.
TEST(CupsFilter, AJobOpensNoFileOfTheServer) {
  SKIP_WITHOUT_CUPSD();
  TempDir d;
  ASSERT_EQ(chmod(d.path.c_str(), 0755), 0);  // the spooler's account may look inside
  const std::string font = readFile(TILO_SOURCE_DIR "/tests/data/tilo-small.sfp");
  ASSERT_NE(font.find("TILO Small Prop"), std::string::npos);
  d.write("stored.sfp", font);
  chmod(d.file("stored.sfp").c_str(), 0644);
  std::string other = font;
  other.replace(other.find("TILO Small Prop"), 15, "KEEP OUT SERVER");
  d.write("private.sfp", other);
  d.write("private.txt", "SECRET INCLUDED TEXT\n");
  ASSERT_EQ(mkfifo(d.file("fifo").c_str(), 0600), 0);
  for (const char* name : {"private.sfp", "private.txt", "fifo"}) spoolerOnly(d.file(name));
  const std::string image = filterWithStoredSettings([&](Settings& s) {
    s.dotCommands = true;
    std::strcpy(s.userFontFile, d.file("stored.sfp").c_str());
  });
  ASSERT_FALSE(image.empty()) << "no settings block in " TILO_FILTER_BINARY;

  const std::string privateFont = d.file("private.sfp");
  const std::string fifo = d.file("fifo");
  const std::string noFont =
      "tilo-options: -N is left out: the job prints with the fonts of the filter's own settings";
  auto skipped = [](const char* keyword) {
    return std::string(".") + keyword +
           " lines that name a file are skipped: the text of a print job opens no file";
  };
  struct Case {
    std::string options, text;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"-N" + privateFont + " -C3",
       "first line\n.IN " + d.file("private.txt") + "\n.DN 5 " + privateFont + "\n.FN 6 " +
           privateFont + "\n.IN " + d.file("private.txt") + "\nlast line\n",
       {noFont, skipped("IN"), skipped("DN"), skipped("FN")}},
      {"-N" + fifo, "first line\n.IN " + fifo + "\nlast line\n", {noFont, skipped("IN")}},
      {"-D" + fifo + " --render -C3",
       "first line\nlast line\n",
       {"tilo-options: -D is left out: the job goes to the queue's printer",
        "tilo-options: --render is left out: the job prints its own document"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    PrintListener printer;
    ASSERT_TRUE(printer.ok()) << printer.error();
    CupsServer cups;
    ASSERT_TRUE(cups.ok()) << cups.error();
    ASSERT_TRUE(cups.addFilter("tilo-cups", image));
    const CommandResult added =
        cups.addQueue("laser", printer.uri(), TILO_SOURCE_DIR "/packaging/tilo.ppd");
    ASSERT_TRUE(added.ok()) << added.output;
    d.write("job.txt", c.text);
    chmod(d.file("job.txt").c_str(), 0644);
    std::string lp;
    const int id =
        cups.submit("laser", d.file("job.txt"), {"-o", "tilo-options='" + c.options + "'"}, &lp);
    ASSERT_GT(id, 0) << lp;
    const JobEnd end = cups.waitForJob(id);
    EXPECT_TRUE(end.completed()) << end.state << " " << end.reasons << " " << end.message << "\n"
                                 << cups.errorLog();
    ASSERT_TRUE(printer.waitForEnded(1)) << cups.errorLog();
    const std::string arrived = printer.firstJob();
    EXPECT_NE(arrived.find("first line"), std::string::npos);
    EXPECT_NE(arrived.find("last line"), std::string::npos);
    EXPECT_NE(arrived.find(esc("~)s64W") + font.substr(6, 64)), std::string::npos)
        << "the stored font";
    EXPECT_EQ(arrived.find("KEEP OUT SERVER"), std::string::npos) << "the job's font";
    EXPECT_EQ(arrived.find("SECRET INCLUDED TEXT"), std::string::npos) << "the included file";
    const std::vector<std::string> log = cups.jobLog(id);
    EXPECT_EQ(logged(log, 'W'), c.warnings) << cups.errorLog();
    EXPECT_EQ(logged(log, 'E'), std::vector<std::string>{}) << cups.errorLog();
    // No line of the job tells of the paths but the server's own note of the filter's options.
    for (const std::string& line : log) {
      if (line.find("] argv[5]=") == std::string::npos) {
        EXPECT_EQ(line.find(d.path), std::string::npos) << line;
      }
    }
  }
}

// A private server with a queue of the program's PPD (tilo.ppd or tilo-pdf.ppd) named `queue`,
// whose printer is a listener, and the built filter.
struct Spooler {
  PrintListener printer;
  CupsServer cups;
  std::string queue;

  explicit Spooler(const std::string& ppd, std::string name = "laser",
                   const std::string& filter = readFile(TILO_FILTER_BINARY))
      : queue(std::move(name)) {
    EXPECT_TRUE(printer.ok()) << printer.error();
    EXPECT_TRUE(cups.ok()) << cups.error();
    EXPECT_TRUE(cups.addFilter("tilo-cups", filter));
    const CommandResult added =
        cups.addQueue(queue, printer.uri(), TILO_SOURCE_DIR "/packaging/" + ppd);
    EXPECT_TRUE(added.ok()) << added.output;
  }
  bool ok() const { return printer.ok() && cups.ok(); }

  // Submits the files with the options and waits until the job is done: its id, 0 when lp
  // refused it (lp's words in *refusal).
  int print(const std::vector<std::string>& files, const std::vector<std::string>& options,
            std::string* refusal = nullptr) {
    std::vector<std::string> args = {"-d", queue};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), files.begin(), files.end());
    const CommandResult r = cups.client("lp", args);
    if (refusal) *refusal = r.output;
    const int id = r.ok() ? jobIdFromLp(r.output) : 0;
    if (id == 0) return 0;
    const JobEnd end = cups.waitForJob(id);
    EXPECT_TRUE(end.completed()) << end.state << " " << end.reasons << " " << end.message << "\n"
                                 << cups.errorLog();
    return id;
  }

  // The status lines of the job's filters that begin with `prefix` ("PAGE: "), in order.
  std::vector<std::string> logLines(int id, const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& line : cups.jobLog(id)) {
      const std::size_t at = line.find("] " + prefix);
      if (at != std::string::npos && line.find("[Job ") < at) found.push_back(line.substr(at + 2));
    }
    return found;
  }
};

std::vector<std::string> pageLines(int count, int copies, int step = 1) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; i += step) {
    lines.push_back("PAGE: " + std::to_string(lines.size() + 1) + " " + std::to_string(copies));
  }
  return lines;
}

// The job that the filter makes with no options but its stored settings changed by `edit`
// (and tilo-options, when given), run as the server runs it on the file `name`.
std::string settingsJob(const TempDir& d, const std::function<void(Settings&)>& edit,
                        const std::string& name, const std::string& options = "") {
  const std::string image = filterWithStoredSettings(edit);
  EXPECT_FALSE(image.empty()) << "no settings block in " TILO_FILTER_BINARY;
  d.write("edited-filter", image);
  chmod(d.file("edited-filter").c_str(), 0755);
  const FilterRun r =
      runFilter(d, {"1", "ann", name, "1", options, name}, "", d.file("edited-filter"));
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

// The job's log speaks to the user of a queue: of the job, its document and its options, with
// the reason, never of the program's command line or its devices. What ends a job is an ERROR:
// line; an option that is left out a WARNING:, and the job goes on.
TEST(CupsFilter, TheJobLogSpeaksOfTheJobAndItsOptions) {
  TempDir d;
  d.write("notes.txt", "one line\n");
  d.write("dots.txt", "one line\n.XX 5\n");
  const std::string dots = filterWithStoredSettings([](Settings& s) { s.dotCommands = true; });
  const std::string font = filterWithStoredSettings(
      [&](Settings& s) { std::strcpy(s.userFontFile, d.file("gone.sfp").c_str()); });
  ASSERT_FALSE(dots.empty());
  d.write("dots-filter", dots);
  d.write("font-filter", font);
  chmod(d.file("dots-filter").c_str(), 0755);
  chmod(d.file("font-filter").c_str(), 0755);
  struct Case {
    std::string binary, options, file, output = ".stdout";
    bool pdf = false;
    std::vector<std::string> lines;  // the lines of the log that are not PAGE: lines
  };
  const std::string send = "INFO: Sending the TILO Portrait Fixed Space font to the printer";
  const Case cases[] = {
      {TILO_FILTER_BINARY,
       "tilo-options='-Q -C2'",
       "notes.txt",
       ".stdout",
       false,
       {"WARNING: tilo-options: -Q is left out: TILO has no such option", send, "INFO: Completed"}},
      {TILO_FILTER_BINARY,
       "",
       "notes.txt",
       ".stdout",
       true,
       {"INFO: Drawing the job with the TILO Portrait Fixed Space font", "INFO: Completed"}},
      {TILO_FILTER_BINARY,
       "",
       "notes.txt",
       "/dev/full",
       false,
       {send,
        "ERROR: The job could not be passed on: standard output: No space left on device; the "
        "print server stopped taking the job"}},
      {TILO_FILTER_BINARY,
       "",
       "notes.txt",
       "/dev/full",
       true,
       {"INFO: Drawing the job with the TILO Portrait Fixed Space font",
        "ERROR: The PDF of the job could not be made: standard output: No space left on device"}},
      {d.file("dots-filter"),
       "",
       "dots.txt",
       ".stdout",
       false,
       {send,
        "ERROR: A dot command of the document is not one TILO knows (the filter's settings obey "
        "them): .XX 5"}},
      {d.file("font-filter"),
       "",
       "notes.txt",
       ".stdout",
       false,
       {"ERROR: The soft font of the filter's settings cannot be opened: " + d.file("gone.sfp")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.binary + " " + c.options + " " + c.output + (c.pdf ? " pdf" : ""));
    if (c.pdf) setenv("FINAL_CONTENT_TYPE", "application/pdf", 1);
    setenv("TMPDIR", d.path.c_str(), 1);
    const FilterRun r =
        runFilter(d, {"1", "ann", "t", "1", c.options, c.file}, "", c.binary, c.output);
    unsetenv("FINAL_CONTENT_TYPE");
    unsetenv("TMPDIR");
    std::vector<std::string> lines;
    std::istringstream in(r.err);
    for (std::string line; std::getline(in, line);) {
      if (!line.starts_with("PAGE: ")) lines.push_back(line);
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(r.status, c.lines.back().starts_with("ERROR: ") ? 1 : 0);
  }
}

// Each option of a job through the server prints as the settings it stands for: the PCL that
// reaches the printer is the job that the filter makes with those settings stored and no
// options. A value that the program cannot take, or a word of tilo-options that it refuses,
// gives a warning in the job's log and the job prints with the rest.
TEST(CupsFilter, EachOptionOfAJobPrintsAsTheSettingsItStandsFor) {
  SKIP_WITHOUT_CUPSD();
  TempDir d;
  ASSERT_EQ(chmod(d.path.c_str(), 0755), 0);
  d.write("notes.txt", notesText());
  chmod(d.file("notes.txt").c_str(), 0644);
  using Edit = std::function<void(Settings&)>;
  struct Case {
    std::vector<std::string> lp;
    Edit edit;
    std::vector<std::string> warnings = {};
    std::string program = "";  // the options of the reference job, where settings cannot say it
  };
  const Case cases[] = {
      // Every job comes with number-up=1: the settings' grid holds.
      {{}, [](Settings&) {}},
      {{"-o", "number-up=6"}, [](Settings& s) { s.rows = 3, s.columns = 2; }},
      {{"-o", "number-up=4", "-o", "number-up-layout=lrtb"}, [](Settings& s) { s.zigzag = true; }},
      {{"-o", "columns=3"}, [](Settings& s) { s.columns = 3; }},
      {{"-o", "lpi=10"}, [](Settings& s) { s.leading = 14; }},
      {{"-o", "lpi=4", "-o", "tilo-rows=1"}, [](Settings& s) { s.rows = 1, s.leading = 38; }},
      {{"-o", "page-left=36", "-o", "page-right=72", "-o", "page-top=48", "-o", "page-bottom=60"},
       [](Settings& s) {
         s.leftMargin = 150, s.rightMargin = 300, s.topMargin = 200, s.bottomMargin = 250;
       }},
      {{"-o", "wrap=false"}, [](Settings& s) { s.truncate = true; }},
      {{"-o", "landscape"}, [](Settings& s) { s.paperSize = 5; }},
      {{"-o", "orientation-requested=4", "-o", "media=A4"}, [](Settings& s) { s.paperSize = 8; }},
      {{"-o", "page-border=none"}, [](Settings& s) { s.gridLines = false; }},
      {{"-o", "sides=two-sided-long-edge"}, [](Settings& s) { s.sides = Sides::DuplexSideEdge; }},
      {{"-o", "sides=two-sided-short-edge", "-o", "media=Legal"},
       [](Settings& s) { s.sides = Sides::DuplexTopEdge, s.paperSize = 3; }},
      {{"-o", "tilo-rows=3", "-o", "tilo-columns=1", "-o", "tilo-order=Across", "-o",
        "tilo-grid=False", "-o", "tilo-bars=2", "-o", "tilo-justify=True", "-o",
        "tilo-numbers=True", "-o", "tilo-wrap=True"},
       [](Settings& s) {
         s.rows = 3, s.columns = 1, s.zigzag = true, s.gridLines = false, s.greyBarLines = 2;
         s.justify = s.wrap = true;
       },
       {},
       "--numbers"},
      {{"-o", "tilo-headers=False"},
       [](Settings& s) {
         for (HeaderLine& line : s.headerLines.line) std::memset(line.text, ' ', 80);
       }},
      // Every word of tilo-options counts, however lp splits them.
      {{"-o", "tilo-options='-C3 -R1 -W'"},
       [](Settings& s) { s.columns = 3, s.rows = 1, s.wrap = true; }},
      {{"-o", "tilo-options=-C3 -R1 -W"},
       [](Settings& s) { s.columns = 3, s.rows = 1, s.wrap = true; }},
      {{"-o", "tilo-options='-C9 -R3'"},
       [](Settings& s) { s.rows = 3; },
       {"tilo-options: -C9 is left out: the columns of page boxes are 1 to 5"}},
      {{"-o", "media=A5", "-o", "tilo-bars=7"},
       [](Settings&) {},
       {"tilo-bars=7 is left out: it is 0 (no grey bars) to 5 (a grey bar every five lines)",
        "media=A5 is left out: TILO prints on Letter, Executive, Legal and A4"}},
  };
  Spooler spooler("tilo.ppd");
  ASSERT_TRUE(spooler.ok());
  for (std::size_t job = 0; job < std::size(cases); ++job) {
    const Case& c = cases[job];
    std::string shown;
    for (const std::string& o : c.lp) shown += o + " ";
    SCOPED_TRACE(shown);
    const int id = spooler.print({d.file("notes.txt")}, c.lp);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(spooler.printer.waitForEnded(job + 1)) << spooler.cups.errorLog();
    const std::string expected =
        layoutOf(settingsJob(d, c.edit, "notes.txt", "tilo-options=" + c.program));
    EXPECT_EQ(layoutOf(spooler.printer.connections()[job].bytes), expected)
        << spooler.cups.errorLog();
    EXPECT_EQ(logged(spooler.cups.jobLog(id), 'W'), c.warnings) << spooler.cups.errorLog();
  }
  // page-ranges: the printed sides of the job, as the job counts them, and only those.
  const std::string all = layoutOf(settingsJob(
      d, [](Settings& s) { s.rows = s.columns = 1; }, "notes.txt"));
  std::vector<std::string> sheets;
  for (std::size_t at = all.find('\n') + 1, end;
       (end = all.find("--- sheet\n", at)) != std::string::npos; at = end + 10) {
    sheets.push_back(all.substr(at, end - at + 10));
  }
  ASSERT_EQ(sheets.size(), 3u);
  const int id = spooler.print({d.file("notes.txt")}, {"-o", "tilo-rows=1", "-o", "tilo-columns=1",
                                                       "-o", "page-ranges=1,3-"});
  ASSERT_GT(id, 0);
  ASSERT_TRUE(spooler.printer.waitForEnded(std::size(cases) + 1)) << spooler.cups.errorLog();
  EXPECT_EQ(layoutOf(spooler.printer.connections()[std::size(cases)].bytes),
            all.substr(0, all.find('\n') + 1) + sheets[0] + sheets[2]);
  EXPECT_EQ(spooler.logLines(id, "PAGE: "), pageLines(2, 1));
}

// The server counts what the filter says it sent: a PAGE: line for each printed side with the
// copies the printer makes of it, none for the sides that odd-only printing skips, each side of
// a two-sided sheet. With a page quota, the job that would go past it is refused. The font
// download is told once.
TEST(CupsFilter, EveryPrintedSideIsCountedAndQuotasHold) {
  SKIP_WITHOUT_CUPSD();
  TempDir d;
  const int sheets =
      static_cast<int>(readPcl(referenceJob(d, "notes.txt", {"-C1", "-R1"})).sheets.size());
  ASSERT_GE(sheets, 3);
  {
    Spooler spooler("tilo.ppd");
    ASSERT_TRUE(spooler.ok());
    struct Case {
      std::vector<std::string> options;
      std::vector<std::string> pages;
    };
    const Case cases[] = {
        {{"-o", "tilo-rows=1", "-o", "tilo-columns=1"}, pageLines(sheets, 1)},
        {{"-o", "tilo-rows=1", "-o", "tilo-columns=1", "-n", "2"}, pageLines(sheets, 2)},
        {{"-o", "tilo-rows=1", "-o", "tilo-columns=1", "-o", "page-set=odd"},
         pageLines(sheets, 1, 2)},
        {{"-o", "tilo-rows=1", "-o", "tilo-columns=1", "-o", "sides=two-sided-long-edge"},
         pageLines(sheets, 1)},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.options.back());
      const int id = spooler.print({d.file("notes.txt")}, c.options);
      ASSERT_GT(id, 0);
      EXPECT_EQ(spooler.logLines(id, "PAGE: "), c.pages) << spooler.cups.errorLog();
      EXPECT_EQ(spooler.logLines(id, "Sending the TILO").size(), 1u) << spooler.cups.errorLog();
    }
  }
  Spooler spooler("tilo.ppd");
  ASSERT_TRUE(spooler.ok());
  ASSERT_TRUE(
      spooler.cups
          .client("lpadmin", {"-p", "laser", "-o", "job-page-limit=" + std::to_string(sheets + 1),
                              "-o", "job-quota-period=3600"})
          .ok());
  std::string refusal;
  EXPECT_GT(spooler.print({d.file("notes.txt")}, {"-o", "tilo-rows=1", "-o", "tilo-columns=1"}), 0);
  EXPECT_GT(spooler.print({d.file("notes.txt")}, {"-o", "tilo-rows=1", "-o", "tilo-columns=1"}), 0)
      << "under the limit";
  EXPECT_EQ(
      spooler.print({d.file("notes.txt")}, {"-o", "tilo-rows=1", "-o", "tilo-columns=1"}, &refusal),
      0);
  EXPECT_NE(refusal.find("Quota limit reached"), std::string::npos) << refusal;
  ASSERT_TRUE(spooler.printer.waitForEnded(2)) << spooler.cups.errorLog();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(spooler.printer.connections().size(), 2u);
}

// The texts of each sheet, in order, over every job in the bytes (a job begins with a reset and
// its set-up: the documents of a spooled job, the sets of collated copies).
std::vector<std::vector<std::string>> sheetTexts(const std::string& bytes) {
  const std::string start =
      "\x1b"
      "E\x1b&l";
  std::vector<std::vector<std::string>> sheets;
  for (std::size_t at = bytes.find(start); at != std::string::npos;) {
    const std::size_t next = bytes.find(start, at + 1);
    for (const PclSheet& sheet : readPcl(bytes.substr(at, next - at)).sheets) {
      sheets.emplace_back();
      for (const PclText& t : sheet.texts) sheets.back().push_back(t.text);
    }
    at = next;
  }
  return sheets;
}

std::string withoutBlanks(std::string text) {
  std::erase_if(text, [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
  return text;
}

// The text of each page of a PDF, "" for a PDF that pdftotext cannot read.
std::vector<std::string> pdfPages(const TempDir& d, const std::string& pdf) {
  d.write("pages.pdf", pdf);
  std::vector<std::string> pages;
  const std::string text = commandOutput("pdftotext '" + d.file("pages.pdf") + "' - 2>/dev/null");
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\f', at);
    if (end == std::string::npos) break;
    pages.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return pages;
}

// %us in a header of a spooled job is the job's owner, as the server names the user who sent
// it, not the account that runs the filter.
TEST(CupsFilter, TheUserInTheHeadersIsTheJobsOwner) {
  SKIP_WITHOUT_CUPSD();
  TempDir d;
  ASSERT_EQ(chmod(d.path.c_str(), 0755), 0);
  d.write("notes.txt", "text\n");
  chmod(d.file("notes.txt").c_str(), 0644);
  const std::string image = filterWithStoredSettings([](Settings& s) {
    HeaderLine& line = s.headerLines.line[0];
    std::memset(line.text, ' ', kHeaderLineLength);
    std::memcpy(line.text, "Owner: %us", 10);
  });
  ASSERT_FALSE(image.empty());
  Spooler spooler("tilo.ppd", "laser", image);
  ASSERT_TRUE(spooler.ok());
  ASSERT_GT(spooler.print({d.file("notes.txt")}, {"-U", "alice"}), 0);
  ASSERT_TRUE(spooler.printer.waitForEnded(1)) << spooler.cups.errorLog();
  const std::vector<std::vector<std::string>> sheets = sheetTexts(spooler.printer.firstJob());
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_NE(std::find(sheets[0].begin(), sheets[0].end(), "Owner: alice"), sheets[0].end())
      << spooler.cups.errorLog();
}

// The queue's defaults hold for a plain job: those of its PPD file, as lpadmin or the web pages
// set them (PageSize, Duplex, the program's own options), and those that lpadmin keeps as the
// queue's default options (tilo-columns-default); a job's options come on top of them.
TEST(CupsFilter, TheQueuesDefaultsHoldAndAJobsOptionsComeOnTop) {
  SKIP_WITHOUT_CUPSD();
  TempDir d;
  ASSERT_EQ(chmod(d.path.c_str(), 0755), 0);
  d.write("notes.txt", notesText());
  chmod(d.file("notes.txt").c_str(), 0644);
  Spooler spooler("tilo.ppd");
  ASSERT_TRUE(spooler.ok());
  // The program's options are the queue's, as lpoptions and the print dialogs show them.
  const CommandResult listed = spooler.cups.client("lpoptions", {"-p", "laser", "-l"});
  ASSERT_TRUE(listed.ok()) << listed.output;
  for (const char* line : {"tilo-rows/Rows of page boxes: *Default 1 2 3 4 5\n",
                           "tilo-order/Order of the page boxes: *Default Down Across\n",
                           "tilo-highlight/Highlighting of source code: *Default None Auto C "}) {
    EXPECT_NE(listed.output.find(line), std::string::npos) << line << "\n" << listed.output;
  }
  const CommandResult set = spooler.cups.client(
      "lpadmin", {"-p", "laser", "-o", "PageSize=A4", "-o", "Duplex=DuplexNoTumble", "-o",
                  "tilo-rows=1", "-o", "tilo-columns-default=3", "-o", "tilo-grid=False"});
  ASSERT_TRUE(set.ok()) << set.output;
  struct Case {
    std::vector<std::string> lp;
    std::function<void(Settings&)> edit;
  };
  const Case cases[] = {
      {{},
       [](Settings& s) {
         s.paperSize = 4, s.sides = Sides::DuplexSideEdge, s.rows = 1, s.columns = 3;
         s.gridLines = false;
       }},
      {{"-o", "media=Letter", "-o", "sides=one-sided", "-o", "tilo-columns=2", "-o",
        "tilo-grid=True"},
       [](Settings& s) { s.rows = 1; }},
      {{"-o", "number-up=4"},
       [](Settings& s) { s.paperSize = 4, s.sides = Sides::DuplexSideEdge, s.gridLines = false; }},
  };
  for (std::size_t job = 0; job < std::size(cases); ++job) {
    const Case& c = cases[job];
    SCOPED_TRACE(job);
    const int id = spooler.print({d.file("notes.txt")}, c.lp);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(spooler.printer.waitForEnded(job + 1)) << spooler.cups.errorLog();
    EXPECT_EQ(layoutOf(spooler.printer.connections()[job].bytes),
              layoutOf(settingsJob(d, c.edit, "notes.txt")))
        << spooler.cups.errorLog();
    EXPECT_EQ(logged(spooler.cups.jobLog(id), 'W'), std::vector<std::string>{});
  }
}

// Copies through either queue: the PCL printer makes the copies of each side, or gets the job
// again as whole sets when they are collated; a PDF holds every copy in the same order, each
// page as often as the printer would print it, or the whole sets. Every copy of a side counts.
TEST(CupsFilter, CopiesArePrintedAsTheJobAsks) {
  SKIP_WITHOUT_CUPSD();
  TempDir d;
  const std::string one = referenceJob(d, "notes.txt", {"-C1", "-R1"});
  const auto sheets = sheetTexts(one);
  {
    Spooler spooler("tilo.ppd");
    ASSERT_TRUE(spooler.ok());
    ASSERT_GT(spooler.print({d.file("notes.txt")},
                            {"-n", "3", "-o", "tilo-rows=1", "-o", "tilo-columns=1"}),
              0);
    ASSERT_GT(spooler.print({d.file("notes.txt")}, {"-n", "3", "-o", "tilo-rows=1", "-o",
                                                    "tilo-columns=1", "-o", "collate=true"}),
              0);
    ASSERT_TRUE(spooler.printer.waitForEnded(2)) << spooler.cups.errorLog();
    const std::string uncollated = spooler.printer.connections()[0].bytes;
    const std::string collated = spooler.printer.connections()[1].bytes;
    EXPECT_EQ(sheetTexts(uncollated), sheets);
    EXPECT_EQ(readPcl(uncollated).setup, readPcl(one).setup + "~&l3X");
    std::vector<std::vector<std::string>> sets;
    for (int i = 0; i < 3; ++i) sets.insert(sets.end(), sheets.begin(), sheets.end());
    EXPECT_EQ(sheetTexts(collated), sets);
    EXPECT_EQ(readPcl(collated).commands.find("~&l3X"), std::string::npos);
  }
  if (!havePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
  Spooler spooler("tilo-pdf.ppd", "pdfprinter");
  ASSERT_TRUE(spooler.ok());
  const int count = static_cast<int>(sheets.size());
  struct Case {
    const char* collate;
    int (*sheetOf)(int page, int sheets);
    std::vector<std::string> pageLines;
  } cases[] = {
      {"collate=false", [](int page, int) { return page / 3; }, pageLines(count, 3)},
      {"collate=true", [](int page, int sheets) { return page % sheets; }, pageLines(3 * count, 1)},
  };
  for (std::size_t job = 0; job < std::size(cases); ++job) {
    const Case& c = cases[job];
    SCOPED_TRACE(c.collate);
    const int id = spooler.print({d.file("notes.txt")}, {"-n", "3", "-o", "tilo-rows=1", "-o",
                                                         "tilo-columns=1", "-o", c.collate});
    ASSERT_GT(id, 0);
    EXPECT_EQ(spooler.logLines(id, "PAGE: "), c.pageLines) << spooler.cups.errorLog();
    ASSERT_TRUE(spooler.printer.waitForEnded(job + 1)) << spooler.cups.errorLog();
    const std::vector<std::string> pages = pdfPages(d, spooler.printer.connections()[job].bytes);
    ASSERT_EQ(pages.size(), 3 * sheets.size());
    for (int i = 0; i < static_cast<int>(pages.size()); ++i) {
      const std::string page = "Page:" + std::to_string(c.sheetOf(i, count) + 1);
      EXPECT_NE(withoutBlanks(pages[i]).find(page), std::string::npos) << i;
    }
  }
}

// Each document of a job shows its own name, and banner pages print with the job: on the PCL
// queue the job's details on a page of their own before and after its documents; the PDF queue
// leaves them out (its printer takes one PDF a document, and a banner would be one more).
TEST(CupsFilter, DocumentsHaveTheirNamesAndBannersPrint) {
  SKIP_WITHOUT_CUPSD();
  TempDir d;
  d.write("first.txt", "the first document\n");
  d.write("second notes.txt", "the second document\n");
  const std::vector<std::string> both = {d.file("first.txt"), d.file("second notes.txt")};
  struct Case {
    std::string ppd;
    std::vector<std::string> options, files;
    std::vector<std::string> order;  // what the sides show, in order
  };
  const Case cases[] = {
      {"tilo.ppd",
       {"-o", "tilo-rows=1", "-o", "tilo-columns=1"},
       both,
       {"File: first.txt", "File: second notes.txt"}},
      {"tilo.ppd",
       {"-o", "job-sheets=standard,standard"},
       both,
       {"Job: laser-1", "File: first.txt", "File: second notes.txt", "Job: laser-1"}},
      {"tilo-pdf.ppd", {"-o", "job-sheets=standard"}, {both[1]}, {"File: second notes.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ppd + " " + c.options.back());
    if (c.ppd == "tilo-pdf.ppd" && !havePoppler()) continue;
    Spooler spooler(c.ppd);
    ASSERT_TRUE(spooler.ok());
    ASSERT_EQ(spooler.print(c.files, c.options), 1);
    ASSERT_TRUE(spooler.printer.waitForEnded(1)) << spooler.cups.errorLog();
    const std::string arrived = spooler.printer.firstJob();
    std::vector<std::string> sides;
    if (c.ppd == "tilo.ppd") {
      for (const auto& sheet : sheetTexts(arrived)) {
        std::string all;
        for (const std::string& t : sheet) all += t + "\n";
        sides.push_back(all);
      }
    } else {
      sides = pdfPages(d, arrived);
    }
    ASSERT_EQ(sides.size(), c.order.size()) << spooler.cups.errorLog();
    for (std::size_t i = 0; i < sides.size(); ++i) {
      EXPECT_NE(withoutBlanks(sides[i]).find(withoutBlanks(c.order[i])), std::string::npos)
          << i << ":\n"
          << sides[i];
    }
    for (std::size_t i = 0; i < sides.size(); ++i) {
      if (c.order[i].find("second") == std::string::npos) continue;
      EXPECT_EQ(withoutBlanks(sides[i]).find("File:first.txt"), std::string::npos) << sides[i];
    }
    const std::vector<std::string> errors = spooler.logLines(1, "Unable");
    EXPECT_EQ(errors, std::vector<std::string>{}) << spooler.cups.errorLog();
  }
}

}  // namespace
