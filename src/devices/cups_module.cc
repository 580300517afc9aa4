// The spooler module: the CUPS devices for a program that loads the CUPS client library only when
// a run prints through it, behind the door of platform/module_door.h. The PDF for a queue whose
// printer takes no PCL is made by the pictures' module, loaded as the program loads it.
#include "devices/cups_device.h"
#include "platform/devices.h"
#include "platform/module_side.h"
#include "platform/modules.h"

namespace {

std::unique_ptr<Device> makePicture(const std::string& name) {
  return makeModuleDevice(moduleFile(runningExecutablePath(), kProgramModules, "tilo-pictures.so"),
                          name);
}

std::unique_ptr<Device> makeSpoolerDevice(const std::string& name) {
  return makeCupsDevice(name, kCupsAnswerSeconds, makePicture);
}

}  // namespace

TILO_MODULE_EXPORT const TiloModule* tiloModule(void) {
  static const TiloModule module = {
      TILO_MODULE_VERSION, module_side::deviceTable<makeSpoolerDevice>(), nullptr, nullptr};
  return &module;
}
