// The spooler module: the CUPS devices for a program that loads the CUPS client library only when
// a run prints through it, behind the door of platform/module_door.h.
#include "devices/cups_device.h"
#include "platform/module_side.h"

namespace {

std::unique_ptr<Device> makeDevice(const std::string& name) {
  return makeCupsDevice(name);
}

}  // namespace

TILO_MODULE_EXPORT const TiloModule* tiloModule(void) {
  static const TiloModule module = {TILO_MODULE_VERSION, module_side::deviceTable<makeDevice>(),
                                    nullptr, nullptr};
  return &module;
}
