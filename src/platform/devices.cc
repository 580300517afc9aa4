// Device names and their Linux targets.
#include "platform/devices.h"

#include <fcntl.h>
#include <strings.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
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

namespace {

// A file or port of the table. A port is put in raw mode; one that cannot be opened says what it
// stands for and what to do about it.
class TargetDevice : public FileDevice {
 public:
  TargetDevice(const std::string& name, const DeviceTarget& target)
      : FileDevice(name, target.path, target.create),
        tableName_(target.tableName),
        port_(target.tableName && !target.create) {}

  bool open() override {
    if (!FileDevice::open()) return false;
    setRawMode(fd());
    return true;
  }

 protected:
  void openFailed(int error) override {
    if (!port_) return;
    std::string what = std::string(tableName_) + " is " + filePath();
    what += error == ENOENT ? ", which does not exist" : std::string(": ") + std::strerror(error);
    setNote(what + "; name the printer with -D or set TILO_" + tableName_);
  }

 private:
  const char* tableName_;
  bool port_;  // a device of the table, never created
};

std::vector<DeviceKind>& kinds() {
  static std::vector<DeviceKind> added;
  return added;
}

}  // namespace

void addDeviceKind(const DeviceKind& kind) {
  kinds().insert(kinds().begin(), kind);
}

namespace {

// The device of the added kind that takes the name, or none.
std::unique_ptr<Device> deviceOfKind(const std::string& name) {
  for (const DeviceKind& kind : kinds()) {
    if (kind.exact ? name != kind.prefix : !name.starts_with(kind.prefix)) continue;
    if (std::unique_ptr<Device> device = kind.make(name)) return device;
  }
  return nullptr;
}

}  // namespace

bool writesStandardOutput(const std::string& name) {
  for (const DeviceKind& kind : kinds()) {
    if (kind.exact ? name != kind.prefix : !name.starts_with(kind.prefix)) continue;
    if (kind.onStandardOutput && kind.onStandardOutput(name)) return true;
  }
  return false;
}

std::string replacedDeviceName(const std::string& deviceName) {
  if (const Target* target = findTarget(deviceName)) {
    const std::string variable = std::string("TILO_") + target->name;
    if (const char* value = std::getenv(variable.c_str()); value && *value) return value;
  }
  return deviceName;
}

std::unique_ptr<Device> makeDevice(const std::string& deviceName) {
  if (std::unique_ptr<Device> device = deviceOfKind(deviceName)) return device;
  // A name of the table whose TILO_ variable names a device of an added kind (TILO_PRINTER=
  // socket://laser) is that device.
  if (const std::string replaced = replacedDeviceName(deviceName); replaced != deviceName) {
    if (std::unique_ptr<Device> device = deviceOfKind(replaced)) return device;
  }
  return std::make_unique<TargetDevice>(deviceName, deviceTarget(deviceName));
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
