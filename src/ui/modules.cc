// The program's modules: which device names are theirs, and --render through the pictures.
#include "ui/modules.h"

#include <memory>

#include "base/termination.h"
#include "platform/devices.h"
#include "platform/modules.h"
#include "render/picture_device.h"

namespace {

constexpr const char* kPictures = "tilo-pictures.so";
constexpr const char* kSpooler = "tilo-spooler.so";

struct ModuleKind {
  const char* prefix;
  bool exact;
  const char* module;
  bool (*onStandardOutput)(const std::string& name) = nullptr;
};

const ModuleKind kModuleKinds[] = {
    {"pdf:", false, kPictures, &picturesOnStandardOutput},
    {"png:", false, kPictures, &picturesOnStandardOutput},
    {"png8:", false, kPictures, &picturesOnStandardOutput},
#if TILO_HAVE_CUPS_DEVICE
    {"cups", true, kSpooler},
    {"cups:", false, kSpooler},
#endif
};

std::string& programPathOfKinds() {
  static std::string path;
  return path;
}

// Always a device: a name of a module's kind is never a file, whatever the module does.
std::unique_ptr<Device> makeFromModule(const std::string& name) {
  for (const ModuleKind& kind : kModuleKinds) {
    if (kind.exact ? name != kind.prefix : !name.starts_with(kind.prefix)) continue;
    return makeModuleDevice(moduleFile(programPathOfKinds(), kProgramModules, kind.module), name);
  }
  return nullptr;
}

}  // namespace

void addModuleDeviceKinds(const std::string& programPath) {
  static const bool added = [&] {
    programPathOfKinds() = programPath;
    for (const ModuleKind& kind : kModuleKinds)
      addDeviceKind({kind.prefix, makeFromModule, kind.exact, kind.onStandardOutput});
    return true;
  }();
  (void)added;
}

void renderThroughModule(Settings& settings, JobView& view, const std::string& programPath,
                         int argc, const char* const* argv) {
  std::string why;
  const TiloModule* module =
      loadModule(moduleFile(programPath, kProgramModules, kPictures), ModulePart::Render, &why);
  if (!module) finishWithText(std::string(kPictures) + " cannot be loaded: " + why + "\n", 1);
  TiloRenderResult door{};
  char message[kMessageSize] = "";
  TiloRendering* rendering = module->render->render(argc, argv, &door, message, sizeof message);
  if (!rendering) {
    finishWithText(std::string(kPictures) + " cannot render the job: " + reason(message) + "\n", 1);
  }
  RenderCommandResult result;
  result.code = door.code;
  result.text = moduleText(door.text);
  result.device = moduleText(door.device);
  result.note = moduleText(door.note);
  for (std::size_t i = 0; i < door.noteCount; ++i)
    result.notes.push_back(moduleText(door.notes[i]));
  module->render->release(rendering);
  settings.deviceName = result.device;  // pdf:- is standard output: messages go to stderr
  if (result.code == 1 || result.code == 4) finishWithText(result.text, result.code);
  if (result.code != 0) {
    terminate(result.code, result.device.c_str(), result.note);
  }
  for (const std::string& note : result.notes) view.userLine(note);
  terminate(0);
}
