// Test helpers.
#include "tests/test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/memory_device.h"

// Runs the program for the tests at three depths: pieces of it on a Run that prints into a string,
// a whole job inside the test process, and the built binary as a child process. The in-process job
// gathers exit code, view events and printed bytes into one result, even when a Termination cuts
// it short. The child runners return the exit status, or 128 plus the signal number for a child
// that a signal ended. Static objects at the end set the time zone and the home folders in the
// environment, which the children inherit.
extern char** environ;

TestSettings::TestSettings() : block(deliveredBlock()) {
  decodeSettings(block.data(), settings);
  settings.showMenu = false;
}

std::string partText(const Run& run, HeaderKind kind, int line, int part) {
  std::string out;
  makePartText(run.headers, run.settings.headerLines, run.seq, kind, line, part, out);
  return out;
}

// The run keeps a pointer into the caller's block, so the block must outlive the run's use of it.
// TestRun holds both as members for that reason.
void prepareTestRun(Run& run, std::array<char, kStoredBlockSize>& block, std::string& printed) {
  block = deliveredBlock();
  run.block = block.data();
  decodeSettings(run.block, run.settings);
  run.settings.showMenu = false;
  attachMemory(run.streams.printer, &printed);
  run.streams.discard.attachDiscard();
  run.streams.output = &run.streams.printer;
}

TestRun::TestRun() : run(makeRun()) {
  prepareTestRun(*run, block, printed);
}

const std::string& TestRun::bytes() {
  // Without the flush, bytes still held by the printer stream would be lacking from the string.
  run->streams.printer.flush();
  return printed;
}

void RecordingView::specificationBegins(std::string_view spec) {
  events.push_back("specification " + std::string(spec));
}
void RecordingView::noMatchingFiles() {
  events.push_back("no matching files");
}
void RecordingView::fileBegins(std::string_view path) {
  events.push_back("file " + std::string(path));
}
void RecordingView::pageBoxBegins(std::string_view fileName, int boxNumber) {
  events.push_back("box " + std::to_string(boxNumber) + " of " + std::string(fileName));
}
void RecordingView::fontDownload(std::string_view status) {
  events.push_back("font " + std::string(status));
}
void RecordingView::userLine(const std::string& line) {
  events.push_back("line " + line);
}
void RecordingView::dotCommandRefused(std::string_view keyword) {
  events.push_back("refused " + std::string(keyword));
}

// Searches from the newest event back. The blank after the kind makes it match as a whole word:
// "font" finds "font done" and gives "done". No match gives an empty string, just as an event with
// empty detail does.
std::string RecordingView::last(const std::string& kind) const {
  for (auto e = events.rbegin(); e != events.rend(); ++e) {
    if (e->rfind(kind + " ", 0) == 0) return e->substr(kind.size() + 1);
  }
  return {};
}

int terminationCode(const std::function<void()>& fn) {
  return terminationOf(fn).code;
}

Termination terminationOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const Termination& t) {
    return t;
  }
  // Code -1 marks a function that returned without a Termination. Exceptions of other types pass
  // through to the caller.
  return Termination{-1, {}, {}, {}, false};
}

// Each '~' becomes the escape character, so the text cannot hold a literal tilde.
std::string esc(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c == '~') c = '\x1b';
  }
  return out;
}

TempDir::TempDir() {
  char name[] = "/tmp/tilo-test-XXXXXX";
  path = mkdtemp(name);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload reports a failed removal in ec instead of throwing out of the
  // destructor.
  std::filesystem::remove_all(path, ec);
}

void TempDir::write(const std::string& name, const std::string& contents) const {
  std::ofstream(file(name), std::ios::binary) << contents;
}

// A file that cannot be opened reads as empty, so callers cannot tell it from an empty one; tests
// that wait for a file poll until the result is not empty.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int runTilo(const std::string& dir, const std::vector<std::string>& args, std::string* out,
            const std::vector<std::string>& env, std::string* err) {
  std::string outPath = dir + "/.stdout";
  std::string errPath = dir + "/.stderr";
  std::vector<std::string> argStrings = {TILO_BINARY};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers refer to the strings' own buffers, so argStrings must not change until the
  // spawn is done.
  for (auto& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  // A variable of env takes the place of the one the tests have.
  std::vector<std::string> envStrings = env;
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    const std::string_view name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& given : env) {
      // Only the names before '=' are compared: a given "TZ=EST" drops an inherited "TZ=UTC". A
      // given entry without '=' is taken as a name whole.
      replaced = replaced || std::string_view(given).substr(0, given.find('=')) == name;
    }
    if (!replaced) envStrings.emplace_back(entry);
  }
  std::vector<char*> envp;
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The actions run in the order they are added, so the files below are opened after the change of
  // directory. As their paths start with dir, dir has to be absolute.
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t pid;
  int rc = posix_spawn(&pid, TILO_BINARY, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  if (out) *out = readFile(outPath);
  if (err) *err = readFile(errPath);
  unlink(outPath.c_str());
  unlink(errPath.c_str());
  // A child ended by SIGKILL (9) gives 137, the number a shell would show.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int spawnTilo(const std::string& dir, const std::vector<std::string>& args, int outFd,
              std::string* err, const std::function<void()>& meanwhile, rlim_t fileSizeLimit) {
  return spawnTiloWithPid(
      dir, args, outFd, err,
      [&](pid_t) {
        // The check belongs here because the lambda handed on is never empty itself, even when the
        // caller gave no function.
        if (meanwhile) meanwhile();
      },
      fileSizeLimit);
}

// Forks by hand because the child needs its own session and perhaps a file size limit before the
// program starts. The argument list is built before the fork, leaving the child only system calls.
// The caller keeps ownership of outFd, and .stderr stays in dir afterwards, unlike with runTilo.
int spawnTiloWithPid(const std::string& dir, const std::vector<std::string>& args, int outFd,
                     std::string* err, const std::function<void(pid_t)>& meanwhile,
                     rlim_t fileSizeLimit) {
  std::vector<std::string> strings = {TILO_BINARY};
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : strings) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string errPath = dir + "/.stderr";
  const int errFd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int inFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const pid_t pid = fork();
  if (pid == 0) {
    // A new session has no controlling terminal, so the program cannot reach the tester's through
    // /dev/tty. dup2 clears close-on-exec on 0, 1 and 2, which therefore survive execv. Exit codes
    // 97, 98 and 99 tell a failed setup, limit and exec apart.
    if (setsid() < 0 || chdir(dir.c_str()) != 0 || dup2(inFd, 0) < 0 || dup2(outFd, 1) < 0 ||
        dup2(errFd, 2) < 0) {
      _exit(97);
    }
    rlimit limit{fileSizeLimit, fileSizeLimit};
    // A limit of 0 keeps the inherited one.
    if (fileSizeLimit != 0 && setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(98);
    execv(TILO_BINARY, argv.data());
    _exit(99);
  }
  close(errFd);
  close(inFd);
  if (meanwhile) meanwhile(pid);
  int status = 0;
  // The 20 seconds start only after meanwhile has returned. A child still running then is killed,
  // and the result is 137.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (err) *err = readFile(errPath);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

#include "job/job.h"
#include "tests/pcl_reader.h"

std::vector<std::string> firstBoxLines(const PclJob& job) {
  std::vector<std::string> lines;
  if (job.sheets.empty()) return lines;
  for (const PclText& t : job.sheets[0].texts) {
    if (t.x < 50 || t.x >= 1250 || t.y < 100 || t.y >= 1675) continue;
    int k = (t.y - 118) / 22;
    if (k < 0 || (t.y - 118) % 22 != 0) continue;
    // Lines with no text in between stay as empty strings, so an index remains the line's place in
    // the box.
    if (static_cast<int>(lines.size()) <= k) lines.resize(k + 1);
    // A character beyond code page 437, from a page font, reads as the code page's '?'.
    lines[k] += unicodePageOf(job, t) < 0 ? t.text : std::string(t.text.size(), '?');
  }
  return lines;
}

void blankHeaderLines(char* block) {
  std::memset(block + blockField(BlockFieldId::HeaderLines).offset, ' ', 15 * 80);
}

// The order of the hooks matters: editBlock sees the block after any blanking of the headers and
// before the settings are loaded, and prepareRun comes last, so it can replace the clock or the
// view set here. Options go before the file names on the command line.
JobResult printJob(const std::vector<std::pair<std::string, std::string>>& files,
                   const std::vector<std::string>& options, bool headers,
                   const std::function<void(char* block)>& editBlock,
                   const std::function<void(Run&)>& prepareRun) {
  TempDir dir;
  std::vector<std::string> args = {"tilo", "-NoM", "-D" + dir.file("out.pcl")};
  args.insert(args.end(), options.begin(), options.end());
  for (const auto& [name, contents] : files) {
    dir.write(name, contents);
    args.push_back(dir.file(name));
  }
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  JobResult result;
  std::array<char, kStoredBlockSize> block = deliveredBlock();
  if (!headers) blankHeaderLines(block.data());
  if (editBlock) editBlock(block.data());
  result.run = makeRun();
  result.run->block = block.data();
  result.run->clock.fixed = 1700000000;  // Tuesday 14 November 2023, 22:13:20 UTC
  RecordingView view;
  result.run->view = &view;
  if (prepareRun) prepareRun(*result.run);
  try {
    loadSettings(*result.run, static_cast<int>(argv.size()), argv.data(), SettingsFiles::None);
    printFiles(*result.run);
  } catch (Termination& t) {
    tellView(*result.run->view, t);
    result.code = t.code;
    result.currentArg = t.context;
    result.note = t.note;
  }
  // Closing comes before out.pcl is read, so that buffered output is in the file by then.
  closePrinterStreams(result.run->streams);
  // The block and the view are locals, but the run lives on in the result, so its pointers to them
  // must be replaced before returning.
  result.run->block = nullptr;
  result.run->view = &result.run->quiet;
  result.events = view.events;
  for (const std::string& e : view.events) {
    if (e.rfind("line ", 0) == 0) result.lines += e.substr(5) + "\n";
  }
  result.bytes = readFile(dir.file("out.pcl"));
  return result;
}

namespace {
// Dates and times in the tests are in UTC.
const bool kUtc = [] {
  // The 1 overrides a zone that is already set, and tzset makes the C library take up the change.
  setenv("TZ", "UTC", 1);
  tzset();
  return true;
}();

// The tests and every program they start never read the settings files of the machine or of
// whoever runs them: the home and the configuration folder are an empty folder of the test
// process's own, and the administrator's file is one that does not exist.
struct PrivateHome {
  std::string path;
  PrivateHome() {
    char pattern[] = "/tmp/tilo-test-home-XXXXXX";
    if (mkdtemp(pattern)) path = pattern;
    // These go into the process's environment, so code run in the test and the children both see
    // them; the env argument of runTilo can still replace them for one child.
    setenv("HOME", path.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (path + "/.config").c_str(), 1);
    setenv(kSystemSettingsVariable, (path + "/no-system-settings").c_str(), 1);
  }
  ~PrivateHome() {
    std::error_code error;
    // A forked copy of the test process that exits normally also runs this destructor; the process
    // number recorded at construction keeps it from deleting the folder its parent still uses.
    if (getpid() == owner) std::filesystem::remove_all(path, error);
  }
  pid_t owner = getpid();
};
const PrivateHome kPrivateHome;
}  // namespace
