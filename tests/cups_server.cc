// The private scheduler's tree, under /tmp/tilo-cups-XXXXXX (readable by the lp account, which
// runs the filters and backends when the tests run as root):
//   etc/    ServerRoot: cupsd.conf, cups-files.conf, and what cupsd keeps there (ppd/, ssl/)
//   bin/    ServerBin: links to Debian's /usr/lib/cups, with filter/ a directory of links to its
//           filters plus the test's own
//   spool/ cache/ state/   made by cupsd with the owners and modes it wants
//   log/    error_log, access_log, page_log; cupsd.out is its standard error
//   queues/ the PPDs as given to lpadmin
#include "tests/cups_server.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/print_listener.h"

#if TILO_HAVE_CUPS
#include <cups/cups.h>
#endif

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kCupsd = "/usr/sbin/cupsd";
constexpr const char* kServerBin = "/usr/lib/cups";
constexpr const char* kDataDir = "/usr/share/cups";
constexpr const char* kSocketBackend = "/usr/lib/cups/backend/socket";

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool spill(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
  return static_cast<bool>(out.flush());
}

// The client programs live in /usr/bin and /usr/sbin, which a plain user's PATH may lack.
std::string findProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string dirs = std::string(path ? path : "") + ":/usr/sbin:/usr/bin:/sbin:/bin";
  std::istringstream in(dirs);
  for (std::string dir; std::getline(in, dir, ':');) {
    if (dir.empty()) continue;
    const std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// fork and exec, with the child tied to this process: should the test die, its servers and
// commands get `deathSignal` instead of living on.
pid_t spawn(const std::string& path, const std::vector<std::string>& argv,
            const std::vector<std::string>& env, int outFd, int deathSignal) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> merged;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const std::string& n : env) replaced = replaced || n.compare(0, name.size(), name) == 0;
    if (!replaced) merged.push_back(entry);
  }
  merged.insert(merged.end(), env.begin(), env.end());
  std::vector<char*> envp;
  for (const std::string& e : merged) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // Only async-signal-safe calls from here on: the test may have threads.
  prctl(PR_SET_PDEATHSIG, deathSignal);
  if (getppid() != parent) _exit(127);
  const int in = open("/dev/null", O_RDONLY);
  if (in >= 0) dup2(in, 0);
  dup2(outFd, 1);
  dup2(outFd, 2);
  execve(path.c_str(), args.data(), envp.data());
  _exit(127);
}

// Waits for the process until the deadline; its exit status, or -1 (still running or killed).
int reap(pid_t pid, Clock::time_point deadline, bool* running) {
  int status = 0;
  for (;;) {
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      *running = false;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (r < 0 && errno != EINTR) {
      *running = false;
      return -1;
    }
    if (Clock::now() >= deadline) {
      *running = true;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void killAndReap(pid_t pid, int signal, std::chrono::milliseconds grace) {
  kill(pid, signal);
  bool running;
  reap(pid, Clock::now() + grace, &running);
  if (running) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

std::string lastLines(const std::string& text, std::size_t count) {
  std::size_t at = text.size();
  for (std::size_t n = 0; n <= count && at > 0; ++n) {
    at = text.rfind('\n', at - 1);
    if (at == std::string::npos) return text;
  }
  return text.substr(at + 1);
}

}  // namespace

CommandResult runCommand(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                         const std::vector<std::string>& env) {
  CommandResult result;
  const std::string path = argv.empty() ? "" : findProgram(argv[0]);
  if (path.empty()) {
    result.output = (argv.empty() ? std::string("(nothing)") : argv[0]) + ": not found";
    return result;
  }
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    result.output = std::string("pipe: ") + std::strerror(errno);
    return result;
  }
  const Clock::time_point deadline = Clock::now() + timeout;
  const pid_t pid = spawn(path, argv, env, out[1], SIGKILL);
  close(out[1]);
  if (pid < 0) {
    close(out[0]);
    result.output = std::string("fork: ") + std::strerror(errno);
    return result;
  }
  char buffer[4096];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      result.timedOut = true;
      break;
    }
    pollfd p = {out[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n > 0) {
      result.output.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(out[0]);
  bool running = false;
  if (!result.timedOut) result.status = reap(pid, deadline, &running);
  if (result.timedOut || running) {
    result.timedOut = true;
    result.status = -1;
    killAndReap(pid, SIGKILL, std::chrono::milliseconds(0));
  }
  return result;
}

int jobIdFromLp(const std::string& output) {
  const std::string lead = "request id is ";
  const std::size_t at = output.find(lead);
  if (at == std::string::npos) return 0;
  const std::size_t end = output.find_first_of(" \n", at + lead.size());
  const std::string id = output.substr(at + lead.size(), end - at - lead.size());
  const std::size_t dash = id.rfind('-');
  if (dash == std::string::npos) return 0;
  return std::atoi(id.c_str() + dash + 1);
}

std::string CupsServer::unavailable() {
#if !TILO_HAVE_CUPS
  return "built without the CUPS client library (Debian package libcups2-dev)";
#endif
  if (access(kCupsd, X_OK) != 0) {
    return std::string("no ") + kCupsd + " (Debian package cups-daemon)";
  }
  if (access(kSocketBackend, X_OK) != 0) {
    return std::string("no socket backend ") + kSocketBackend + " (Debian package cups)";
  }
  for (const char* program : {"lp", "lpadmin", "lpstat"}) {
    if (findProgram(program).empty()) {
      return std::string("no ") + program + " (Debian package cups-client)";
    }
  }
  if (geteuid() == 0 && getpwnam("lp") == nullptr) {
    return "no lp account for cupsd to run filters as";
  }
  return "";
}

CupsServer::CupsServer() {
  error_ = unavailable();
  if (!error_.empty()) return;
  char name[] = "/tmp/tilo-cups-XXXXXX";
  if (mkdtemp(name) == nullptr) {
    error_ = std::string("mkdtemp: ") + std::strerror(errno);
    return;
  }
  root_ = name;
  std::string why;
  if (!start(&why)) error_ = why;
}

CupsServer::~CupsServer() {
  stop();
#if TILO_HAVE_CUPS
  if (selected_) cupsSetServer(nullptr);
#endif
  if (!root_.empty()) {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
}

std::string CupsServer::address() const {
  return "127.0.0.1:" + std::to_string(port_);
}

std::string CupsServer::clientEnv() const {
  return "CUPS_SERVER=" + address();
}

bool CupsServer::start(std::string* why) {
  std::error_code ec;
  chmod(root_.c_str(), 0755);
  for (const char* dir : {"etc", "log", "bin", "bin/filter", "queues"}) {
    fs::create_directory(root_ + "/" + dir, ec);
  }
  for (const auto& entry : fs::directory_iterator(kServerBin, ec)) {
    const std::string leaf = entry.path().filename();
    if (leaf != "filter") fs::create_symlink(entry.path(), root_ + "/bin/" + leaf, ec);
  }
  for (const auto& entry : fs::directory_iterator(std::string(kServerBin) + "/filter", ec)) {
    fs::create_symlink(entry.path(), root_ + "/bin/filter/" + entry.path().filename().string(), ec);
  }

  std::string account;
  if (geteuid() == 0) {
    // cupsd will not run filters as root.
    account = "User lp\nGroup lp\nSystemGroup root\n";
  } else {
    const group* g = getgrgid(getegid());
    account = std::string("SystemGroup ") + (g ? g->gr_name : "nogroup") + "\n";
  }
  const std::string& r = root_;
  const std::string files =
      account + "ServerRoot " + r + "/etc\nServerBin " + r + "/bin\nDataDir " + kDataDir +
      "\nRequestRoot " + r + "/spool\nCacheDir " + r + "/cache\nStateDir " + r +
      "/state\nAccessLog " + r + "/log/access_log\nErrorLog " + r + "/log/error_log\nPageLog " + r +
      "/log/page_log\nPrintcap " + r + "/printcap\n";
  if (!spill(r + "/etc/cups-files.conf", files)) {
    *why = "cannot write " + r + "/etc/cups-files.conf";
    return false;
  }

  // A port from the kernel is free when we look, but another test may bind it before cupsd
  // does; cupsd then goes on without listening, so its log is what tells, and a new port helps.
  for (int attempt = 0; attempt < 5; ++attempt) {
    ReservedPort reserved;
    if (!reserved.ok()) {
      *why = reserved.error();
      return false;
    }
    port_ = reserved.port();
    const std::string conf =
        "LogLevel debug\n"
        "MaxLogSize 0\n"
        "Listen 127.0.0.1:" +
        std::to_string(port_) +
        "\n"
        "Browsing No\n"
        "BrowseLocalProtocols none\n"
        "DefaultShared No\n"
        "WebInterface No\n"
        "DefaultAuthType None\n"
        "ErrorPolicy abort-job\n"
        "<Location />\n  Order allow,deny\n  Allow from 127.0.0.1\n</Location>\n"
        "<Policy default>\n"
        "  JobPrivateAccess default\n  JobPrivateValues default\n"
        "  SubscriptionPrivateAccess default\n  SubscriptionPrivateValues default\n"
        "  <Limit All>\n    Order allow,deny\n    Allow from 127.0.0.1\n  </Limit>\n"
        "</Policy>\n";
    spill(r + "/etc/cupsd.conf", conf);
    fs::remove(r + "/log/error_log", ec);
    const int out =
        open((r + "/log/cupsd.out").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    reserved.release();
    pid_ =
        spawn(kCupsd, {kCupsd, "-f", "-c", r + "/etc/cupsd.conf", "-s", r + "/etc/cups-files.conf"},
              {}, out, SIGTERM);
    if (out >= 0) close(out);
    if (pid_ < 0) {
      *why = std::string("fork: ") + std::strerror(errno);
      return false;
    }

    const std::string listening = "Listening to 127.0.0.1:" + std::to_string(port_) + " on fd";
    const std::string taken = "Unable to open listen socket for address 127.0.0.1:";
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    bool portTaken = false;
    while (Clock::now() < deadline) {
      bool running;
      const int status = reap(pid_, Clock::now(), &running);
      if (!running) {
        pid_ = -1;
        *why = "cupsd exited with status " + std::to_string(status) + "\n" + errorLog();
        return false;
      }
      const std::string log = slurp(r + "/log/error_log");
      if (log.find(taken) != std::string::npos) {
        portTaken = true;
        break;
      }
      if (log.find(listening) != std::string::npos) {
#if TILO_HAVE_CUPS
        // It answers IPP: then it is this cupsd on the port, and it takes requests.
        if (http_t* http = httpConnect2("127.0.0.1", port_, nullptr, AF_INET,
                                        HTTP_ENCRYPTION_IF_REQUESTED, 1, 1000, nullptr)) {
          httpSetTimeout(http, 2.0, nullptr, nullptr);
          ipp_t* answer = cupsDoRequest(http, ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
          httpClose(http);
          if (answer) {
            ippDelete(answer);
            return true;
          }
        }
#endif
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    stop();
    if (!portTaken) {
      *why = "cupsd did not answer on " + address() + " within 10 s\n" + errorLog();
      return false;
    }
  }
  *why = "cupsd found no free port in 5 tries\n" + errorLog();
  return false;
}

void CupsServer::stop() {
  if (pid_ > 0) killAndReap(pid_, SIGTERM, std::chrono::seconds(5));
  pid_ = -1;
}

void CupsServer::selectForThisThread() {
#if TILO_HAVE_CUPS
  cupsSetServer(address().c_str());
  selected_ = true;
#endif
}

bool CupsServer::addFilter(const std::string& name, const std::string& program) {
  const std::string path = root_ + "/bin/filter/" + name;
  std::error_code ec;
  fs::remove(path, ec);  // a link to one of Debian's filters is replaced, not written through
  // The scheduler runs only programs that no one but their owner can change.
  return spill(path, program) && chmod(path.c_str(), 0755) == 0;
}

bool CupsServer::addFilterLink(const std::string& name, const std::string& path) {
  const std::string link = root_ + "/bin/filter/" + name;
  std::error_code ec;
  fs::remove(link, ec);
  fs::create_symlink(path, link, ec);
  return !ec;
}

CommandResult CupsServer::addQueue(const std::string& name, const std::string& deviceUri,
                                   const std::string& ppdPath) {
  std::vector<std::string> args = {"-p", name, "-E", "-v", deviceUri};
  if (!ppdPath.empty()) {
    std::string ppd = slurp(ppdPath);
    if (ppd.empty()) {
      CommandResult failed;
      failed.output = "cannot read " + ppdPath;
      return failed;
    }
    if (ppd.find("*cupsSNMPSupplies:") == std::string::npos) {
      const std::size_t line = ppd.find('\n');
      ppd.insert(line == std::string::npos ? ppd.size() : line + 1, "*cupsSNMPSupplies: False\n");
    }
    const std::string copy = root_ + "/queues/" + name + ".ppd";
    spill(copy, ppd);
    args.insert(args.end(), {"-P", copy});
  }
  return client("lpadmin", args);
}

CommandResult CupsServer::client(const std::string& program,
                                 const std::vector<std::string>& args) const {
  std::vector<std::string> argv = {program, "-h", address()};
  argv.insert(argv.end(), args.begin(), args.end());
  return runCommand(argv, std::chrono::seconds(10), {"LC_ALL=C", "LANG=C"});
}

int CupsServer::submit(const std::string& queue, const std::string& file,
                       const std::vector<std::string>& options, std::string* output) const {
  std::vector<std::string> args = {"-d", queue};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(file);
  const CommandResult r = client("lp", args);
  if (output) *output = r.output;
  return r.ok() ? jobIdFromLp(r.output) : 0;
}

JobEnd CupsServer::waitForJob(int jobId, std::chrono::milliseconds timeout) const {
  JobEnd end;
#if TILO_HAVE_CUPS
  const Clock::time_point deadline = Clock::now() + timeout;
  http_t* http = httpConnect2("127.0.0.1", port_, nullptr, AF_INET, HTTP_ENCRYPTION_IF_REQUESTED, 1,
                              2000, nullptr);
  if (!http) {
    end.message = std::string("cannot connect to ") + address() + ": " + cupsLastErrorString();
    return end;
  }
  httpSetTimeout(http, 2.0, nullptr, nullptr);
  const std::string uri =
      "ipp://localhost:" + std::to_string(port_) + "/jobs/" + std::to_string(jobId);
  static const char* const wanted[] = {"job-state", "job-state-reasons",
                                       "job-printer-state-message"};
  while (Clock::now() < deadline) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr,
                  wanted);
    ipp_t* answer = cupsDoRequest(http, request, "/jobs/");
    if (answer) {
      if (ipp_attribute_t* a = ippFindAttribute(answer, "job-state", IPP_TAG_ENUM)) {
        end.state = ippGetInteger(a, 0);
      }
      end.reasons.clear();
      if (ipp_attribute_t* a = ippFindAttribute(answer, "job-state-reasons", IPP_TAG_KEYWORD)) {
        for (int i = 0; i < ippGetCount(a); ++i) {
          if (i) end.reasons += ',';
          end.reasons += ippGetString(a, i, nullptr);
        }
      }
      if (ipp_attribute_t* a =
              ippFindAttribute(answer, "job-printer-state-message", IPP_TAG_TEXT)) {
        end.message = ippGetString(a, 0, nullptr);
      }
      ippDelete(answer);
      if (end.state >= IPP_JSTATE_CANCELED) break;
    } else {
      end.message = cupsLastErrorString();
    }
    end.state = 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  httpClose(http);
#else
  (void)jobId;
  (void)timeout;
  end.message = "built without the CUPS client library";
#endif
  return end;
}

std::string CupsServer::errorLog() const {
  return lastLines(slurp(root_ + "/log/error_log"), 400) + "\n--- cupsd standard error ---\n" +
         slurp(root_ + "/log/cupsd.out");
}

std::vector<std::string> CupsServer::jobLog(int jobId) const {
  const std::string tag = "[Job " + std::to_string(jobId) + "] ";
  std::vector<std::string> lines;
  std::istringstream in(slurp(root_ + "/log/error_log"));
  for (std::string line; std::getline(in, line);) {
    if (line.find(tag) != std::string::npos) lines.push_back(line);
  }
  return lines;
}
