// Device names and their Linux targets.
#include "platform/devices.h"

#include <fcntl.h>
#include <strings.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

struct Target {
  const char* name;
  const char* path;
  bool create;  // a file of the current directory, not a device
};

constexpr Target kTargets[] = {
    {"PRINTER", "PRINTER", true}, {"LPT1", "/dev/lp0", false},   {"LPT2", "/dev/lp1", false},
    {"LPT3", "/dev/lp2", false},  {"COM1", "/dev/ttyS0", false}, {"COM2", "/dev/ttyS1", false},
    {"NUL", "/dev/null", false},
};

const Target* findTarget(const std::string& name) {
  for (const Target& t : kTargets) {
    if (strcasecmp(t.name, name.c_str()) == 0) return &t;
  }
  return nullptr;
}

}  // namespace

DeviceTarget deviceTarget(const std::string& deviceName) {
  const Target* target = findTarget(deviceName);
  if (!target) return {deviceName};
  DeviceTarget found{target->path, target->name, target->create};
  std::string variable = std::string("TILO_") + target->name;
  if (const char* value = std::getenv(variable.c_str()); value && *value) {
    // The replacement may be a table name again, but it is not replaced a second time. A path
    // that stands for a port is the port's device: it is not created either.
    const Target* again = findTarget(value);
    found.path = again ? again->path : value;
    found.create = again ? again->create : target->create;
  }
  return found;
}

int openDevice(const DeviceTarget& target) {
  if (target.path.empty()) {
    errno = ENOENT;
    return -1;
  }
  const int flags = O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY | (target.create ? O_CREAT : 0);
  return ::open(target.path.c_str(), flags, 0666);
}

void setRawMode(int fd) {
  struct termios t;
  if (!isatty(fd) || tcgetattr(fd, &t) != 0) return;
  cfmakeraw(&t);
  tcsetattr(fd, TCSANOW, &t);
}

std::string runningExecutablePath() {
  std::vector<char> buffer(4096);
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < buffer.size()) return std::string(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}
