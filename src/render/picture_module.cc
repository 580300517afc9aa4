// The pictures module: the picture devices and the --render command for a program that loads
// them only when a run makes pictures (platform/device_module.h).
#include "platform/device_module.h"
#include "render/picture_device.h"

#define TILO_MODULE_ENTRY extern "C" __attribute__((visibility("default")))

TILO_MODULE_ENTRY Device* tiloMakeDevice(int interface, const char* name) {
  if (interface != kDeviceModuleInterface) return nullptr;
  try {
    std::unique_ptr<Device> device = makePictureDevice(name);
    return device ? new GuardedDevice(std::move(device)) : nullptr;
  } catch (...) {
    return nullptr;
  }
}

TILO_MODULE_ENTRY bool tiloRenderCommand(int interface, int argc, const char* const* argv,
                                         RenderCommandResult* result) {
  if (interface != kDeviceModuleInterface) return false;
  try {
    *result = renderCommand(argc, argv);
    return true;
  } catch (...) {
    return false;
  }
}
