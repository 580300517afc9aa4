// The socket device: the name is checked when the device is made, the printer is dialled when it
// opens (each address of the name in turn, each attempt bounded), writes block as a busy printer
// makes them, and the end waits a bounded time for the printer to close its side.
#include "devices/socket_device.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/retry.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kForms = "write socket://HOST or socket://HOST:PORT";
constexpr const char* kClosedEarly = "the printer closed the connection before the job was written";
constexpr int kConnectTimedOut = -1;  // an error of our own: the attempt took too long

SocketTarget malformed(std::string problem) {
  SocketTarget t;
  t.problem = std::move(problem);
  return t;
}

// The port after the colon: 1 to 65535, digits only; 0 with *problem set otherwise.
int parsePort(const std::string& text, std::string* problem) {
  if (text.empty()) {
    *problem = "no port after the colon; give one from 1 to 65535, or none for 9100";
    return 0;
  }
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') {
      *problem = "\"" + text + "\" is not a port; give a number from 1 to 65535";
      return 0;
    }
    value = std::min(value * 10 + (c - '0'), 100000L);
  }
  if (value < 1 || value > 65535) {
    *problem = "port " + text + " is out of range; give a number from 1 to 65535";
    return 0;
  }
  return static_cast<int>(value);
}

bool peerWentAway(int error) {
  return error == EPIPE || error == ECONNRESET || error == ENOTCONN;
}

// An error that says only that an address of the name is of a kind this machine cannot reach
// (an IPv6 address without IPv6): another address's error tells more.
bool addressUnusable(int error) {
  return error == EAFNOSUPPORT || error == EADDRNOTAVAIL || error == ENETUNREACH;
}

std::string duration(std::chrono::milliseconds d) {
  if (d.count() % 1000 == 0) return std::to_string(d.count() / 1000) + " seconds";
  return std::to_string(d.count()) + " ms";
}

std::string resolveProblem(int rc, bool bracketed) {
  if (bracketed && (rc == EAI_NONAME || rc == EAI_FAMILY || rc == EAI_ADDRFAMILY)) {
    return "not an IPv6 address; brackets hold an IPv6 address only";
  }
  switch (rc) {
    case EAI_NONAME:
    case EAI_NODATA:
    case EAI_ADDRFAMILY:
    case EAI_FAIL:
      return "the name does not resolve";
    case EAI_AGAIN:
      return "the name cannot be looked up now; try again later";
    case EAI_SYSTEM:
      return std::string("the name cannot be looked up: ") + std::strerror(errno);
  }
  return std::string("the name cannot be looked up: ") + gai_strerror(rc);
}

// Bytes of the connection the printer has not acknowledged yet (the end of our side counts as
// one); 0 when the system cannot tell.
int unacknowledged(int fd) {
  int n = 0;
  return ioctl(fd, SIOCOUTQ, &n) == 0 ? n : 0;
}

int socketError(int fd) {
  int error = 0;
  socklen_t length = sizeof error;
  getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
  return error;
}

int millisecondsUntil(Clock::time_point end) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
  return static_cast<int>(std::max<long long>(0, left.count()));
}

}  // namespace

SocketTarget parseSocketName(const std::string& name) {
  std::string rest = name.substr(std::strlen(kSocketPrefix));
  SocketTarget t;
  std::size_t after = 0;  // where the text after the host begins
  if (!rest.empty() && rest[0] == '[') {
    const std::size_t close = rest.find(']');
    if (close == std::string::npos) {
      return malformed("an IPv6 address needs its closing bracket: socket://[ADDRESS]:PORT");
    }
    t.host = rest.substr(1, close - 1);
    t.bracketed = true;
    after = close + 1;
  } else {
    if (std::count(rest.begin(), rest.end(), ':') > 1) {
      return malformed("an IPv6 address goes in brackets: socket://[ADDRESS]:PORT");
    }
    after = std::min(rest.find_first_of(":/?#@[]"), rest.size());
    t.host = rest.substr(0, after);
  }
  if (t.host.empty()) return malformed(std::string("no host named; ") + kForms);
  std::string tail = rest.substr(after);
  if (!tail.empty() && tail[0] == ':') {
    const std::size_t end = std::min(tail.find_first_of("/?#@[]"), tail.size());
    t.port = parsePort(tail.substr(1, end - 1), &t.problem);
    if (!t.problem.empty()) return malformed(t.problem);
    tail = tail.substr(end);
    if (!tail.empty()) {
      return malformed("\"" + tail + "\" after the port is not understood; " + kForms);
    }
  } else if (!tail.empty()) {
    return malformed("\"" + tail + "\" after the host is not understood; " + kForms);
  }
  return t;
}

SocketDevice::SocketDevice(std::string name, std::chrono::milliseconds connectTimeout,
                           std::chrono::milliseconds endTimeout)
    : Device(std::move(name)),
      target_(parseSocketName(this->name())),
      connectTimeout_(connectTimeout),
      endTimeout_(endTimeout) {}

SocketDevice::~SocketDevice() {
  if (fd_ >= 0) ::close(fd_);
}

std::string SocketDevice::where() const {
  const std::string host = target_.bracketed ? "[" + target_.host + "]" : target_.host;
  return host + ":" + std::to_string(target_.port);
}

void SocketDevice::fail(const std::string& what) {
  if (failed_) return;
  failed_ = true;
  setNote(where() + ": " + what);
}

bool SocketDevice::open() {
  if (!target_.problem.empty()) {
    setNote(target_.problem);
    return false;
  }
  if (fd_ >= 0) return true;
  addrinfo hints{};
  hints.ai_family = target_.bracketed ? AF_INET6 : AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV | (target_.bracketed ? AI_NUMERICHOST : 0);
  addrinfo* found = nullptr;
  const std::string port = std::to_string(target_.port);
  const int rc = getaddrinfo(target_.host.c_str(), port.c_str(), &hints, &found);
  if (rc != 0) {
    setNote(where() + ": " + resolveProblem(rc, target_.bracketed));
    return false;
  }
  int error = 0;
  for (const addrinfo* a = found; a; a = a->ai_next) {
    int attempt = 0;
    if (connectTo(a->ai_addr, a->ai_addrlen, a->ai_family, &attempt)) break;
    if (error == 0 || !addressUnusable(attempt)) error = attempt;
  }
  freeaddrinfo(found);
  if (fd_ >= 0) return true;
  switch (error) {
    case kConnectTimedOut:
      setNote(where() + ": no answer within " + duration(connectTimeout_));
      break;
    case ECONNREFUSED:
      setNote(where() + ": connection refused");
      break;
    case EHOSTUNREACH:
      setNote(where() + ": no route to host");
      break;
    case ENETUNREACH:
      setNote(where() + ": the network is unreachable");
      break;
    default:
      setNote(where() + ": " + std::strerror(error));
  }
  return false;
}

// One attempt, non-blocking so that it is bounded; the connection is blocking once it stands.
bool SocketDevice::connectTo(const void* address, unsigned length, int family, int* error) {
  const int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    *error = errno;
    return false;
  }
  if (connect(fd, static_cast<const sockaddr*>(address), length) != 0) {
    if (errno != EINPROGRESS && errno != EINTR) {
      *error = errno;
      ::close(fd);
      return false;
    }
    const Clock::time_point deadline = Clock::now() + connectTimeout_;
    for (;;) {
      const int wait = millisecondsUntil(deadline);
      pollfd p = {fd, POLLOUT, 0};
      const int ready = wait > 0 ? poll(&p, 1, wait) : 0;
      if (ready < 0 && errno == EINTR) continue;
      if (ready > 0) break;
      *error = ready == 0 ? kConnectTimedOut : errno;
      ::close(fd);
      return false;
    }
    if (const int refused = socketError(fd)) {
      *error = refused;
      ::close(fd);
      return false;
    }
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
  return true;
}

bool SocketDevice::write(const char* data, std::size_t n) {
  if (fd_ < 0 || failed_) return false;
  while (n > 0) {
    const ssize_t w = retryInterrupted([&] { return ::send(fd_, data, n, MSG_NOSIGNAL); });
    if (w <= 0) {
      const int error = w < 0 ? errno : EPIPE;
      fail(peerWentAway(error) ? kClosedEarly : std::strerror(error));
      return false;
    }
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

bool SocketDevice::end() {
  if (fd_ < 0) return false;
  if (!failed_ && shutdown(fd_, SHUT_WR) != 0) {
    fail(peerWentAway(errno) ? kClosedEarly : std::strerror(errno));
  }
  // What the printer sends back (status, or nothing) is read and dropped: a close with unread
  // bytes would reset the connection and could cost the printer the end of the job.
  const Clock::time_point deadline = Clock::now() + endTimeout_;
  bool peerClosed = false;
  char buffer[4096];
  while (!failed_) {
    const int wait = millisecondsUntil(deadline);
    if (wait == 0) {
      // Closed by the printer with bytes it never acknowledged: those are lost. A printer that
      // only keeps the connection open has been handed the whole job.
      if (peerClosed) fail(kClosedEarly);
      break;
    }
    if (peerClosed) {
      if (const int error = socketError(fd_))
        fail(peerWentAway(error) ? kClosedEarly : std::strerror(error));
      if (failed_ || unacknowledged(fd_) == 0) break;
      poll(nullptr, 0, std::min(wait, 10));
      continue;
    }
    pollfd p = {fd_, POLLIN, 0};
    const int ready = poll(&p, 1, wait);
    if (ready <= 0) continue;
    const ssize_t got = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got == 0) {
      peerClosed = true;
    } else if (got < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
      fail(peerWentAway(errno) ? kClosedEarly : std::strerror(errno));
    }
  }
  ::close(fd_);
  fd_ = -1;
  return !failed_;
}
