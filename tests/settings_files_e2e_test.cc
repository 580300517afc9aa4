// The built program with settings files of its own: the administrator's (named by
// TILO_SYSTEM_SETTINGS) and the user's in a configuration folder of the test's, read in order
// before the command line; a bad line; --save.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/pcl_reader.h"
#include "tests/test_support.h"

namespace {

// A folder to print in, with the administrator's file and the user's configuration folder.
struct Place {
  TempDir d;
  std::string system = d.file("system-settings");
  std::string user = d.file("config/tilo/settings");
  std::vector<std::string> env = {"TILO_SYSTEM_SETTINGS=" + system,
                                  "XDG_CONFIG_HOME=" + d.file("config"),
                                  "TILO_LPT1=" + d.file("lpt1.out")};
  Place() {
    d.write("a.txt", "alpha\n");
    d.write("lpt1.out", "");  // the block's device, which is opened, never made
  }
  void writeUser(const std::string& text) const {
    mkdir(d.file("config").c_str(), 0700);
    mkdir(d.file("config/tilo").c_str(), 0700);
    d.write("config/tilo/settings", text);
  }
  bool exists(const std::string& name) const { return access(d.file(name).c_str(), F_OK) == 0; }
  // Standard output in *out; standard error, where the messages of a failed run go, in *err.
  int run(const std::vector<std::string>& args, std::string* out,
          std::string* err = nullptr) const {
    return runTilo(d.path, args, out, env, err);
  }
};

// Which file a job went to shows which setting won: the block's device is LPT1.
TEST(SettingsFilesProgram, BlockThenAdministratorThenUserThenCommandLine) {
  struct Case {
    const char* what;
    const char* system;  // nullptr: no file
    const char* user;
    std::vector<std::string> args;
    const char* printedTo;
  } cases[] = {
      {"no files", nullptr, nullptr, {}, "lpt1.out"},
      {"the administrator's", "-Dsystem.pcl\n", nullptr, {}, "system.pcl"},
      {"the user's over it", "-Dsystem.pcl\n", "# mine\n-Duser.pcl\n", {}, "user.pcl"},
      {"the user's alone", nullptr, "-Duser.pcl\n", {}, "user.pcl"},
      {"the command line over both", "-Dsystem.pcl\n", "-Duser.pcl\n", {"-Dcmd.pcl"}, "cmd.pcl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Place p;
    if (c.system) p.d.write("system-settings", c.system);
    if (c.user) p.writeUser(std::string(c.user) + "--header-line=1:FROM THE FILES\n");
    std::vector<std::string> args = {"-NoM"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("a.txt");
    std::string out;
    ASSERT_EQ(p.run(args, &out), 0) << out;
    EXPECT_EQ(out, "Completed\n");
    for (const char* name : {"lpt1.out", "system.pcl", "user.pcl", "cmd.pcl"}) {
      EXPECT_EQ(readFile(p.d.file(name)).empty(), std::string(name) != c.printedTo) << name;
    }
    const std::string job = readFile(p.d.file(c.printedTo));
    EXPECT_EQ(job.find("FROM THE FILES") != std::string::npos, c.user != nullptr);
  }
}

// A bad line stops the run before the printer is opened, with the file and the line; with the
// job on standard output the message goes to standard error.
TEST(SettingsFilesProgram, ABadLineStopsTheRunBeforeAnythingPrints) {
  Place p;
  p.writeUser("-C2\n-C9\n");
  std::string out, err;
  EXPECT_EQ(p.run({"-NoM", "-DPRINTER", "a.txt"}, &out, &err), 10);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, p.user + ":2: -C9: -Ccols must be between 1 and 5\n");
  EXPECT_FALSE(p.exists("PRINTER"));
  p.d.write("system-settings", "notes.txt\n");
  EXPECT_EQ(p.run({"-NoM", "a.txt"}, &out, &err), 21);
  EXPECT_EQ(err, p.system +
                     ":1: notes.txt: a settings file names no files to print, only options, one a "
                     "line\n");
  EXPECT_EQ(readFile(p.d.file("lpt1.out")), "");
  // The job on standard output: nothing of the message goes into it.
  const std::string systemBefore = std::getenv("TILO_SYSTEM_SETTINGS");
  setenv("TILO_SYSTEM_SETTINGS", p.system.c_str(), 1);
  const int fd = open(p.d.file("job").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  EXPECT_EQ(spawnTilo(p.d.path, {"-NoM", "-D-", "a.txt"}, fd, &err), 21);
  close(fd);
  setenv("TILO_SYSTEM_SETTINGS", systemBefore.c_str(), 1);
  EXPECT_EQ(readFile(p.d.file("job")), "");
  EXPECT_EQ(err, p.system +
                     ":1: notes.txt: a settings file names no files to print, only options, one a "
                     "line\n");
}

TEST(SettingsFilesProgram, SaveStoresTheCommandLineInTheUsersFile) {
  Place p;
  std::string out;
  ASSERT_EQ(p.run({"-C3", "-R1", "-W", "-Dsaved.pcl", "--header-line=1:SAVED", "--save"}, &out), 0);
  EXPECT_EQ(out, "Settings saved in " + p.user + "\n");
  EXPECT_FALSE(p.exists("saved.pcl")) << "--save prints nothing";
  const std::string saved = readFile(p.user);
  for (const char* line : {"\n-C3\n", "\n-R1\n", "\n-Dsaved.pcl\n", "\n--header-line=1:SAVED\n"}) {
    EXPECT_NE(saved.find(line), std::string::npos) << line << " in\n" << saved;
  }
  // The next run starts with them, and the next --save keeps them.
  ASSERT_EQ(p.run({"-T4", "--save"}, &out), 0);
  EXPECT_NE(readFile(p.user).find("\n-Dsaved.pcl\n"), std::string::npos);
  EXPECT_NE(readFile(p.user).find("\n-T4\n"), std::string::npos);
  ASSERT_EQ(p.run({"-NoM", "a.txt"}, &out), 0);
  const PclJob job = readPcl(readFile(p.d.file("saved.pcl")));
  ASSERT_EQ(job.sheets.size(), 1u);
  EXPECT_NE(describeTexts(job.sheets[0]).find("SAVED"), std::string::npos);
  EXPECT_EQ(readFile(p.d.file("lpt1.out")), "");
  // With files to print, --save is refused before anything is stored.
  const std::string before = readFile(p.user);
  std::string err;
  EXPECT_EQ(p.run({"-C4", "--save", "a.txt"}, &out, &err), 4);
  EXPECT_EQ(err,
            "Bad - code;  enter TILO with no args for list\n--save\n"
            "--save stores the settings and prints nothing: name no files with it\n");
  EXPECT_EQ(readFile(p.user), before);
}

TEST(SettingsFilesProgram, ASaveThatCannotBeWrittenSaysWhichFileAndWhy) {
  Place p;
  p.d.write("config", "a file where the folder should be\n");
  std::string out, err;
  EXPECT_EQ(p.run({"-C3", "--save"}, &out, &err), 22);
  EXPECT_EQ(err, "Unable to save settings in " + p.user + ": Not a directory\n");
}

}  // namespace
