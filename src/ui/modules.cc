// The program's modules: which device names are theirs, and --render through the pictures.
#include "ui/modules.h"

#include <memory>

#include "frame/run.h"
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
};

constexpr ModuleKind kModuleKinds[] = {
    {"pdf:", false, kPictures}, {"png:", false, kPictures}, {"png8:", false, kPictures},
#if TILO_HAVE_CUPS_DEVICE
    {"cups", true, kSpooler},   {"cups:", false, kSpooler},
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
      addDeviceKind({kind.prefix, makeFromModule, kind.exact});
    return true;
  }();
  (void)added;
}

void renderThroughModule(Run& run, const std::string& programPath, int argc,
                         const char* const* argv) {
  std::string why;
  const TiloModule* module =
      loadModule(moduleFile(programPath, kProgramModules, kPictures), ModulePart::Render, &why);
  if (!module) throw Termination{1, std::string(kPictures) + " cannot be loaded: " + why + "\n"};
  TiloRenderResult door{};
  char message[kMessageSize] = "";
  TiloRendering* rendering = module->render->render(argc, argv, &door, message, sizeof message);
  if (!rendering) {
    throw Termination{1,
                      std::string(kPictures) + " cannot render the job: " + reason(message) + "\n"};
  }
  RenderCommandResult result;
  result.code = door.code;
  result.text = moduleText(door.text);
  result.device = moduleText(door.device);
  result.note = moduleText(door.note);
  for (std::size_t i = 0; i < door.noteCount; ++i)
    result.notes.push_back(moduleText(door.notes[i]));
  module->render->release(rendering);
  run.settings.deviceName = result.device;  // pdf:- is standard output: messages go to stderr
  if (result.code == 1 || result.code == 4) throw Termination{result.code, result.text};
  if (result.code != 0) {
    setCurrentArg(run, result.device.c_str());
    run.terminationNote = result.note;
    terminate(run, result.code);
  }
  for (const std::string& note : result.notes) reportToUser(run, note);
  terminate(run, 0);
}
