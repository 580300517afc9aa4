// The files of the pictures, with the built program: private while they grow, beside their names
// (or in the temporary directory for standard output), gone when the job fails or a signal ends
// it, an earlier picture of the name left as it was, and the mode of any new file at the end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/test_support.h"

namespace {

const char* const kNoAccess = "Unable to access printer.  Use correct device with -D\n";

// Everything in a folder but the captured output: names (a folder with a slash after it) and the
// contents of files, so that what a run leaves can be compared whole.
std::map<std::string, std::string> entriesOf(const std::string& dir) {
  std::map<std::string, std::string> entries;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename();
    if (name == ".stdout" || name == ".stderr") continue;
    if (e.is_directory()) {
      entries[name + "/"] = "";
    } else if (e.is_fifo()) {
      entries[name] = "fifo";
    } else {
      entries[name] = readFile(e.path());
    }
  }
  return entries;
}

unsigned modeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The name in dir that begins with the prefix and is not the name itself, or empty.
std::string temporaryIn(const std::string& dir, const std::string& prefix) {
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename();
    if (name.starts_with(prefix) && name != prefix) return name;
  }
  return {};
}

// Waits up to five seconds for the condition.
bool waitFor(const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

std::string numberedLines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    text += "Line " + std::to_string(i) + " of a job whose pictures take a while to make.\n";
  }
  return text;
}

// The environment variable set for the runs of a scope, as it was afterwards.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* before = std::getenv(name)) before_ = before, had_ = true;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (had_) {
      setenv(name_, before_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::string before_;
  bool had_ = false;
};

class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : before_(umask(mask)) {}
  ~ScopedUmask() { umask(before_); }

 private:
  mode_t before_;
};

// Runs the shell commands `mounts`, then the built program with `args` (a shell line) in a mount
// namespace of its own, in dir; false when no such namespace can be made here. *said is what
// the line wrote to standard output.
bool inMountNamespace(const std::string& dir, const std::string& mounts, const std::string& args,
                      std::string* said) {
  const std::string line = "cd '" + dir + "' && unshare -m sh -c '" + mounts + " && " +
                           TILO_BINARY + " " + args + "' 2>&1";
  said->clear();
  std::FILE* p = popen(line.c_str(), "r");
  if (!p) return false;
  char buffer[512];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) said->append(buffer, n);
  pclose(p);
  return said->find("unshare:") == std::string::npos && said->find("mount:") == std::string::npos;
}

// A run that fails, whatever the reason, leaves the earlier pictures of its names as they were
// and nothing of its own.
TEST(PictureFiles, AJobThatFailsLeavesTheEarlierPicturesAsTheyWere) {
  // One short side, then one that no file of 40000 bytes can hold.
  const std::string twoSides = "a\n\f" + numberedLines(70);
  struct Case {
    const char* name;
    std::string device;
    std::vector<std::string> options;
    std::string input;
    rlim_t fileSizeLimit;
    int code;
    std::string message;
  } cases[] = {
      {"a font that cannot be opened",
       "pdf:t.pdf",
       {"-N/nonexistent"},
       "x\n",
       0,
       14,
       "-Nfilename - Can't open font filename\n/nonexistent\n"},
      {"a font that cannot be opened",
       "png:side",
       {"-N/nonexistent"},
       "x\n",
       0,
       14,
       "-Nfilename - Can't open font filename\n/nonexistent\n"},
      {"a file-size limit",
       "pdf:t.pdf",
       {},
       numberedLines(3000),
       20000,
       5,
       std::string(kNoAccess) + "pdf:t.pdf\nCannot write t.pdf: File too large\n"},
      {"a file-size limit at the second side",
       "png:side",
       {"-F", "-C1", "-R1"},
       twoSides,
       40000,
       5,
       std::string(kNoAccess) + "png:side\nCannot write side-2.png: File too large\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + (" " + c.device));
    TempDir d;
    d.write("in.txt", c.input);
    for (const char* earlier : {"t.pdf", "side-1.png", "side-2.png", "side-3.png"}) {
      d.write(earlier, std::string("earlier ") + earlier);
    }
    const auto before = entriesOf(d.path);
    std::vector<std::string> args = {"-NoM", "-D" + c.device};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("in.txt");
    const int out = open(d.file(".stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string err;
    EXPECT_EQ(spawnTilo(d.path, args, out, &err, {}, c.fileSizeLimit), c.code);
    close(out);
    EXPECT_EQ(readFile(d.file(".stdout")) + err, c.message);
    EXPECT_EQ(entriesOf(d.path), before);
  }
}

// SIGTERM, SIGINT and SIGHUP in the middle of a job (the job waits for its input on a FIFO)
// remove every temporary file of the pictures, private (0600, a folder 0700) while they lived,
// and leave an earlier picture of the name as it was.
TEST(PictureFiles, ASignalInTheMiddleOfAJobLeavesNoTemporaryFileAndTheEarlierPicture) {
  struct Form {
    std::string device;
    std::string earlier;  // an earlier picture of the name
    // The temporary files of the job while it waits, with their modes; empty until they are all
    // there (the first PNG side, complete, has taken its number in the folder of the sides).
    std::function<std::map<std::string, unsigned>(const TempDir&)> temporaries;
  } forms[] = {
      {"pdf:t.pdf", "t.pdf",
       [](const TempDir& d) -> std::map<std::string, unsigned> {
         const std::string file = temporaryIn(d.path, "t.pdf.");
         if (file.empty()) return {};
         return {{file, modeOf(d.file(file))}};
       }},
      {"png:side", "side-1.png",
       [](const TempDir& d) -> std::map<std::string, unsigned> {
         const std::string folder = temporaryIn(d.path, "side.");
         if (folder.empty() || modeOf(d.file(folder + "/1.png")) == 0) return {};
         return {{"side.*/", modeOf(d.file(folder))},
                 {"side.*/1.png", modeOf(d.file(folder + "/1.png"))}};
       }},
      {"pdf:-", "",
       [](const TempDir& d) -> std::map<std::string, unsigned> {
         std::map<std::string, unsigned> found;
         for (const auto& e : std::filesystem::directory_iterator(d.file("tmp"))) {
           const std::string name = e.path().filename();
           found[name.ends_with(".pdf") ? "tilo-*.pdf" : "tilo-*.pdf.*"] = modeOf(e.path());
         }
         return found.size() == 2 ? found : std::map<std::string, unsigned>{};
       }},
  };
  const std::map<std::string, std::map<std::string, unsigned>> expected = {
      {"pdf:t.pdf", {}},
      {"png:side", {{"side.*/", 0700}, {"side.*/1.png", 0600}}},
      {"pdf:-", {{"tilo-*.pdf", 0600}, {"tilo-*.pdf.*", 0600}}},
  };
  const struct {
    int sig;
    mode_t mask;
  } runs[] = {{SIGTERM, 022}, {SIGINT, 022}, {SIGHUP, 022}, {SIGTERM, 077}};
  for (const auto [sig, mask] : runs) {
    const ScopedUmask scoped(mask);
    for (const Form& f : forms) {
      SCOPED_TRACE(std::string(strsignal(sig)) + " umask " + std::to_string(mask) + " " + f.device);
      TempDir d;
      std::filesystem::create_directory(d.file("tmp"));
      const ScopedVariable tmpdir("TMPDIR", d.file("tmp"));
      if (!f.earlier.empty()) d.write(f.earlier, "an earlier picture");
      ASSERT_EQ(mkfifo(d.file("in.fifo").c_str(), 0600), 0);
      const auto before = entriesOf(d.path);
      const int out = open(d.file(".stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      std::string err;
      std::map<std::string, unsigned> seen;
      const int status = spawnTiloWithPid(
          d.path, {"-NoM", "-D" + f.device, "-C1", "-R1", "in.fifo"}, out, &err, [&](pid_t pid) {
            // The job reads its input, more than its printer stream holds before it passes the
            // bytes on (a few sides), then waits for more.
            const int fifo = open(d.file("in.fifo").c_str(), O_WRONLY);
            const std::string text = numberedLines(6000);
            EXPECT_EQ(write(fifo, text.data(), text.size()), static_cast<ssize_t>(text.size()));
            waitFor([&] { return !(seen = f.temporaries(d)).empty(); });
            kill(pid, sig);
            // The input ends only after the signal, so the job cannot complete first.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            close(fifo);
          });
      close(out);
      ASSERT_FALSE(seen.empty()) << "no temporary file while the job waited";
      if (f.device == "pdf:t.pdf") {
        EXPECT_EQ(seen.begin()->second, 0600u) << seen.begin()->first;
      } else {
        EXPECT_EQ(seen, expected.at(f.device));
      }
      EXPECT_EQ(status, 128 + sig) << err;
      EXPECT_EQ(entriesOf(d.path), before);
      EXPECT_TRUE(std::filesystem::is_empty(d.file("tmp")));
      EXPECT_EQ(readFile(d.file(".stdout")), "");
    }
  }
}

// The finished pictures have the mode of any new file: 0666 less the umask, whatever the mode of
// the earlier file they replace.
TEST(PictureFiles, FinishedPicturesHaveTheModeOfAnyNewFile) {
  for (const mode_t mask : {022, 077, 027}) {
    SCOPED_TRACE(mask);
    const ScopedUmask scoped(mask);
    TempDir d;
    d.write("in.txt", "x\n");
    d.write("t.pdf", "earlier");
    chmod(d.file("t.pdf").c_str(), 0640);
    std::string out;
    ASSERT_EQ(runTilo(d.path, {"-NoM", "-Dpdf:t.pdf", "in.txt"}, &out), 0) << out;
    ASSERT_EQ(runTilo(d.path, {"-NoM", "-Dpng:side", "in.txt"}, &out), 0) << out;
    EXPECT_EQ(modeOf(d.file("t.pdf")), 0666u & ~mask);
    EXPECT_EQ(modeOf(d.file("side-1.png")), 0666u & ~mask);
    EXPECT_NE(readFile(d.file("t.pdf")), "earlier");
  }
}

// A picture whose name is a symbolic link replaces the file the link leads to and leaves the
// link a link (a PDF to /dev/stdout with standard output in a file must never replace
// /dev/stdout itself); the file it leads to holds the picture.
TEST(PictureFiles, ANameThatIsALinkKeepsItsLink) {
  TempDir d;
  d.write("in.txt", "x\n");
  mkdir(d.file("real").c_str(), 0700);
  d.write("real/t.pdf", "earlier");
  d.write("real/side-1.png", "earlier");
  ASSERT_EQ(symlink("real/t.pdf", d.file("t.pdf").c_str()), 0);
  ASSERT_EQ(symlink("real/side-1.png", d.file("side-1.png").c_str()), 0);
  std::string out;
  ASSERT_EQ(runTilo(d.path, {"-NoM", "-Dpdf:t.pdf", "in.txt"}, &out), 0) << out;
  ASSERT_EQ(runTilo(d.path, {"-NoM", "-Dpng:side", "in.txt"}, &out), 0) << out;
  for (const char* name : {"t.pdf", "side-1.png"}) {
    SCOPED_TRACE(name);
    struct stat st;
    ASSERT_EQ(lstat(d.file(name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    const std::string picture = readFile(d.file(std::string("real/") + name));
    EXPECT_NE(picture, "earlier");
    EXPECT_TRUE(picture.starts_with(name[0] == 't' ? "%PDF" : "\x89PNG")) << picture.substr(0, 8);
  }
}

// A PDF for standard output is made in $TMPDIR, in /tmp when $TMPDIR cannot take it; when neither
// can, the message names both folders and their reasons.
TEST(PictureFiles, APdfForStandardOutputIsMadeInTheTemporaryDirectoryOrInTmp) {
  TempDir d;
  d.write("in.txt", "x\n");
  const ScopedVariable tmpdir("TMPDIR", d.file("missing"));
  const int out = open(d.file(".stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string err;
  EXPECT_EQ(spawnTilo(d.path, {"-NoM", "-Dpdf:-", "in.txt"}, out, &err), 0);
  close(out);
  EXPECT_EQ(err, "1 file, 1 page on 1 sheet, 1 side\nCompleted\n");
  EXPECT_EQ(readFile(d.file(".stdout")).substr(0, 5), "%PDF-");

  // With /tmp read-only too (the program itself must lie elsewhere).
  if (std::string(TILO_BINARY).starts_with("/tmp/")) GTEST_SKIP() << "the program is in /tmp";
  std::string said;
  if (!inMountNamespace(d.path, "mount -t tmpfs -o ro tmpfs /tmp",
                        "-NoM -Dpdf:- in.txt 2>&1 >/dev/null", &said)) {
    GTEST_SKIP() << "no mount namespace here: " << said;
  }
  EXPECT_EQ(said, std::string(kNoAccess) + "pdf:-\nstandard output: no file for the PDF in " +
                      d.file("missing") +
                      ": No such file or directory; nor in /tmp: Read-only file system\n");
}

// A full disk: the PDF that cannot be written whole leaves the earlier one as it was.
TEST(PictureFiles, AFullDiskLeavesTheEarlierPdfAsItWas) {
  TempDir d;
  d.write("in.txt", numberedLines(3000));
  std::filesystem::create_directory(d.file("small"));
  std::string said;
  if (!inMountNamespace(d.path,
                        "mount -t tmpfs -o size=16k tmpfs small && printf earlier >small/t.pdf",
                        "-NoM -Dpdf:small/t.pdf in.txt 2>&1; echo status $?; ls -A small; "
                        "head -c 20 small/t.pdf",
                        &said)) {
    GTEST_SKIP() << "no mount namespace here: " << said;
  }
  EXPECT_EQ(said, std::string(kNoAccess) +
                      "pdf:small/t.pdf\nCannot write small/t.pdf: No space left on device\n"
                      "status 5\nt.pdf\nearlier");
}

// What went wrong with a PDF for standard output is said of standard output, with the system's
// own reason; nothing reaches it, and nothing stays in the temporary directory.
TEST(PictureFiles, APdfForStandardOutputThatCannotBeDeliveredSaysWhy) {
  struct Case {
    const char* name;
    bool closedPipe;
    std::string input;
    rlim_t fileSizeLimit;
    std::string note;  // with the temporary directory for TMP
  } cases[] = {
      {"a pipe whose reader went away", true, "x\n", 0, "standard output: Broken pipe"},
      {"a file-size limit", false, numberedLines(3000), 20000,
       "standard output: the PDF cannot be made in TMP: File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir d;
    d.write("in.txt", c.input);
    std::filesystem::create_directory(d.file("tmp"));
    const ScopedVariable tmpdir("TMPDIR", d.file("tmp"));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    if (c.closedPipe) close(fds[0]);
    std::string err;
    EXPECT_EQ(spawnTilo(d.path, {"-NoM", "-Dpdf:-", "in.txt"}, fds[1], &err, {}, c.fileSizeLimit),
              5);
    close(fds[1]);
    std::string note = c.note;
    if (const std::size_t at = note.find("TMP"); at != std::string::npos) {
      note.replace(at, 3, d.file("tmp"));
    }
    EXPECT_EQ(err, std::string(kNoAccess) + "pdf:-\n" + note + "\n");
    if (!c.closedPipe) {
      char byte;
      EXPECT_EQ(read(fds[0], &byte, 1), 0);  // nothing of the PDF
      close(fds[0]);
    }
    EXPECT_TRUE(std::filesystem::is_empty(d.file("tmp")));
  }
}

// --render puts pdf:- on standard output too, with its message on standard error.
TEST(PictureFiles, RenderPutsAPdfForStandardOutputThere) {
  TempDir d;
  d.write("job.pcl", esc("~EHello~E"));
  std::filesystem::create_directory(d.file("tmp"));
  const ScopedVariable tmpdir("TMPDIR", d.file("tmp"));
  const int out = open(d.file(".stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string err;
  EXPECT_EQ(spawnTilo(d.path, {"--render", "job.pcl", "-Dpdf:-"}, out, &err), 0);
  close(out);
  EXPECT_EQ(err, "Completed\n");
  EXPECT_EQ(readFile(d.file(".stdout")).substr(0, 5), "%PDF-");
  EXPECT_EQ(entriesOf(d.path),
            (std::map<std::string, std::string>{{"job.pcl", esc("~EHello~E")}, {"tmp/", ""}}));
  EXPECT_TRUE(std::filesystem::is_empty(d.file("tmp")));
}

}  // namespace
