// The Printer Application for one test: tilo-printer-app started as a server on a free port of
// 127.0.0.1, with its state, spool, log and control socket in a temporary tree of its own, and
// CUPS's ipptool against it. Every wait is bounded; the server is stopped and its tree removed
// when the object goes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/cups_server.h"

class PrinterAppServer {
 public:
  // Why the tests cannot run here ("" when they can): ipptool missing, with its package.
  static std::string unavailable();

  PrinterAppServer();  // starts it and waits until it answers; see ok()
  ~PrinterAppServer();
  PrinterAppServer(const PrinterAppServer&) = delete;
  PrinterAppServer& operator=(const PrinterAppServer&) = delete;

  bool ok() const { return pid_ > 0; }
  const std::string& error() const { return error_; }
  int port() const { return port_; }
  const std::string& root() const { return root_; }
  std::string file(const std::string& name) const { return root_ + "/" + name; }

  // Stops the server (SIGTERM, as a service manager stops it) and starts it again on the same
  // port with the same state file.
  bool restart();
  void stop();

  // A sub-command of the program against this server: tilo-printer-app SUB-COMMAND ARGS.
  CommandResult command(const std::string& subcommand, const std::vector<std::string>& args,
                        std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
  // Adds a printer of the driver on the device.
  CommandResult addPrinter(const std::string& name, const std::string& deviceUri) const;

  std::string printerUri(const std::string& name) const;  // ipp://127.0.0.1:PORT/ipp/print/NAME
  std::string webUrl(const std::string& path) const;      // http://127.0.0.1:PORT/PATH

  // ipptool -t against the URI with the test text written to a file; -f file when given; -d
  // NAME=VALUE for each define.
  CommandResult ipptool(const std::string& uri, const std::string& test,
                        const std::string& documentPath = "",
                        const std::vector<std::string>& defines = {},
                        std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;

  // The end of a job as Get-Job-Attributes gives it: its state (9 completed, 8 aborted, 7
  // canceled; 0 when not ended in time) and its message.
  JobEnd waitForJob(const std::string& printer, int jobId,
                    std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

  std::string log() const;  // the server's log and standard error, for a failed expectation

 private:
  bool start();

  std::string root_;
  int port_ = 0;
  pid_t pid_ = -1;
  std::string error_;
};

// The job-id that ipptool's DISPLAY job-id shows in its output, 0 when none.
int jobIdFromIpptool(const std::string& output);

// In a test: skips it, saying why, where the Printer Application cannot be run here.
#define SKIP_WITHOUT_PRINTER_APP()                                             \
  do {                                                                         \
    const std::string why = PrinterAppServer::unavailable();                   \
    if (!why.empty()) GTEST_SKIP() << "no Printer Application tests: " << why; \
  } while (0)
