// The spooler module: the CUPS devices for a program that loads the CUPS client library only when
// a run prints through it (platform/device_module.h).
#include "devices/cups_device.h"
#include "platform/device_module.h"

extern "C" __attribute__((visibility("default"))) Device* tiloMakeDevice(int interface,
                                                                         const char* name) {
  if (interface != kDeviceModuleInterface) return nullptr;
  try {
    return new GuardedDevice(makeCupsDevice(name));
  } catch (...) {
    return nullptr;
  }
}
