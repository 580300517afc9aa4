// The listener's thread polls its listening socket, its open connections and a wake pipe, never
// longer than the nearest deadline; every descriptor is close-on-exec so that the servers and
// programs a test starts never inherit a port.
#include "tests/print_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

// Plays a network printer on a loopback port, so that tests can see what a client sent and how
// each connection ended. The constructor binds, listens and starts one thread, which alone
// accepts, reads and closes connections until the deadline or a byte on the wake pipe. Results go
// into connections_ and ended_ under the mutex, and each change is announced to tests blocked in
// the wait methods. The mode decides whether the thread takes whole jobs, closes after a limit,
// leaves data unread or accepts nobody.
std::string failure(const char* what, Loopback family) {
  return std::string(what) + " on " + loopbackAddress(family) + ": " + std::strerror(errno);
}

// A TCP socket bound to a free port of the loopback address; -1 with *error set when none.
int boundSocket(Loopback family, int* port, std::string* error) {
  const int domain = family == Loopback::V4 ? AF_INET : AF_INET6;
  const int fd = socket(domain, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *error = failure("socket", family);
    return -1;
  }
  // The zeroed address leaves the port at 0, which asks the kernel for a free one; getsockname
  // then tells which it chose.
  sockaddr_storage address{};
  socklen_t length;
  if (family == Loopback::V4) {
    auto* in = reinterpret_cast<sockaddr_in*>(&address);
    in->sin_family = AF_INET;
    in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    length = sizeof *in;
  } else {
    const int only = 1;
    setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only);
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&address);
    in6->sin6_family = AF_INET6;
    in6->sin6_addr = in6addr_loopback;
    length = sizeof *in6;
  }
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    *error = failure("bind", family);
    // The message is built before this close, which could change errno.
    close(fd);
    return -1;
  }
  *port = ntohs(family == Loopback::V4 ? reinterpret_cast<sockaddr_in*>(&address)->sin_port
                                       : reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
  return fd;
}

// Closes with a reset instead of an orderly end, so that the peer learns at once that its data
// was not taken.
void resetClose(int fd) {
  // Lingering switched on with a time of 0 makes close send a reset and discard unsent data.
  const linger abort = {1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  close(fd);
}

}  // namespace

const char* loopbackAddress(Loopback family) {
  return family == Loopback::V4 ? "127.0.0.1" : "::1";
}

const char* endName(PrintListener::End end) {
  // The enumerator's value is the index, so this order must follow the declaration of End.
  static const char* const names[] = {"open",         "peer shutdown", "limit reached",
                                      "idle timeout", "stopped",       "failed"};
  return names[static_cast<int>(end)];
}

ReservedPort::ReservedPort(Loopback family) {
  // The socket is bound but never listens: the port stays taken while connections to it are
  // refused.
  fd_ = boundSocket(family, &port_, &error_);
}

ReservedPort::~ReservedPort() {
  release();
}

void ReservedPort::release() {
  if (fd_ >= 0) close(fd_);
  // Lets release be called early and again by the destructor without closing a descriptor number
  // reused since.
  fd_ = -1;
}

PrintListener::PrintListener(Mode mode, std::size_t limit, Loopback family,
                             std::chrono::milliseconds idle, std::chrono::milliseconds lifetime)
    : mode_(mode), limit_(limit), idle_(idle), deadline_(Clock::now() + lifetime), family_(family) {
  int port = 0;
  listenFd_ = boundSocket(family, &port, &error_);
  if (listenFd_ < 0) return;
  if (mode == Mode::NeverRead) {
    // Inherited by the accepted sockets: the kernel rounds it up to its smallest buffer.
    const int small = 1;
    setsockopt(listenFd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  }
  if (listen(listenFd_, mode == Mode::NeverAccept ? 0 : 8) != 0 ||
      pipe2(wakeFds_, O_CLOEXEC) != 0) {
    error_ = failure("listen", family);
    return;
  }
  if (mode == Mode::NeverAccept) {
    // A queue of length 0 still holds one connection; once it is taken, the kernel drops every
    // further connection request unanswered.
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    fillerFd_ = socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fillerFd_ < 0 || connect(fillerFd_, reinterpret_cast<sockaddr*>(&address), length) != 0) {
      error_ = failure("connect", family);
      return;
    }
  }
  // Reached only when every step succeeded. After an early return error_ holds the reason and no
  // thread runs.
  port_ = port;
  thread_ = std::thread([this] { serve(); });
}

PrintListener::~PrintListener() {
  if (thread_.joinable()) {
    const char stop = 1;
    // Retried when a signal interrupts it, since a lost byte would leave the join waiting until
    // the lifetime runs out. Descriptors are closed only after the join, as the thread polls them
    // until then.
    while (write(wakeFds_[1], &stop, 1) < 0 && errno == EINTR) {
    }
    thread_.join();
  }
  for (int fd : {listenFd_, fillerFd_, wakeFds_[0], wakeFds_[1]}) {
    if (fd >= 0) close(fd);
  }
}

std::string PrintListener::uri() const {
  // An IPv6 address needs brackets in a URI to keep its colons apart from the one before the port.
  const std::string host = family_ == Loopback::V4 ? "127.0.0.1" : "[::1]";
  return "socket://" + host + ":" + std::to_string(port_);
}

void PrintListener::serve() {
  struct Live {
    int fd;
    // Position in connections_, which only grows, so it stays valid while entries of live move up
    // after an erase.
    std::size_t index;
    Clock::time_point lastData;
  };
  std::vector<Live> live;
  std::vector<pollfd> polled;
  char buffer[16384];

  // The socket is closed before the end is published, so a test that sees the connection as ended
  // knows its descriptor is gone. Erasing shifts later entries down, which is why loops calling
  // this run from the back.
  auto finish = [&](std::size_t k, End end) {
    if (end == End::LimitReached || end == End::Stopped) {
      resetClose(live[k].fd);
    } else {
      close(live[k].fd);
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      connections_[live[k].index].end = end;
      ++ended_;
    }
    changed_.notify_all();
    live.erase(live.begin() + static_cast<std::ptrdiff_t>(k));
  };

  for (;;) {
    const Clock::time_point now = Clock::now();
    if (now >= deadline_) break;
    Clock::time_point wake = deadline_;
    // Idle time counts only in the modes that read; elsewhere a connection stays open until the
    // thread stops.
    if (mode_ == Mode::TakeJob || mode_ == Mode::CloseAfter) {
      for (std::size_t k = live.size(); k-- > 0;) {
        if (now - live[k].lastData >= idle_) {
          finish(k, End::IdleTimeout);
        } else {
          wake = std::min(wake, live[k].lastData + idle_);
        }
      }
    }
    polled.clear();
    // The order is relied on below: slot 0 is the wake pipe, slot 1 the listening socket, and slot
    // 2 + k belongs to live[k].
    polled.push_back({wakeFds_[0], POLLIN, 0});
    if (mode_ != Mode::NeverAccept) polled.push_back({listenFd_, POLLIN, 0});
    // Data left unread would make poll return at once every time, so these connections are not
    // polled.
    if (mode_ != Mode::NeverRead) {
      for (const Live& l : live) polled.push_back({l.fd, POLLIN, 0});
    }
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count();
    // The cast cuts off fractions, so one is added: 7.6 ms becomes 8, and 0.4 ms becomes 1 instead
    // of a busy loop of zero waits.
    const int ready = poll(polled.data(), polled.size(), static_cast<int>(wait) + 1);
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    if (polled[0].revents) break;
    // In this mode only the pipe was polled, so there is no slot 1 to look at.
    if (mode_ == Mode::NeverAccept) continue;

    if (polled[1].revents & POLLIN) {
      const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd >= 0) {
        {
          std::lock_guard<std::mutex> lock(mutex_);
          // The size before the new entry is added is that entry's index.
          live.push_back({fd, connections_.size(), Clock::now()});
          connections_.emplace_back();
        }
        changed_.notify_all();
        // A limit of 0 must end here: recv asked for 0 bytes would return 0 and pass for a peer
        // shutdown.
        if (mode_ == Mode::CloseAfter && limit_ == 0) finish(live.size() - 1, End::LimitReached);
      }
    }
    if (mode_ == Mode::NeverRead) continue;

    // Connections accepted in this round were not polled: they are at the end, past polled.
    for (std::size_t p = polled.size(); p-- > 2;) {
      if (!polled[p].revents) continue;
      const std::size_t k = p - 2;
      std::size_t want = sizeof buffer;
      if (mode_ == Mode::CloseAfter) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Never takes more than the limit: with 100 allowed and 60 stored, at most 40 are asked
        // for. It cannot reach 0, because a full connection is finished at once.
        want = std::min(want, limit_ - connections_[live[k].index].bytes.size());
      }
      const ssize_t n = recv(live[k].fd, buffer, want, 0);
      if (n > 0) {
        bool full;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          std::string& bytes = connections_[live[k].index].bytes;
          bytes.append(buffer, static_cast<std::size_t>(n));
          full = mode_ == Mode::CloseAfter && bytes.size() >= limit_;
        }
        live[k].lastData = Clock::now();
        if (full) finish(k, End::LimitReached);
      } else if (n == 0) {
        finish(k, End::PeerShutdown);
      } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        // Other errors, such as a reset by the peer, end the connection; the three excluded ones
        // leave it for the next round.
        finish(k, End::Failed);
      }
    }
  }
  for (std::size_t k = live.size(); k-- > 0;) finish(k, End::Stopped);
}

bool PrintListener::waitFor(std::size_t count, bool ended,
                            std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex_);
  // Counts are totals since the start and are checked before sleeping, so events that came before
  // the call are not missed. False means the time ran out.
  return changed_.wait_for(lock, timeout,
                           [&] { return (ended ? ended_ : connections_.size()) >= count; });
}

bool PrintListener::waitForAccepted(std::size_t count, std::chrono::milliseconds timeout) const {
  return waitFor(count, false, timeout);
}

bool PrintListener::waitForEnded(std::size_t count, std::chrono::milliseconds timeout) const {
  return waitFor(count, true, timeout);
}

std::vector<PrintListener::Connection> PrintListener::connections() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // A copy taken under the lock; connections still open may gain bytes afterwards.
  return connections_;
}

std::string PrintListener::firstJob() const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const Connection& c : connections_) {
    // Takes the earliest accepted connection that has ended, not the first to end. An empty result
    // can mean that none has ended or that it sent nothing.
    if (c.end != End::Open) return c.bytes;
  }
  return "";
}
