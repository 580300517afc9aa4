// The server runs in a process group of its own with SNAP_COMMON and TMPDIR set to its tree:
// PAPPL's sub-commands find the server's control socket there (as root and as any other user),
// so that servers of tests running side by side never meet.
#include "tests/printer_app_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "tests/print_listener.h"
#include "tests/test_support.h"

extern char** environ;

namespace {

using SteadyClock = std::chrono::steady_clock;

bool answers(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

// Under LeakSanitizer, what PAPPL's main loop and libcups keep until the process ends (the
// options of a sub-command, the server's own tables) is theirs, not the program's.
std::vector<std::string> serverEnv(const std::string& root) {
  return {"SNAP_COMMON=" + root,
          "TMPDIR=" + root,
          "HOME=" + root,
          "LANG=C",
          "LC_ALL=C",
          "LSAN_OPTIONS=suppressions=" + root + "/lsan.supp:print_suppressions=0"};
}

}  // namespace

std::string PrinterAppServer::unavailable() {
  if (access("/usr/bin/ipptool", X_OK) != 0) {
    return "ipptool is not installed (Debian package cups-ipp-utils)";
  }
  return "";
}

PrinterAppServer::PrinterAppServer() {
  char pattern[] = "/tmp/tilo-printer-app-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (!made) {
    error_ = std::string("mkdtemp: ") + std::strerror(errno);
    return;
  }
  root_ = made;
  std::ofstream(file("lsan.supp")) << "leak:libpappl.so\nleak:libcups.so\nleak:libavahi\n";
  ReservedPort reserved;
  if (!reserved.ok()) {
    error_ = reserved.error();
    return;
  }
  port_ = reserved.port();
  reserved.release();
  start();
}

PrinterAppServer::~PrinterAppServer() {
  stop();
  if (!root_.empty()) runCommand({"rm", "-rf", root_});
}

bool PrinterAppServer::start() {
  std::vector<std::string> args = {TILO_PRINTER_APP_BINARY,
                                   "server",
                                   "-o",
                                   "server-port=" + std::to_string(port_),
                                   "-o",
                                   "listen-hostname=127.0.0.1",
                                   "-o",
                                   "spool-directory=" + file("spool"),
                                   "-o",
                                   "state-file=" + file("state"),
                                   "-o",
                                   "log-file=" + file("log"),
                                   "-o",
                                   "log-level=debug"};
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  for (const std::string& e : serverEnv(root_)) env.push_back(e);
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  const std::string out = file("server.out");
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attrs;
  posix_spawnattr_init(&attrs);
  posix_spawnattr_setflags(&attrs, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attrs, 0);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, &attrs, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attrs);
  if (rc != 0) {
    error_ = std::string("posix_spawn: ") + std::strerror(rc);
    return false;
  }
  pid_ = pid;
  const auto deadline = SteadyClock::now() + std::chrono::seconds(15);
  while (SteadyClock::now() < deadline) {
    if (answers(port_)) return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      error_ = "the server ended at its start:\n" + log();
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  error_ = "the server does not answer on port " + std::to_string(port_) + ":\n" + log();
  stop();
  return false;
}

void PrinterAppServer::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  const auto deadline = SteadyClock::now() + std::chrono::seconds(15);
  int status = 0;
  while (SteadyClock::now() < deadline) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(-pid_, SIGKILL);
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

bool PrinterAppServer::restart() {
  stop();
  // The port stays ours until the new server binds it again (SO_REUSEADDR: no wait for old
  // connections).
  return start();
}

CommandResult PrinterAppServer::command(const std::string& subcommand,
                                        const std::vector<std::string>& args,
                                        std::chrono::milliseconds timeout) const {
  std::vector<std::string> argv = {TILO_PRINTER_APP_BINARY, subcommand};
  argv.insert(argv.end(), args.begin(), args.end());
  return runCommand(argv, timeout, serverEnv(root_));
}

CommandResult PrinterAppServer::addPrinter(const std::string& name,
                                           const std::string& deviceUri) const {
  return command("add", {"-d", name, "-m", "tilo_pcl", "-v", deviceUri});
}

std::string PrinterAppServer::printerUri(const std::string& name) const {
  return "ipp://127.0.0.1:" + std::to_string(port_) + "/ipp/print/" + name;
}

std::string PrinterAppServer::webUrl(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

CommandResult PrinterAppServer::ipptool(const std::string& uri, const std::string& test,
                                        const std::string& documentPath,
                                        const std::vector<std::string>& defines,
                                        std::chrono::milliseconds timeout) const {
  static std::atomic<int> serial{0};
  const std::string testFile = file("t" + std::to_string(++serial) + ".test");
  std::ofstream(testFile) << test;
  std::vector<std::string> argv = {"ipptool", "-t", "-T", "20"};
  if (!documentPath.empty()) {
    argv.push_back("-f");
    argv.push_back(documentPath);
  }
  for (const std::string& d : defines) {
    argv.push_back("-d");
    argv.push_back(d);
  }
  argv.push_back(uri);
  argv.push_back(testFile);
  return runCommand(argv, timeout, {"LANG=C", "LC_ALL=C"});
}

JobEnd PrinterAppServer::waitForJob(const std::string& printer, int jobId,
                                    std::chrono::milliseconds timeout) const {
  const std::string test =
      "{\n OPERATION Get-Job-Attributes\n GROUP operation-attributes-tag\n"
      " ATTR charset attributes-charset utf-8\n ATTR naturalLanguage attributes-natural-language "
      "en\n"
      " ATTR uri printer-uri $uri\n ATTR integer job-id " +
      std::to_string(jobId) +
      "\n STATUS successful-ok\n DISPLAY job-state\n DISPLAY job-state-message\n"
      " DISPLAY job-state-reasons\n}\n";
  JobEnd end;
  const auto deadline = SteadyClock::now() + timeout;
  while (SteadyClock::now() < deadline) {
    const CommandResult r = ipptool(printerUri(printer), test);
    std::smatch m;
    static const std::regex state("job-state \\(enum\\) = ([a-z-]+)");
    if (std::regex_search(r.output, m, state)) {
      const std::string s = m[1];
      end.state = s == "completed" ? 9 : s == "aborted" ? 8 : s == "canceled" ? 7 : 0;
    }
    static const std::regex message("job-state-message \\([^)]*\\) = ([^\\n]*)");
    if (std::regex_search(r.output, m, message)) end.message = m[1];
    static const std::regex reasons("job-state-reasons \\([^)]*\\) = ([^\\n]*)");
    if (std::regex_search(r.output, m, reasons)) end.reasons = m[1];
    if (end.state != 0) return end;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  end.state = 0;
  if (end.message.empty()) end.message = "the job did not end in time";
  return end;
}

std::string PrinterAppServer::log() const {
  std::string text = readFile(file("server.out"));
  std::string l = readFile(file("log"));
  if (l.size() > 20000) l = l.substr(l.size() - 20000);
  return text + l;
}

int jobIdFromIpptool(const std::string& output) {
  static const std::regex id("job-id \\(integer\\) = ([0-9]+)");
  std::smatch m;
  return std::regex_search(output, m, id) ? std::stoi(m[1]) : 0;
}
