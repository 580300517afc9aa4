// The registration of the printer device kinds, one maker per kind.
#include "devices/devices.h"

#include <memory>
#include <string>

#include "devices/socket_device.h"
#include "devices/stdout_device.h"
#include "platform/devices.h"

namespace {

// Only "-" itself: a longer name that begins with it ("-x") is a file of that name.
std::unique_ptr<Device> makeStdout(const std::string& name) {
  if (name != kStandardOutputName) return nullptr;
  return std::make_unique<StdoutDevice>();
}

std::unique_ptr<Device> makeSocket(const std::string& name) {
  return std::make_unique<SocketDevice>(name);
}

}  // namespace

void addPrinterDeviceKinds() {
  static bool added = false;
  if (added) return;
  added = true;
  addDeviceKind({kStandardOutputName, makeStdout, false,
                 [](const std::string& name) { return name == kStandardOutputName; }});
  addDeviceKind({kSocketPrefix, makeSocket});
}
