// Test helpers.
#include "tests/test_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

TestRun::TestRun() : block(deliveredBlock()), run(makeRun()) {
  run->block = block.data();
  decodeSettings(run->block, run->settings);
  run->settings.showMenu = false;
  run->streams.printer.attachMemory(&printed);
  run->streams.discard.attachDiscard();
  run->streams.output = &run->streams.printer;
}

const std::string& TestRun::bytes() {
  run->streams.printer.flush();
  return printed;
}

int terminationCode(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const Termination& t) {
    return t.code;
  }
  return -1;
}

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
  std::filesystem::remove_all(path, ec);
}

void TempDir::write(const std::string& name, const std::string& contents) const {
  std::ofstream(file(name), std::ios::binary) << contents;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int runTilo(const std::string& dir, const std::vector<std::string>& args, std::string* out,
            const std::vector<std::string>& env) {
  std::string outPath = dir + "/.stdout";
  std::vector<std::string> argStrings = {TILO_BINARY};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
  envStrings.insert(envStrings.end(), env.begin(), env.end());
  std::vector<char*> envp;
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t pid;
  int rc = posix_spawn(&pid, TILO_BINARY, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  if (out) *out = readFile(outPath);
  unlink(outPath.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

#include "frame/job.h"
#include "tests/pcl_reader.h"

std::vector<std::string> firstBoxLines(const PclJob& job) {
  std::vector<std::string> lines;
  if (job.sheets.empty()) return lines;
  for (const PclText& t : job.sheets[0].texts) {
    if (t.x < 50 || t.x >= 1250 || t.y < 100 || t.y >= 1675) continue;
    int k = (t.y - 118) / 22;
    if (k < 0 || (t.y - 118) % 22 != 0) continue;
    if (static_cast<int>(lines.size()) <= k) lines.resize(k + 1);
    lines[k] += t.text;
  }
  return lines;
}

void blankHeaderLines(char* block) {
  std::memset(block + blockField(BlockFieldId::HeaderLines).offset, ' ', 15 * 80);
}

JobResult printJob(const std::vector<std::pair<std::string, std::string>>& files,
                   const std::vector<std::string>& options, bool headers,
                   const std::function<void(char* block)>& editBlock) {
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
  try {
    runJob(*result.run, static_cast<int>(argv.size()), argv.data());
  } catch (const Termination& t) {
    result.code = t.code;
  }
  closePrinterStreams(*result.run);
  result.run->block = nullptr;
  result.bytes = readFile(dir.file("out.pcl"));
  result.currentArg = result.run->currentArg;
  return result;
}

namespace {
// Dates and times in the tests are in UTC.
const bool kUtc = [] {
  setenv("TZ", "UTC", 1);
  tzset();
  return true;
}();
}  // namespace

#include "platform/cp437.h"
#include "textflow/help_texts.h"
#include "ui/test_backend.h"

bool helpShown(const Screen& screen, int topic) {
  const HelpTopic* help = findHelpTopic(topic);
  if (!help) return false;
  int n = 0;
  while (help->lines[n]) ++n;
  const int top = n < 14 ? 10 : (24 - n) / 2;
  for (int i = 0; i < n; ++i) {
    std::string shown;
    for (const char* p = help->lines[i]; *p != '\0'; ++p) {
      if (*p != kHelpHotKeyMarker) appendUtf8(shown, static_cast<unsigned char>(*p));
    }
    if (rowText(screen, top + 1 + i).find(shown) == std::string::npos) return false;
  }
  return true;
}

std::string trimmedRow(const Screen& screen, int row, int from, int to) {
  std::string text = rowText(screen, row, from, to);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

bool screenShows(const Screen& screen, const std::string& text) {
  for (int r = 0; r < kScreenRows; ++r) {
    if (rowText(screen, r).find(text) != std::string::npos) return true;
  }
  return false;
}
