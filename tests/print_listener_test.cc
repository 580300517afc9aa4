// The loopback printer stand-ins, driven by a plain socket client in the test: what each mode
// keeps, how it ends a connection, and what the client sees.
#include "tests/print_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The storage has room for either family, and its unused bytes stay zero. length receives the size
// of the family's own structure, not of the storage, for the caller to pass on to connect.
sockaddr_storage loopback(Loopback family, int port, socklen_t* length) {
  sockaddr_storage address{};
  if (family == Loopback::V4) {
    auto* in = reinterpret_cast<sockaddr_in*>(&address);
    in->sin_family = AF_INET;
    in->sin_port = htons(static_cast<uint16_t>(port));
    in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    *length = sizeof *in;
  } else {
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&address);
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(static_cast<uint16_t>(port));
    in6->sin6_addr = in6addr_loopback;
    *length = sizeof *in6;
  }
  return address;
}

// A connected client socket whose reads and writes give up after two seconds; -1 and errno
// when the connection fails.
int dial(Loopback family, int port) {
  socklen_t length;
  sockaddr_storage address = loopback(family, port, &length);
  const int fd = socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Both limits are set before connect because on Linux the send timeout bounds the connect as
  // well. A send or recv that stays blocked for two seconds then fails with EAGAIN instead of
  // hanging the test.
  const timeval limit = {2, 0};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
    // close() may overwrite errno, and callers look at the reason for the failed connect after
    // dial returns.
    const int e = errno;
    close(fd);
    errno = e;
    return -1;
  }
  return fd;
}

// Writes all of data unless the connection fails; returns the bytes written, errno on failure.
std::size_t sendAll(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    // MSG_NOSIGNAL turns a write to a broken connection into an EPIPE error; without it SIGPIPE
    // would end the whole test process. A send may take only part of the data, so the next one
    // starts at the first byte not yet taken.
    const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  return sent;
}

// Every byte value, then a pattern long enough to take many reads.
std::string payload(std::size_t size) {
  std::string out(size, '\0');
  // The factor 7 is odd, so each full block of 256 bytes holds every value once. The term i / 256
  // shifts each block by one: byte 0 is 0 and byte 256 is (1792 + 1) & 0xFF = 1, so a lost or
  // doubled block shows up in a comparison. The pattern repeats after 65536 bytes.
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  return out;
}

TEST(PrintListener, TakesEachJobWholeUntilThePeerShutsDownWriting) {
  struct Case {
    Loopback family;
    std::size_t size;
  };
  // Size 0 checks that a connection without any bytes still counts as a job; 3 MB needs many
  // reads.
  const Case cases[] = {{Loopback::V4, 0}, {Loopback::V4, 3 << 20}, {Loopback::V6, 70000}};
  for (const Case& c : cases) {
    PrintListener listener(PrintListener::Mode::TakeJob, 0, c.family);
    if (!listener.ok() && c.family == Loopback::V6) {
      std::printf("no ::1 here (%s): IPv6 case left out\n", listener.error().c_str());
      continue;
    }
    ASSERT_TRUE(listener.ok()) << listener.error();
    const std::string job = payload(c.size);
    // Two jobs one after the other stay two connections.
    const std::string second = "second\033E";
    for (const std::string& bytes : {job, second}) {
      const int fd = dial(c.family, listener.port());
      ASSERT_GE(fd, 0) << std::strerror(errno);
      EXPECT_EQ(sendAll(fd, bytes), bytes.size());
      // Only the writing side is shut: the listener sees the end of the job, while the client can
      // still read and so notice the listener's close.
      shutdown(fd, SHUT_WR);
      // The listener closes its side once the job is in, as a printer does.
      char b;
      // 0 means an orderly close. A reset or the two-second timeout would give -1.
      EXPECT_EQ(recv(fd, &b, 1, 0), 0);
      close(fd);
    }
    ASSERT_TRUE(listener.waitForEnded(2));
    const auto got = listener.connections();
    ASSERT_EQ(got.size(), 2u);
    // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not megabytes of
    // binary data.
    EXPECT_TRUE(got[0].bytes == job) << "size " << c.size << " got " << got[0].bytes.size();
    EXPECT_EQ(got[1].bytes, second);
    EXPECT_EQ(got[0].end, PrintListener::End::PeerShutdown) << endName(got[0].end);
    EXPECT_EQ(listener.firstJob().size(), c.size);
  }
}

TEST(PrintListener, UriNamesTheLoopbackAddressAndPort) {
  PrintListener v4;
  ASSERT_TRUE(v4.ok());
  EXPECT_EQ(v4.uri(), "socket://127.0.0.1:" + std::to_string(v4.port()));
  PrintListener v6(PrintListener::Mode::TakeJob, 0, Loopback::V6);
  if (v6.ok()) {
    // The brackets keep the colons of the IPv6 address apart from the one before the port.
    EXPECT_EQ(v6.uri(), "socket://[::1]:" + std::to_string(v6.port()));
  }
}

TEST(PrintListener, CloseAfterKeepsTheFirstBytesAndFailsTheWriter) {
  // With limit 0 the connection is reset before a byte is kept, with 5 inside the first few bytes,
  // and 100000 is there to need more than one read.
  for (std::size_t limit : {0u, 5u, 100000u}) {
    PrintListener listener(PrintListener::Mode::CloseAfter, limit);
    ASSERT_TRUE(listener.ok()) << listener.error();
    const int fd = dial(Loopback::V4, listener.port());
    ASSERT_GE(fd, 0);
    const std::string job = payload(8 << 20);
    // The reset reaches the writer long before 8 MB fit into the buffers of both ends.
    EXPECT_LT(sendAll(fd, job), job.size()) << limit;
    // Which error the writer sees depends on timing: a send that meets the reset reports
    // ECONNRESET, one on a connection already known to be broken EPIPE.
    EXPECT_TRUE(errno == ECONNRESET || errno == EPIPE) << std::strerror(errno);
    close(fd);
    ASSERT_TRUE(listener.waitForEnded(1));
    const auto got = listener.connections();
    EXPECT_EQ(got[0].end, PrintListener::End::LimitReached) << endName(got[0].end);
    EXPECT_TRUE(got[0].bytes == job.substr(0, limit)) << got[0].bytes.size() << " of " << limit;
  }
}

TEST(PrintListener, NeverReadAcceptsAndLetsTheWriterBlock) {
  PrintListener listener(PrintListener::Mode::NeverRead);
  ASSERT_TRUE(listener.ok());
  const int fd = dial(Loopback::V4, listener.port());
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(listener.waitForAccepted(1));
  // A small send buffer and a 100 ms limit, in place of the two seconds from dial, make the writer
  // get stuck early and give up quickly. The 4 MB job is far larger than what the buffers of both
  // ends should hold.
  const int small = 4096;
  setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  const timeval brief = {0, 100000};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &brief, sizeof brief);
  const std::string job = payload(4 << 20);
  const std::size_t sent = sendAll(fd, job);
  EXPECT_LT(sent, job.size());
  // A send that times out without moving a byte reports EAGAIN, so the connection is stalled here
  // and not broken.
  EXPECT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK) << std::strerror(errno);
  const auto got = listener.connections();
  ASSERT_EQ(got.size(), 1u);
  // The client's socket is still open at this point, so the listener has no end to record yet.
  EXPECT_EQ(got[0].end, PrintListener::End::Open);
  EXPECT_EQ(got[0].bytes, "");
  close(fd);
}

TEST(PrintListener, IdleConnectionIsClosedWithWhatItSent) {
  PrintListener listener(PrintListener::Mode::TakeJob, 0, Loopback::V4,
                         std::chrono::milliseconds(100));
  ASSERT_TRUE(listener.ok());
  const int fd = dial(Loopback::V4, listener.port());
  ASSERT_GE(fd, 0);
  EXPECT_EQ(sendAll(fd, "half a job"), 10u);
  // The client neither closes nor shuts down, so the idle limit has to end the connection. Three
  // seconds is less than the default idle time of ten, which shows that the 100 ms passed in were
  // used.
  ASSERT_TRUE(listener.waitForEnded(1, std::chrono::seconds(3)));
  const auto got = listener.connections();
  EXPECT_EQ(got[0].end, PrintListener::End::IdleTimeout) << endName(got[0].end);
  EXPECT_EQ(got[0].bytes, "half a job");
  close(fd);
}

TEST(PrintListener, PortsWhereAConnectionFailsOrHangs) {
  ReservedPort reserved;
  ASSERT_TRUE(reserved.ok()) << reserved.error();
  EXPECT_EQ(dial(Loopback::V4, reserved.port()), -1);
  EXPECT_EQ(errno, ECONNREFUSED);

  PrintListener silent(PrintListener::Mode::NeverAccept);
  ASSERT_TRUE(silent.ok()) << silent.error();
  socklen_t length;
  sockaddr_storage address = loopback(Loopback::V4, silent.port(), &length);
  // Non-blocking, so that connect returns at once with EINPROGRESS and poll can watch the attempt
  // for a time chosen here.
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), length), -1);
  EXPECT_EQ(errno, EINPROGRESS);
  pollfd p = {fd, POLLOUT, 0};
  // poll would report POLLOUT for a finished connect and POLLERR or POLLHUP for a failed one, even
  // unasked. A result of 0 after 300 ms therefore means the attempt is still waiting.
  EXPECT_EQ(poll(&p, 1, 300), 0) << "the connect completed or failed";
  close(fd);
  EXPECT_TRUE(silent.connections().empty());
}

}  // namespace
