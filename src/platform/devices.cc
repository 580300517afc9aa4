// Device names and their Linux targets.
#include "platform/devices.h"

#include <fcntl.h>
#include <strings.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace {

struct Target {
  const char* name;
  const char* path;
};

constexpr Target kTargets[] = {
    {"PRINTER", "PRINTER"}, {"LPT1", "/dev/lp0"},   {"LPT2", "/dev/lp1"}, {"LPT3", "/dev/lp2"},
    {"COM1", "/dev/ttyS0"}, {"COM2", "/dev/ttyS1"}, {"NUL", "/dev/null"},
};

const Target* findTarget(const std::string& name) {
  for (const Target& t : kTargets) {
    if (strcasecmp(t.name, name.c_str()) == 0) return &t;
  }
  return nullptr;
}

}  // namespace

std::string devicePath(const std::string& deviceName) {
  const Target* target = findTarget(deviceName);
  if (!target) return deviceName;
  std::string variable = std::string("TILO_") + target->name;
  if (const char* value = std::getenv(variable.c_str()); value && *value) {
    // The replacement may be a table name again, but it is not replaced a second time.
    const Target* again = findTarget(value);
    return again ? again->path : value;
  }
  return target->path;
}

int openDevice(const std::string& path) {
  if (path.empty()) return -1;
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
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
