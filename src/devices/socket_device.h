// A network printer's raw TCP port (AppSocket, JetDirect): the job is the byte stream of one
// connection, and the printer closing its side after ours tells that it took the whole job.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "platform/device.h"

inline constexpr const char* kSocketPrefix = "socket://";
inline constexpr int kDefaultPrinterPort = 9100;

// What a socket://HOST[:PORT] name asks for. An IPv6 address stands in brackets in the name and
// is kept here without them.
struct SocketTarget {
  std::string host;
  int port = kDefaultPrinterPort;
  bool bracketed = false;  // an IPv6 address: no name to look up
  std::string problem;     // why the name is malformed; empty when it is not
};

SocketTarget parseSocketName(const std::string& name);

class SocketDevice : public Device {
 public:
  // connectTimeout bounds each connection attempt; endTimeout how long the end waits for the
  // printer to close its side.
  explicit SocketDevice(std::string name,
                        std::chrono::milliseconds connectTimeout = std::chrono::seconds(10),
                        std::chrono::milliseconds endTimeout = std::chrono::seconds(5));
  ~SocketDevice() override;

  bool open() override;
  bool write(const char* data, std::size_t n) override;
  bool mayWait() const override { return true; }
  // Shuts down the writing side and waits for the printer to close or to reset the connection.
  // A printer that keeps the connection open past endTimeout has the job all the same; one that
  // resets it, or that closes it while bytes of the job are still unacknowledged, has not.
  bool end() override;

 private:
  bool connectTo(const void* address, unsigned length, int family, int* error);
  void fail(const std::string& what);
  std::string where() const;  // host:port as a note shows it

  SocketTarget target_;
  std::chrono::milliseconds connectTimeout_;
  std::chrono::milliseconds endTimeout_;
  int fd_ = -1;
  bool failed_ = false;
};
