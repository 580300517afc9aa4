// Tests of the settings files: what a run reads from the administrator's file and the user's, in
// which order, the messages of a bad line, and what a save writes into the user's file.
#include "job/settings_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/settings_block.h"
#include "job/command_line.h"
#include "tests/test_support.h"

namespace {

// An environment variable set for the life of the object, then as it was.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A folder with an administrator's file and a configuration folder, which the run reads.
struct Files {
  TempDir dir;
  ScopedVariable system{kSystemSettingsVariable, dir.file("system")};
  ScopedVariable config{"XDG_CONFIG_HOME", dir.file("config")};
  std::string user = dir.file("config/tilo/settings");

  void writeUser(const std::string& text) const {
    mkdir(dir.file("config").c_str(), 0700);
    mkdir(dir.file("config/tilo").c_str(), 0700);
    dir.write("config/tilo/settings", text);
  }
};

// The run's settings after the files of `which`.
Termination load(TestRun& t, SettingsFiles which) {
  return terminationOf([&] { applySettingsFiles(t->settings, t->styles, which, t->layers); });
}

// The header lines of a kind that one file gives follow each other, the first replacing the
// stored ones; the next file starts the kind again.
TEST(SettingsFiles, HeaderLinesOfAFileFollowEachOther) {
  Files f;
  f.dir.write("system", "--sheet-header=ONE\n--sheet-header=TWO\n--box-header=BOX\n");
  f.writeUser("--sheet-footer=FOOT\n--sheet-footer=LAST\n");
  TestRun t;
  ASSERT_EQ(load(t, SettingsFiles::SystemAndUser).code, -1);  // no end
  auto line = [&](int i) {
    std::string text = t->settings.headerLines.line[i].text;
    return text.substr(0, text.find_last_not_of(' ') + 1);
  };
  EXPECT_EQ(line(0), "ONE");
  EXPECT_EQ(line(1), "TWO");
  EXPECT_EQ(line(2), "");
  EXPECT_EQ(line(5), "BOX");
  EXPECT_EQ(line(10), "FOOT");
  EXPECT_EQ(line(11), "LAST");
}

TEST(SettingsFiles, TheAdministratorsFileThenTheUsersOverTheBlock) {
  Files f;
  f.dir.write("system", "-C2\n-R3\n-NoG\n");
  f.writeUser("-C4\n-G\n");
  EXPECT_EQ(userSettingsPath(), f.user);
  struct Case {
    SettingsFiles which;
    int columns, rows;
    bool grid, userRead;
  } cases[] = {
      {SettingsFiles::None, 2, 2, true, false},
      {SettingsFiles::System, 2, 3, false, false},
      {SettingsFiles::SystemAndUser, 4, 3, true, true},
  };
  for (const Case& c : cases) {
    TestRun t;
    t->settings.columns = 2;
    t->settings.rows = 2;
    t->settings.gridLines = true;
    ASSERT_EQ(load(t, c.which).code, -1);
    EXPECT_EQ(t->settings.columns, c.columns);
    EXPECT_EQ(t->settings.rows, c.rows);
    EXPECT_EQ(t->settings.gridLines, c.grid);
    EXPECT_EQ(t->layers.userFileRead, c.userRead);
    // What the user's file changes is measured from the settings beneath it.
    EXPECT_EQ(t->layers.beneath.rows, c.which == SettingsFiles::None ? 2 : 3);
    EXPECT_EQ(t->layers.beneath.columns, 2);
  }
  // Files that are not there are passed over; the user's file is still where a save goes.
  unlink(f.user.c_str());
  unlink(f.dir.file("system").c_str());
  TestRun t;
  ASSERT_EQ(load(t, SettingsFiles::SystemAndUser).code, -1);
  EXPECT_EQ(t->settings.columns, TestRun()->settings.columns);
  EXPECT_FALSE(t->layers.userFileRead);
  EXPECT_EQ(t->layers.userPath, f.user);
}

TEST(SettingsFiles, WhereTheUsersFileIs) {
  struct Case {
    const char* home;
    const char* config;  // nullptr: not set
    const char* path;
  } cases[] = {
      {"/home/u", "/cfg", "/cfg/tilo/settings"},
      {"/home/u", "/cfg/", "/cfg/tilo/settings"},
      {"/home/u", nullptr, "/home/u/.config/tilo/settings"},
      {"/home/u/", "", "/home/u/.config/tilo/settings"},
      {"/home/u", "relative/cfg", "/home/u/.config/tilo/settings"},
  };
  for (const Case& c : cases) {
    ScopedVariable home("HOME", c.home);
    ScopedVariable config("XDG_CONFIG_HOME", c.config ? c.config : "");
    if (!c.config) unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(userSettingsPath(), c.path) << c.home << " " << (c.config ? c.config : "unset");
  }
}

TEST(SettingsFiles, CommentsBlanksAndLineEndsAsPeopleWriteThem) {
  Files f;
  f.writeUser(
      "\xef\xbb\xbf# my settings\r\n"
      "\r\n"
      "   -C3   \r\n"
      "\t# indented comment -C5\n"
      "--header-line=1:left  part|centre|right\n"
      "-Dmy -printer.pcl\n"
      "-NoG");  // the last line without its end
  TestRun t;
  ASSERT_EQ(load(t, SettingsFiles::SystemAndUser).code, -1);
  const Settings& s = t->settings;
  EXPECT_EQ(s.columns, 3);
  EXPECT_FALSE(s.gridLines);
  EXPECT_EQ(s.deviceName, "my -printer.pcl");
  EXPECT_EQ(std::string(s.headerLines.line[0].text),
            "left  part|centre|right" + std::string(80 - 23, ' '));
}

// A bad line ends the run with the file, the line number and what is wrong; nothing of the file
// after it is applied.
TEST(SettingsFiles, ABadLineNamesTheFileAndTheLine) {
  struct Case {
    const char* line;
    int code;
    const char* says;
  } cases[] = {
      {"-C9", 10, "-Ccols must be between 1 and 5"},
      {"-Q", 4, "Bad - code;  enter TILO with no args for list"},
      {"--colour", 4, "Bad - code;  enter TILO with no args for list"},
      {"--sides=left", 4, "Bad - code;  enter TILO with no args for list"},
      {"notes.txt", 21, "a settings file names no files to print, only options, one a line"},
      {"-", 21, "a settings file names no files to print, only options, one a line"},
      {"--save", 21, "not a setting: --help, --version and --save belong on the command line"},
      {"--help", 21, "not a setting: --help, --version and --save belong on the command line"},
      {"-C2 -R3", 21, "one option a line: the rest of the line would count for nothing"},
      {"-NoG  -W", 21, "one option a line: the rest of the line would count for nothing"},
      {"-C2 -R9", 21, "one option a line: the rest of the line would count for nothing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Files f;
    f.dir.write("system", std::string("# the administrator's\n-R4\n") + c.line + "\n-C5\n");
    TestRun t;
    const Termination end = load(t, SettingsFiles::SystemAndUser);
    EXPECT_EQ(end.code, c.code);
    EXPECT_EQ(end.text.substr(0, end.text.find('\n')),
              f.dir.file("system") + ":3: " + c.line + ": " + c.says);
    EXPECT_TRUE(end.tellsView);
    EXPECT_NE(t->settings.columns, 5);
  }
  // The note of the option comes under the line.
  Files f;
  f.writeUser("--sides=left\n");
  TestRun t;
  EXPECT_EQ(load(t, SettingsFiles::SystemAndUser).text,
            f.user + ":1: --sides=left: Bad - code;  enter TILO with no args for list\n" +
                "--sides takes both, odd, even, duplex-side or duplex-top\n");
}

TEST(SettingsFiles, AFileThatCannotBeReadEndsTheRun) {
  Files f;
  mkdir(f.dir.file("system").c_str(), 0700);  // a folder where the file should be
  TestRun t;
  const Termination end = load(t, SettingsFiles::System);
  EXPECT_EQ(end.code, kBadSettingsFile);
  EXPECT_EQ(end.text, f.dir.file("system") + ": Is a directory\n");
  // A pipe without a writer reads as an empty file: the run never waits for one.
  rmdir(f.dir.file("system").c_str());
  ASSERT_EQ(mkfifo(f.dir.file("system").c_str(), 0600), 0);
  TestRun piped;
  EXPECT_EQ(load(piped, SettingsFiles::System).code, -1);
}

// Every setting's line reads back as the same setting, over any settings.
TEST(SettingsFiles, EachSettingsLineReadsBackTheSame) {
  TestRun t;
  Settings& s = t->settings;
  s.columns = 3;
  s.zigzag = !s.zigzag;
  s.paperSize = 7;
  s.sides = Sides::DuplexTopEdge;
  s.truncate = true;
  s.proportional = true;
  s.greyBarLines = 3;
  s.numbers = true;
  s.dotCommands = !s.dotCommands;
  s.deviceName = "pdf:out.pdf";
  s.encoding = "latin1";
  std::strcpy(s.userFontFile, "oJ.sfp");  // -NoJ would be a negation
  std::strcpy(s.headerLines.line[12].text, "  %fnm||%pn");
  const std::vector<std::string> lines = settingLines(s, false, "");
  TestRun back;
  for (const std::string& line : lines) {
    ASSERT_EQ(argumentKind(line), ArgumentKind::Setting) << line;
    ASSERT_EQ(terminationCode([&] { applySetting(back->settings, back->styles, line.c_str()); }),
              -1)
        << line;
  }
  EXPECT_EQ(settingLines(back->settings, false, ""), lines);
  EXPECT_EQ(std::string(back->settings.userFontFile), "./oJ.sfp");
  // Line numbers and highlighting are turned off by a line too.
  EXPECT_EQ(lines[21], "--numbers");
  applySetting(back->settings, back->styles, "--no-numbers");
  EXPECT_FALSE(back->settings.numbers);
  back->styles.requested = true;
  back->styles.language = "C";
  applySetting(back->settings, back->styles, "--no-highlight");
  EXPECT_FALSE(back->styles.requested);
  EXPECT_EQ(back->styles.language, "");
}

// The user's file after a save: the comments stay, a setting's line stays where it was (as the
// user wrote it when its value is still that), and the file reads back as the settings now.
TEST(SettingsFiles, ASaveKeepsTheUsersFileAsTheyWroteIt) {
  struct Case {
    const char* what;
    const char* old;
    void (*change)(Settings&);
    const char* saved;
  } cases[] = {
      {"a new file", "", [](Settings& s) { s.columns = 3; },
       "# tilo's settings: one option a line, as on the command line (tilo --help lists them).\n"
       "# Lines that begin with # are comments. Saving the settings (F5, or tilo --save) keeps\n"
       "# the comments and writes the options that differ from the defaults.\n"
       "-C3\n"},
      {"a value changed in place", "# mine\n-c3\n\n-NoG\n", [](Settings& s) { s.columns = 4; },
       "# mine\n-C4\n\n-NoG\n"},
      {"the user's own spelling kept", "  -c3  \n-S2\n", [](Settings&) {}, "  -c3  \n-S2\n"},
      {"back at the default: the line goes", "-C3\n# grid\n-NoG\n",
       [](Settings& s) { s.gridLines = true; }, "-C3\n# grid\n"},
      {"a new setting at the end", "-C3\n", [](Settings& s) { s.tabSize = 4; }, "-C3\n-T4\n"},
      {"a setting given twice", "-C3\n-C4\n", [](Settings& s) { s.columns = 5; }, "-C5\n"},
      {"a line that sets nothing stays", "-C2\n", [](Settings& s) { s.columns = 2; }, "-C2\n"},
      {"the same value as beneath, changed now", "-C2\n", [](Settings& s) { s.columns = 3; },
       "-C3\n"},
      {"a bad line stays", "-C3\n-Q\n", [](Settings& s) { s.rows = 4; }, "-C3\n-Q\n-R4\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestRun t;
    t->settings.columns = 2;
    t->settings.rows = 2;
    t->settings.gridLines = true;
    t->settings.paperSize = 1;
    t->layers.beneath = t->settings;
    // The settings of the run: the old file's lines as a run reads them, then the change.
    std::istringstream lines(c.old);
    for (std::string line; std::getline(lines, line);) {
      line.erase(0, line.find_first_not_of(' '));
      line.erase(line.find_last_not_of(' ') + 1);
      if (line.empty() || line[0] == '#') continue;
      terminationCode([&] { applySetting(t->settings, t->styles, line.c_str()); });
    }
    c.change(t->settings);
    const std::string saved = savedSettingsText(c.old, t->settings, t->styles, t->layers);
    EXPECT_EQ(saved, c.saved);
  }
}

TEST(SettingsFiles, SavingMakesTheFolderAndReplacesTheFileWhole) {
  Files f;
  TestRun t;
  ASSERT_EQ(load(t, SettingsFiles::SystemAndUser).code, -1);
  t->settings.columns = t->layers.beneath.columns == 3 ? 4 : 3;
  const std::string columns = "-C" + std::to_string(t->settings.columns);
  std::string report;
  ASSERT_TRUE(saveUserSettings(t->settings, t->styles, t->layers, &report)) << report;
  EXPECT_EQ(report, "Settings saved in " + f.user);
  EXPECT_TRUE(t->layers.userFileRead);
  EXPECT_NE(readFile(f.user).find("\n" + columns + "\n"), std::string::npos);
  struct stat st;
  ASSERT_EQ(stat(f.dir.file("config/tilo").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A file kept elsewhere behind a link: the link stays, the file it leads to is replaced with
  // its mode.
  f.dir.write("dotfiles-settings", "# kept in my dotfiles\n");
  chmod(f.dir.file("dotfiles-settings").c_str(), 0640);
  unlink(f.user.c_str());
  ASSERT_EQ(symlink(f.dir.file("dotfiles-settings").c_str(), f.user.c_str()), 0);
  ASSERT_TRUE(saveUserSettings(t->settings, t->styles, t->layers, &report)) << report;
  ASSERT_EQ(lstat(f.user.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(readFile(f.dir.file("dotfiles-settings")), "# kept in my dotfiles\n" + columns + "\n");
  ASSERT_EQ(stat(f.user.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // Nothing beside it.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(f.dir.file("config/tilo"))) {
    names.push_back(e.path().filename());
  }
  EXPECT_EQ(names, std::vector<std::string>{"settings"});
}

TEST(SettingsFiles, ASaveThatFailsSaysWhichFileAndWhy) {
  struct Case {
    const char* what;
    void (*prepare)(const Files&, Settings&);
    std::string (*report)(const Files&);
  } cases[] = {
      {"a file where the folder should be",
       [](const Files& f, Settings&) { f.dir.write("config", ""); },
       [](const Files& f) { return "Unable to save settings in " + f.user + ": Not a directory"; }},
      {"a folder where the file should be",
       [](const Files& f, Settings&) {
         f.writeUser("");
         unlink(f.user.c_str());
         mkdir(f.user.c_str(), 0700);
       },
       [](const Files& f) { return "Unable to save settings in " + f.user + ": Is a directory"; }},
      {"a value that would not read back",
       [](const Files&, Settings& s) { s.deviceName = "out.pcl "; },
       [](const Files& f) {
         return "Unable to save settings in " + f.user +
                ": the line \"-Dout.pcl \" would not read back the same (a line break, or blanks "
                "at its end)";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Files f;
    TestRun t;
    ASSERT_EQ(load(t, SettingsFiles::SystemAndUser).code, -1);
    t->settings.columns = t->layers.beneath.columns == 3 ? 4 : 3;
    c.prepare(f, t->settings);
    std::string report;
    EXPECT_FALSE(saveUserSettings(t->settings, t->styles, t->layers, &report));
    EXPECT_EQ(report, c.report(f));
  }
}

}  // namespace
