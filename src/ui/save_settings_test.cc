// Tests of saving the settings: program files built in a temporary directory around a settings
// block, saved into, read back byte for byte and decoded again; which file a save goes to; saves
// into the user's own file.
#include "ui/save_settings.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/settings_block.h"
#include "platform/removed_on_signal.h"
#include "tests/front_end_support.h"
#include "tests/test_backend.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

const std::string kMarker = "PARM=3.3";

std::string storedBlock() {
  return std::string(deliveredBlock().data(), kStoredBlockSize);
}

// A program file: some bytes, the block with its sentinel, more bytes.
const std::string kHead = std::string(
                              "\x7f"
                              "ELF",
                              4) +
                          std::string(3000, '\x01');
const std::string kTail = std::string(5000, '\x02');
const std::string kProgram = kHead + storedBlock() + kTail;

Settings decodeAt(const std::string& bytes, std::size_t at) {
  std::string block = bytes.substr(at, kStoredBlockSize);
  Settings s;
  decodeSettings(block.data(), s);
  return s;
}

std::vector<std::string> filesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.push_back(e.path().filename().string());
  }
  return names;
}

// A save on a fresh run with the delivered settings, its program file in a temporary directory.
struct Save {
  TempDir dir;
  TestFrontEnd t;
  Screen& s = t->screen;
  TestBackend backend{s};
  std::string path = dir.file("tilo");
  int code = -1;       // the termination code, when the save ended the run
  bool ended = false;  // the script ran out

  TempDir home;  // the user's configuration folder, without a settings file at first
  std::string userFile = home.file("tilo/settings");

  explicit Save(const std::string& program = kProgram) {
    backend.idlePollLimit = 50;
    detectDisplay(s);
    dir.write("tilo", program);
    chmod(path.c_str(), 0750);
    t->programPath = path;
    t->layers.userPath = userFile;
  }

  // The report of a save into the program file or the user's file, and of one that failed.
  std::string saved() const { return "Settings saved in " + path + "\n"; }
  std::string savedInUserFile() const { return "Settings saved in " + userFile + "\n"; }
  std::string notSaved(const std::string& reason) const {
    return "Unable to save settings in " + path + ": " + reason + "\n";
  }

  Save& run() {
    try {
      saveSettings(*t);
    } catch (const ScriptEnded&) {
      ended = true;
    } catch (const Termination& e) {
      code = e.code;
    }
    return *this;
  }

  std::string file() const { return readFile(path); }
  std::string reports() const {
    std::string out;
    for (const std::string& line : t.run->deferredOutput) out += line;
    return out;
  }
};

// The program file takes a save only where it can hold the settings and the user has no file of
// their own; a save into the user's file leaves the program file as it was.
TEST(SaveSettings, WhereASaveGoes) {
  struct Case {
    const char* what;
    void (*prepare)(Save&);
    SaveTarget target;
  } cases[] = {
      {"the program file", [](Save&) {}, SaveTarget::ProgramFile},
      {"a user's file of their own",
       [](Save& s) {
         s.home.write("tilo", "");
         unlink(s.home.file("tilo").c_str());
         mkdir(s.home.file("tilo").c_str(), 0700);
         s.home.write("tilo/settings", "# mine\n");
       },
       SaveTarget::UserFile},
      {"one the run made", [](Save& s) { s.t->layers.userFileRead = true; }, SaveTarget::UserFile},
      {"line numbers", [](Save& s) { s.t->settings.numbers = true; }, SaveTarget::UserFile},
      {"highlighting", [](Save& s) { s.t->styles.requested = true; }, SaveTarget::UserFile},
      {"a device of no table entry", [](Save& s) { s.t->settings.deviceName = "out.pcl"; },
       SaveTarget::UserFile},
      {"a device of the table in any case", [](Save& s) { s.t->settings.deviceName = "com2"; },
       SaveTarget::ProgramFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Save save;
    save.t->settings.columns = 4;
    c.prepare(save);
    EXPECT_EQ(saveTarget(*save.t), c.target);
    save.run();
    if (c.target == SaveTarget::ProgramFile) {
      EXPECT_EQ(save.reports(), save.saved());
      EXPECT_EQ(decodeAt(save.file(), kHead.size()).columns, 4);
    } else {
      EXPECT_EQ(save.reports(), save.savedInUserFile());
      EXPECT_TRUE(save.file() == kProgram) << "the program file changed";
      EXPECT_NE(readFile(save.userFile).find("\n-C4\n"), std::string::npos);
    }
  }
}

TEST(SaveSettings, TheCopyDecodesToTheNewValues) {
  Save save;
  Settings& s = save.t->settings;
  s.columns = 3;
  s.leftMargin = 250;
  s.sides = Sides::OddOnly;
  std::strcpy(s.userFontFile, "fonts/small.sfp");
  std::strcpy(s.headerLines.line[0].text, "Edited in the menu");
  const std::string blockBefore(save.t->block, kStoredBlockSize);
  save.run();
  EXPECT_EQ(save.reports(), save.saved());
  EXPECT_EQ(trimmedRow(save.s, 0), "Settings saved in " + save.path);
  const std::string after = save.file();
  ASSERT_EQ(after.size(), kProgram.size());
  EXPECT_EQ(after.substr(0, kHead.size()), kHead);
  EXPECT_EQ(after.substr(kHead.size() + kBlockSize), kMarker + kTail);
  EXPECT_EQ(after.substr(kHead.size(), kMarker.size()), kMarker);
  const Settings saved = decodeAt(after, kHead.size());
  EXPECT_EQ(saved.columns, 3);
  EXPECT_EQ(saved.leftMargin, 250);
  EXPECT_EQ(saved.sides, Sides::OddOnly);
  EXPECT_EQ(std::string(saved.userFontFile), "fonts/small.sfp" + std::string(65, ' '));
  EXPECT_EQ(std::string(saved.headerLines.line[0].text),
            "Edited in the menu" + std::string(62, ' '));
  EXPECT_EQ(saved.rows, 2);
  // The block in memory is what was saved (the marker and sentinel as they were); the copy keeps
  // the permission bits; nothing else is left in the directory.
  EXPECT_NE(std::string(save.t->block, kStoredBlockSize), blockBefore);
  EXPECT_EQ(std::string(save.t->block, kStoredBlockSize),
            after.substr(kHead.size(), kStoredBlockSize));
  struct stat st;
  ASSERT_EQ(stat(save.path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0750u);
  EXPECT_EQ(filesIn(save.dir.path), std::vector<std::string>{"tilo"});
}

// The title is shown from the block in memory: after a save the same run shows what was saved.
TEST(SaveSettings, TheSameRunShowsTheSavedTitle) {
  Save save;
  char* title = save.t->block + blockField(BlockFieldId::Title).offset;
  title[4] = '\0';  // a block changed by other means: the title ends early
  decodeSettings(save.t->block, save.t->settings);
  ASSERT_STREQ(save.t->settings.title, "TILO");
  save.run();
  EXPECT_EQ(save.reports(), save.saved());
  const std::string shown = save.t->settings.title;
  EXPECT_EQ(shown, "TILO - HP LaserJet Utility" + std::string(49, ' '));
  std::string saved = save.file().substr(kHead.size(), kStoredBlockSize);
  Settings decoded;
  decodeSettings(saved.data(), decoded);  // the title is used in place, inside `saved`
  EXPECT_EQ(decoded.title, shown);
}

// Saving into a program file that runs with its owner's or group's rights keeps those rights:
// a change of owner made after the mode would clear them.
TEST(SaveSettings, TheCopyKeepsTheOwnerAndEveryModeBit) {
  for (mode_t mode : {06711, 04755, 02750, 0700}) {
    SCOPED_TRACE(mode);
    Save save;
    ASSERT_EQ(chmod(save.path.c_str(), mode), 0);
    struct stat before;
    ASSERT_EQ(stat(save.path.c_str(), &before), 0);
    save.t->settings.columns = 4;
    save.run();
    EXPECT_EQ(save.reports(), save.saved());
    struct stat after;
    ASSERT_EQ(stat(save.path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(decodeAt(save.file(), kHead.size()).columns, 4);
  }
}

TEST(SaveSettings, SavingTwiceWritesTheSamePlace) {
  const std::string decoy = kMarker + std::string(100, 'd');
  Save save(decoy + kProgram);
  save.t->settings.columns = 3;
  save.run();
  save.t->settings.columns = 4;
  save.run();
  EXPECT_EQ(save.reports(), save.saved() + save.saved());
  const std::string after = save.file();
  ASSERT_EQ(after.size(), decoy.size() + kProgram.size());
  EXPECT_EQ(after.substr(0, decoy.size() + kHead.size()), decoy + kHead);
  EXPECT_EQ(decodeAt(after, decoy.size() + kHead.size()).columns, 4);
}

TEST(SaveSettings, AFileWithoutTheBlockGetsTheNoteAndStaysAsItWas) {
  const std::string cut = kHead + storedBlock().substr(0, kBlockSize + 3);  // sentinel cut short
  Save shown(cut);
  shown.run();
  EXPECT_TRUE(shown.ended);
  EXPECT_TRUE(screenShows(shown.s, "TILO does not recognize the contents of the TILO.EXE file on"));
  EXPECT_TRUE(screenShows(shown.s, "your disk and can not continue."));
  EXPECT_TRUE(screenShows(shown.s, "CUBIT, EXEPACK, LZEXE"));
  EXPECT_TRUE(screenShows(shown.s, "Press anykey."));
  const int row = 19;
  int column = 0;
  while (column < 70 && rowText(shown.s, row, column, column + 5) != "Press") ++column;
  EXPECT_EQ(rowText(shown.s, row, column, column + 13), "Press anykey.");
  EXPECT_EQ(rowAttrs(shown.s, row, column, column + 13, {{0x71, '.'}, {0x74, 'h'}}),
            ".........h...");
  for (bool extended : {false, true}) {
    Save save(cut);
    save.t->settings.columns = 5;
    if (extended) {
      save.backend.extendedKey(key::kF1);
    } else {
      save.backend.key('x');
    }
    save.run();
    EXPECT_EQ(save.code, -1) << "back to the menu, not the end of the run";
    EXPECT_FALSE(save.ended);
    EXPECT_EQ(save.backend.scriptLeft(), 0u);
    EXPECT_EQ(save.reports(), save.notSaved("it holds no settings block"));
    EXPECT_TRUE(save.file() == cut) << "the program file changed";
  }
}

// The block keeps 80 characters of a font's name: a longer name goes into the user's file, and
// the program file stays as it was.
TEST(SaveSettings, AUserFontNameLongerThanTheBlockHoldsGoesToTheUserFile) {
  struct Case {
    std::string name;
    bool inProgram;
  } cases[] = {
      {std::string(81, 'f'), false},
      {std::string(80, 'f') + std::string(20, ' '), true},
      {std::string(126, 'f'), false},
  };
  for (const Case& c : cases) {
    Save save;
    std::strcpy(save.t->settings.userFontFile, c.name.c_str());
    save.run();
    if (c.inProgram) {
      EXPECT_EQ(save.reports(), save.saved());
      EXPECT_EQ(std::string(decodeAt(save.file(), kHead.size()).userFontFile),
                c.name.substr(0, 80));
    } else {
      EXPECT_EQ(save.reports(), save.savedInUserFile());
      EXPECT_TRUE(save.file() == kProgram) << "the program file changed";
      EXPECT_NE(readFile(save.userFile).find("\n-N" + c.name + "\n"), std::string::npos);
    }
  }
}

// Runs fn in a child process as an unprivileged user when the tests run as root (who may write
// anything), the directory and file given to that user; returns what fn returned.
int asUnprivileged(const std::vector<std::string>& paths, const std::function<int()>& fn) {
  if (geteuid() != 0) return fn();
  constexpr uid_t kNobody = 65534;
  for (const std::string& p : paths) {
    if (chown(p.c_str(), kNobody, kNobody) != 0) return -2;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(99);
    _exit(fn());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A program file the user may not change stays as it was: the save goes to the user's own file.
TEST(SaveSettings, AProgramFileTheUserMayNotChangeGivesWayToTheUserFile) {
  struct Case {
    const char* what;
    mode_t file, directory;
  } cases[] = {{"read-only file", 0444, 0755}, {"read-only directory", 0644, 0555}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Save save;
    save.t->settings.columns = 5;
    chmod(save.path.c_str(), c.file);
    chmod(save.dir.path.c_str(), c.directory);
    const int outcome = asUnprivileged({save.dir.path, save.path, save.home.path}, [&] {
      save.run();
      return save.reports() == save.savedInUserFile() ? 0 : 1;
    });
    chmod(save.dir.path.c_str(), 0755);
    EXPECT_EQ(outcome, 0);
    EXPECT_TRUE(save.file() == kProgram) << "the program file changed";
    EXPECT_EQ(filesIn(save.dir.path), std::vector<std::string>{"tilo"});
    EXPECT_NE(readFile(save.userFile).find("\n-C5\n"), std::string::npos);
  }
}

// Runs fn in a child process and gives what it returned (-1 when the child did not exit).
int inChild(const std::function<int()>& fn) {
  const pid_t pid = fork();
  if (pid == 0) _exit(fn());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A copy that cannot be written whole (here a file-size limit) is removed and the program file
// stays as it was, save after save; those saves hold nothing afterwards, so a later one still
// saves. A copy that could not be held for removal on a signal is not used either.
TEST(SaveSettings, ACopyThatFailsIsRemovedAndHoldsNothing) {
  const std::vector<std::string> alone = {"tilo"};
  {
    Save save;
    save.t->settings.columns = 4;
    const int outcome = inChild([&] {
      signal(SIGXFSZ, SIG_IGN);
      rlimit limit{kProgram.size() / 2, RLIM_INFINITY};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 9;
      std::string reports;
      for (int i = 0; i < 12; ++i) {
        save.run();
        reports += save.notSaved("File too large");
        if (filesIn(save.dir.path) != alone || save.file() != kProgram) return 2;
      }
      limit.rlim_cur = RLIM_INFINITY;
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 9;
      save.run();
      return save.reports() == reports + save.saved() ? 0 : 3;
    });
    EXPECT_EQ(outcome, 0);
    EXPECT_EQ(decodeAt(save.file(), kHead.size()).columns, 4);
    EXPECT_EQ(filesIn(save.dir.path), alone);
  }
  {
    Save save;
    save.t->settings.columns = 4;
    std::vector<std::unique_ptr<RemovedOnSignal>> taken;
    for (int i = 0; i < 64; ++i) {
      auto held = std::make_unique<RemovedOnSignal>(save.dir.file("held-" + std::to_string(i)));
      if (!held->held()) break;
      taken.push_back(std::move(held));
    }
    save.run();
    EXPECT_EQ(save.reports(),
              save.notSaved("its new copy could not be held for removal on a signal"));
    EXPECT_TRUE(save.file() == kProgram) << "the program file changed";
    EXPECT_EQ(filesIn(save.dir.path), alone);
  }
}

// A program file that cannot be opened is not asked for: the save goes to the user's own file.
TEST(SaveSettings, AProgramFileThatCannotBeOpenedGivesWayToTheUserFile) {
  for (const char* missing : {"/tilo-missing", "/"}) {
    SCOPED_TRACE(missing);
    Save save;
    save.t->programPath = save.dir.path + missing;
    save.t->settings.columns = 4;
    save.run();
    EXPECT_FALSE(save.ended) << "no dialog";
    EXPECT_EQ(save.code, -1);
    EXPECT_EQ(save.reports(), save.savedInUserFile());
    EXPECT_TRUE(save.file() == kProgram) << "the program file changed";
  }
}

// The built program carries the pair of marker and sentinel once, around the block it decodes at
// start-up, so that a save rewrites the defaults the next run reads.
TEST(ProgramFile, HoldsTheBlockOnce) {
  const std::string program = readFile(TILO_BINARY);
  const std::size_t at = findSettingsBlock(program, kMarker);
  ASSERT_NE(at, std::string::npos);
  EXPECT_TRUE(program.substr(at, kStoredBlockSize) == storedBlock());
  EXPECT_EQ(findSettingsBlock(std::string_view(program).substr(at + 1), kMarker),
            std::string::npos);
}

}  // namespace
