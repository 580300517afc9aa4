// A private CUPS scheduler for one test: Debian's cupsd in a temporary tree of its own, on a free
// port of 127.0.0.1, with Debian's backends and filters and any filter the test adds. Queues,
// jobs and waits go through the CUPS client programs and library against that server only; every
// wait is bounded, and the server is stopped and its tree removed when the object goes. Make it on
// the thread that keeps it: cupsd is stopped when that thread ends.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

// A program run to its end, or killed at the timeout.
struct CommandResult {
  int status = -1;  // exit status; -1 when it could not start, was killed or timed out
  bool timedOut = false;
  std::string output;  // standard output and standard error together
  bool ok() const { return status == 0; }
};

// Runs argv (argv[0] a path or a name looked up in PATH) with the environment plus env (NAME=value
// entries, which win), standard input from /dev/null.
CommandResult runCommand(const std::vector<std::string>& argv,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10),
                         const std::vector<std::string>& env = {});

// How a job ended, from the server's own record of it.
struct JobEnd {
  int state = 0;        // IPP job-state: 7 canceled, 8 aborted, 9 completed; 0 when not ended
  std::string reasons;  // job-state-reasons, comma-separated
  std::string message;  // job-printer-state-message, or why the state could not be read
  bool completed() const { return state == 9; }
};

class CupsServer {
 public:
  // Why no private server can run here, "" when one can: what is missing and which Debian
  // package brings it.
  static std::string unavailable();

  CupsServer();  // starts the server and waits until it answers; see ok()
  ~CupsServer();
  CupsServer(const CupsServer&) = delete;
  CupsServer& operator=(const CupsServer&) = delete;

  bool ok() const { return pid_ > 0; }
  const std::string& error() const { return error_; }  // why it did not start, with its log
  int port() const { return port_; }
  std::string address() const;    // "127.0.0.1:PORT", as lp -h and CUPS_SERVER take it
  std::string clientEnv() const;  // "CUPS_SERVER=127.0.0.1:PORT", for a program the test runs
  const std::string& root() const { return root_; }

  // Makes the CUPS client library of the calling thread talk to this server (libcups keeps its
  // server per thread); undone when the server goes.
  void selectForThisThread();

  // Puts a filter program (its whole text or binary image) into the server's filter directory,
  // where a PPD's *cupsFilter2 line finds it by name. Add it before the queue whose PPD names it.
  bool addFilter(const std::string& name, const std::string& program);
  // The same as a link to an installed filter, which then runs from where it is installed.
  bool addFilterLink(const std::string& name, const std::string& path);

  // Adds an enabled queue that accepts jobs. With no PPD the queue is raw: the job goes to the
  // device untouched. A PPD is given to the server as a copy with "*cupsSNMPSupplies: False"
  // unless it says otherwise: there is no SNMP agent on the loopback interface, and the socket
  // backend would wait four seconds for one before every job.
  CommandResult addQueue(const std::string& name, const std::string& deviceUri,
                         const std::string& ppdPath = "");

  // A CUPS client program (lp, lpadmin, lpstat, cancel) against this server: "-h ADDRESS" comes
  // first, then args; messages in English.
  CommandResult client(const std::string& program, const std::vector<std::string>& args) const;

  // lp -d queue [options] file; the job id, 0 when lp refused (its messages in *output).
  int submit(const std::string& queue, const std::string& file,
             const std::vector<std::string>& options = {}, std::string* output = nullptr) const;

  // Waits until the job has ended (completed, aborted or canceled) or the timeout has passed.
  JobEnd waitForJob(int jobId, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

  // The lines of the scheduler's error_log about one job ("[Job ID] " in them), in order: what
  // the server did with it and, at LogLevel debug, each status line of its filters and backend.
  std::vector<std::string> jobLog(int jobId) const;

  // The last 400 lines of the scheduler's error_log (LogLevel debug: every filter's and backend's
  // lines) and what cupsd wrote to its standard error, for the message of a failed expectation.
  std::string errorLog() const;

 private:
  bool start(std::string* why);
  void stop();

  std::string root_;
  int port_ = 0;
  pid_t pid_ = -1;
  bool selected_ = false;
  std::string error_;
};

// The job id in lp's "request id is QUEUE-ID (1 file(s))", 0 when there is none.
int jobIdFromLp(const std::string& output);

// In a test: skips it, saying why, where no private server can be had here.
#define SKIP_WITHOUT_CUPSD()                                             \
  do {                                                                   \
    const std::string why = CupsServer::unavailable();                   \
    if (!why.empty()) GTEST_SKIP() << "no private CUPS server: " << why; \
  } while (0)
