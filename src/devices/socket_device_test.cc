// Network printers on the loopback interface: the job that a listener of the test takes, what a
// printer that refuses, resets, closes early or never answers gives, and names that are refused
// before anything is dialled.
#include "devices/socket_device.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include "devices/devices.h"
#include "platform/devices.h"
#include "tests/print_listener.h"
#include "tests/test_support.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

const std::string kClosedEarly = "the printer closed the connection before the job was written";

// Enough text that the job outgrows the socket buffers several times.
std::string longText() {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + " of a long listing\n";
  return text;
}

const std::vector<std::pair<std::string, std::string>> kNotes = {{"notes.txt", "a short note\n"}};

// The same files printed into a file: what the printer must receive.
std::string fileJob(const std::vector<std::pair<std::string, std::string>>& files) {
  const JobResult r = printJob(files, {});
  EXPECT_EQ(r.code, 0);
  return r.bytes;
}

JobResult printTo(const std::string& device,
                  const std::vector<std::pair<std::string, std::string>>& files = kNotes) {
  addPrinterDeviceKinds();
  return printJob(files, {"-D" + device});
}

// Whether the hosts file names localhost, so that looking it up asks no name server.
bool hostsFileNamesLocalhost() {
  std::ifstream hosts("/etc/hosts");
  const std::regex line(R"(^\s*127\.0\.0\.1\s.*\blocalhost\b.*)");
  for (std::string l; std::getline(hosts, l);) {
    if (std::regex_match(l, line)) return true;
  }
  return false;
}

TEST(SocketDevice, NamesGiveHostAndPortOrSayWhatIsWrong) {
  struct Case {
    const char* name;
    const char* host;
    int port;
    bool bracketed;
    const char* problem;  // "" for a good name
  } cases[] = {
      {"socket://printer.local", "printer.local", 9100, false, ""},
      {"socket://printer.local:9101", "printer.local", 9101, false, ""},
      {"socket://192.0.2.7:65535", "192.0.2.7", 65535, false, ""},
      {"socket://[::1]:9100", "::1", 9100, true, ""},
      {"socket://host:00001", "host", 1, false, ""},
      {"socket://", "", 9100, false, "no host named; write socket://HOST or socket://HOST:PORT"},
      {"socket://:9100", "", 9100, false,
       "no host named; write socket://HOST or socket://HOST:PORT"},
      {"socket://[]:9100", "", 9100, false,
       "no host named; write socket://HOST or socket://HOST:PORT"},
      {"socket://host:", "", 9100, false,
       "no port after the colon; give one from 1 to 65535, or none for 9100"},
      {"socket://host:0", "", 9100, false, "port 0 is out of range; give a number from 1 to 65535"},
      {"socket://host:65536", "", 9100, false,
       "port 65536 is out of range; give a number from 1 to 65535"},
      {"socket://host:99999999999999999999", "", 9100, false,
       "port 99999999999999999999 is out of range; give a number from 1 to 65535"},
      {"socket://host:91O0", "", 9100, false,
       "\"91O0\" is not a port; give a number from 1 to 65535"},
      {"socket://host:-1", "", 9100, false, "\"-1\" is not a port; give a number from 1 to 65535"},
      {"socket://::1:9100", "", 9100, false,
       "an IPv6 address goes in brackets: socket://[ADDRESS]:PORT"},
      {"socket://[::1:9100", "", 9100, false,
       "an IPv6 address needs its closing bracket: socket://[ADDRESS]:PORT"},
      {"socket://host/queue", "", 9100, false,
       "\"/queue\" after the host is not understood; write socket://HOST or socket://HOST:PORT"},
      {"socket://host:9100/", "", 9100, false,
       "\"/\" after the port is not understood; write socket://HOST or socket://HOST:PORT"},
      {"socket://[::1]x", "", 9100, false,
       "\"x\" after the host is not understood; write socket://HOST or socket://HOST:PORT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SocketTarget t = parseSocketName(c.name);
    EXPECT_EQ(t.problem, c.problem);
    EXPECT_EQ(t.host, c.host);
    EXPECT_EQ(t.port, c.port);
    EXPECT_EQ(t.bracketed, c.bracketed);
  }
}

// A malformed name ends the run with code 5 and the name before anything is dialled, even where
// its host and port lead to a printer that would take the job.
TEST(SocketDevice, MalformedNamesEndBeforeAnythingIsSent) {
  PrintListener printer;
  ASSERT_TRUE(printer.ok()) << printer.error();
  const std::string port = std::to_string(printer.port());
  const std::string names[] = {
      "socket://",
      "socket://:" + port,
      "socket://127.0.0.1:",
      "socket://127.0.0.1:0",
      "socket://127.0.0.1:" + port + "0000",
      "socket://127.0.0.1:x" + port,
      "socket://127.0.0.1:" + port + "/raw",
      "socket://[127.0.0.1]:" + port,
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const JobResult r = printTo(name);
    EXPECT_EQ(r.code, 5);
    EXPECT_EQ(r.currentArg, name);
    EXPECT_FALSE(r.note.empty());
  }
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_TRUE(printer.connections().empty()) << "a malformed name was dialled";
}

// The printer gets exactly the bytes the file would hold, through one connection that the job
// shuts down for writing: by an IPv4 literal, an IPv6 literal and a name.
TEST(SocketDevice, ThePrinterTakesTheJobAsTheFileHoldsIt) {
  const std::vector<std::pair<std::string, std::string>> files = {{"long.txt", longText()}};
  const std::string expected = fileJob(files);
  ASSERT_GT(expected.size(), 1000000u);
  struct Case {
    const char* what;
    Loopback family;
    bool byName;
  } cases[] = {
      {"IPv4", Loopback::V4, false},
      {"IPv6", Loopback::V6, false},
      {"localhost", Loopback::V4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrintListener printer(PrintListener::Mode::TakeJob, 0, c.family);
    if (!printer.ok()) {
      std::cout << "  " << c.what << " left out: " << printer.error() << "\n";
      continue;
    }
    if (c.byName && !hostsFileNamesLocalhost()) {
      std::cout << "  " << c.what << " left out: /etc/hosts does not name localhost\n";
      continue;
    }
    const std::string uri =
        c.byName ? "socket://localhost:" + std::to_string(printer.port()) : printer.uri();
    const JobResult r = printTo(uri, files);
    EXPECT_EQ(r.code, 0) << r.note;
    ASSERT_TRUE(printer.waitForEnded(1));
    const auto got = printer.connections();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].end, PrintListener::End::PeerShutdown) << endName(got[0].end);
    EXPECT_TRUE(got[0].bytes == expected) << got[0].bytes.size() << " of " << expected.size();
  }
}

// Every way a printer can fail to take the job ends with code 5, the name, and what happened.
TEST(SocketDevice, APrinterThatCannotTakeTheJobGivesCode5AndSaysWhy) {
  ReservedPort refused;
  ASSERT_TRUE(refused.ok()) << refused.error();
  PrintListener resetsEarly(PrintListener::Mode::CloseAfter, 100);
  PrintListener resetsAfterAll(PrintListener::Mode::CloseAfter, 100);
  ASSERT_TRUE(resetsEarly.ok() && resetsAfterAll.ok());
  // No name server is asked: a label of 64 characters is refused by the resolver itself.
  const std::string unknown = std::string(64, 'x') + ".invalid";
  const std::string longJob = longText();
  const std::string at = "127.0.0.1:";
  struct Case {
    const char* what;
    std::string device;
    std::string text;
    std::string note;
  } cases[] = {
      {"nobody listens", "socket://127.0.0.1:" + std::to_string(refused.port()), "x\n",
       at + std::to_string(refused.port()) + ": connection refused"},
      {"a reset in the middle of a long job", resetsEarly.uri(), longJob,
       at + std::to_string(resetsEarly.port()) + ": " + kClosedEarly},
      // The whole job fits the socket buffers: every write succeeds, the reset comes after.
      {"a reset after a short job is sent", resetsAfterAll.uri(), "x\n",
       at + std::to_string(resetsAfterAll.port()) + ": " + kClosedEarly},
      {"a name that does not resolve", "socket://" + unknown, "x\n",
       unknown + ":9100: the name does not resolve"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const JobResult r = printTo(c.device, {{"a.txt", c.text}});
    EXPECT_EQ(r.code, 5);
    EXPECT_EQ(r.currentArg, c.device.substr(0, kContextSize - 1));
    EXPECT_EQ(r.note, c.note);
  }
  EXPECT_EQ(resetsAfterAll.firstJob().size(), 100u);
}

TEST(SocketDevice, AConnectThatGetsNoAnswerGivesUpAtItsTimeout) {
  PrintListener silent(PrintListener::Mode::NeverAccept);
  ASSERT_TRUE(silent.ok()) << silent.error();
  SocketDevice device(silent.uri(), milliseconds(300));
  const auto start = steady_clock::now();
  EXPECT_FALSE(device.open());
  const auto took = steady_clock::now() - start;
  EXPECT_GE(took, milliseconds(250));
  EXPECT_LT(took, std::chrono::seconds(5));
  EXPECT_EQ(device.note(),
            "127.0.0.1:" + std::to_string(silent.port()) + ": no answer within 300 ms");
  EXPECT_FALSE(device.end());
  EXPECT_EQ(SocketDevice("socket://x").note(), "");
}

// A peer on the loopback interface that takes one connection, reads `take` bytes, ends its side
// of the connection in order and reads nothing more, with the smallest receive buffer, so that
// what comes after stays unacknowledged.
class HalfClosingPeer {
 public:
  explicit HalfClosingPeer(std::size_t take) : take_(take) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int small = 1;
    setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd_, 1) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~HalfClosingPeer() {
    ::shutdown(fd_, SHUT_RDWR);  // wakes an accept that never came
    if (thread_.joinable()) thread_.join();
    close(fd_);
  }
  std::string uri() const { return "socket://127.0.0.1:" + std::to_string(port_); }
  int port() const { return port_; }

 private:
  void serve() {
    pollfd p = {fd_, POLLIN, 0};
    if (poll(&p, 1, 5000) != 1) return;
    const int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) return;
    const timeval limit = {5, 0};
    setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    std::string got(take_, '\0');
    for (std::size_t n = 0; n < take_;) {
      const ssize_t r = recv(c, got.data() + n, take_ - n, 0);
      if (r <= 0) break;
      n += static_cast<std::size_t>(r);
    }
    ::shutdown(c, SHUT_WR);
    std::this_thread::sleep_for(milliseconds(600));  // the writer's end gives up meanwhile
    close(c);
  }

  std::size_t take_;
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

// A printer that ends the connection before the job is all in: a close whose reset may come
// back only after the last write (the bytes after it are lost), or an orderly end of its side
// with bytes of the job it never took.
TEST(SocketDevice, APrinterThatClosesBeforeTheEndIsNoSuccess) {
  PrintListener printer(PrintListener::Mode::TakeJob, 0, Loopback::V4, milliseconds(100));
  ASSERT_TRUE(printer.ok()) << printer.error();
  SocketDevice device(printer.uri());
  ASSERT_TRUE(device.open()) << device.note();
  ASSERT_TRUE(device.write("the first part", 14));
  ASSERT_TRUE(printer.waitForEnded(1, std::chrono::seconds(3)));
  EXPECT_EQ(printer.connections()[0].end, PrintListener::End::IdleTimeout);
  device.write("and the rest", 12);  // may still succeed: the kernel takes it
  EXPECT_FALSE(device.end());
  EXPECT_EQ(device.note(), "127.0.0.1:" + std::to_string(printer.port()) + ": " + kClosedEarly);

  HalfClosingPeer halfClosing(10);
  ASSERT_NE(halfClosing.port(), 0);
  SocketDevice untaken(halfClosing.uri(), std::chrono::seconds(10), milliseconds(300));
  ASSERT_TRUE(untaken.open()) << untaken.note();
  const std::string job(8000, 'j');
  ASSERT_TRUE(untaken.write(job.data(), job.size()));
  EXPECT_FALSE(untaken.end());
  EXPECT_EQ(untaken.note(),
            "127.0.0.1:" + std::to_string(halfClosing.port()) + ": " + kClosedEarly);
}

// The built program: the printer has the job, then the user reads "Completed". The headers
// show the time of day, so a pair of runs that a new minute divides is made again.
TEST(SocketDevice, TheProgramPrintsToANetworkPrinter) {
  TempDir d;
  d.write("notes.txt", "a short note\n");
  std::string out;
  for (int attempt = 0; attempt < 2; ++attempt) {
    PrintListener printer;
    ASSERT_TRUE(printer.ok()) << printer.error();
    ASSERT_EQ(runTilo(d.path, {"-NoM", "-D" + printer.uri(), "notes.txt"}, &out), 0);
    EXPECT_EQ(out, "Completed\n");
    ASSERT_EQ(runTilo(d.path, {"-NoM", "-Dnotes.pcl", "notes.txt"}, &out), 0);
    ASSERT_TRUE(printer.waitForEnded(1));
    if (printer.firstJob() == readFile(d.file("notes.pcl"))) break;
    EXPECT_EQ(attempt, 0) << "the printer's job is not the file's";
  }

  std::string err;
  EXPECT_EQ(runTilo(d.path, {"-NoM", "-Dsocket://127.0.0.1:0", "notes.txt"}, &out, {}, &err), 5);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err,
            "Unable to access printer.  Use correct device with -D\nsocket://127.0.0.1:0\n"
            "port 0 is out of range; give a number from 1 to 65535\n");
}

}  // namespace
