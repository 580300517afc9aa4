// Stand-ins for a network printer on the loopback interface: a listener that a test starts in
// its own process (one thread, every wait bounded), and a port where nobody listens. Ports are
// TCP ports of 127.0.0.1 or ::1; no other address is ever bound or dialled.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

enum class Loopback { V4, V6 };

// "127.0.0.1" or "::1".
const char* loopbackAddress(Loopback family);

// A port of the loopback address held bound but not listening, so that nothing else can listen
// there while the object lives: a connection to it is refused at once. release() gives the port
// up, for a server that is about to bind it itself.
class ReservedPort {
 public:
  explicit ReservedPort(Loopback family = Loopback::V4);
  ~ReservedPort();
  ReservedPort(const ReservedPort&) = delete;
  ReservedPort& operator=(const ReservedPort&) = delete;

  bool ok() const { return port_ > 0; }
  const std::string& error() const { return error_; }  // why no port could be had
  int port() const { return port_; }
  void release();

 private:
  int fd_ = -1;
  int port_ = 0;
  std::string error_;
};

class PrintListener {
 public:
  enum class Mode {
    // Reads each connection until the peer shuts down its writing side, then closes it.
    TakeJob,
    // Reads `limit` bytes of a connection, then resets it (unread bytes are dropped, and the
    // peer's next write or read fails), as a printer that gives up in the middle of a job.
    CloseAfter,
    // Accepts and holds each connection without reading a byte; with a small receive buffer the
    // peer's writes soon block, as against a printer that has stalled.
    NeverRead,
    // Never accepts: its one-place queue is filled at once, so that a connect to the port waits
    // until the caller's own timeout, as to a printer that does not answer.
    NeverAccept,
  };

  // How a connection ended.
  enum class End { Open, PeerShutdown, LimitReached, IdleTimeout, Stopped, Failed };

  struct Connection {
    std::string bytes;
    End end = End::Open;
  };

  // Starts listening on a free port of the address at once; the thread serves connections until
  // the object goes or `lifetime` has passed. A connection of TakeJob that sends nothing for
  // `idle` is closed as IdleTimeout.
  explicit PrintListener(Mode mode = Mode::TakeJob, std::size_t limit = 0,
                         Loopback family = Loopback::V4,
                         std::chrono::milliseconds idle = std::chrono::seconds(10),
                         std::chrono::milliseconds lifetime = std::chrono::seconds(60));
  ~PrintListener();  // stops the thread and joins it; open connections are closed
  PrintListener(const PrintListener&) = delete;
  PrintListener& operator=(const PrintListener&) = delete;

  bool ok() const { return port_ > 0; }
  const std::string& error() const { return error_; }  // why it could not listen
  int port() const { return port_; }
  // The device URI of the listener: socket://127.0.0.1:PORT or socket://[::1]:PORT.
  std::string uri() const;

  // Waits until `count` connections have been accepted, or have ended; false on timeout.
  bool waitForAccepted(std::size_t count = 1,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  bool waitForEnded(std::size_t count = 1,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

  // The connections so far, in the order they were accepted (the open ones as read so far).
  std::vector<Connection> connections() const;
  // The bytes of the first connection that ended, "" when none has.
  std::string firstJob() const;

 private:
  void serve();
  bool waitFor(std::size_t count, bool ended, std::chrono::milliseconds timeout) const;

  Mode mode_;
  std::size_t limit_;
  std::chrono::milliseconds idle_;
  std::chrono::steady_clock::time_point deadline_;
  Loopback family_;
  int listenFd_ = -1;
  int fillerFd_ = -1;          // the connection that keeps a NeverAccept queue full
  int wakeFds_[2] = {-1, -1};  // written by the destructor to stop the thread
  int port_ = 0;
  std::string error_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<Connection> connections_;
  std::size_t ended_ = 0;
  std::thread thread_;
};

const char* endName(PrintListener::End end);
