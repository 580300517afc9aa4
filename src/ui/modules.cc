// Loading the modules of the program at run time.
#include "ui/modules.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <map>
#include <memory>
#include <string_view>

#include "frame/run.h"
#include "platform/device_module.h"
#include "platform/devices.h"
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

struct Loaded {
  void* handle = nullptr;
  std::string error;
};

// Each module is loaded once and stays for the rest of the process.
const Loaded& load(const std::string& programPath, const char* name) {
  static std::map<std::string, Loaded> modules;
  auto [it, fresh] = modules.try_emplace(name);
  if (!fresh) return it->second;
  const std::string file = moduleFile(programPath, name);
  if (file.find('/') == std::string::npos) {
    it->second.error =
        std::string(name) + " cannot be loaded: the program's own directory is not known";
    return it->second;
  }
  it->second.handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!it->second.handle) {
    const char* error = dlerror();
    it->second.error = std::string(name) + " cannot be loaded: " + (error ? error : file);
  }
  return it->second;
}

template <typename Entry>
Entry entryOf(const Loaded& module, const char* name) {
  return module.handle ? reinterpret_cast<Entry>(dlsym(module.handle, name)) : nullptr;
}

// A device whose module could not be had: it does not open, and says why.
class MissingDevice : public Device {
 public:
  MissingDevice(const std::string& name, const std::string& why) : Device(name) { setNote(why); }
  bool open() override { return false; }
  bool write(const char*, std::size_t) override { return false; }
  bool end() override { return false; }
};

std::unique_ptr<Device> makeFromModule(const std::string& name) {
  for (const ModuleKind& kind : kModuleKinds) {
    if (kind.exact ? name != kind.prefix : !name.starts_with(kind.prefix)) continue;
    const Loaded& module = load(programPathOfKinds(), kind.module);
    using Entry = Device* (*)(int, const char*);
    Entry entry = entryOf<Entry>(module, kDeviceModuleEntry);
    if (!entry) {
      return std::make_unique<MissingDevice>(
          name, module.error.empty()
                    ? std::string(kind.module) + " does not belong to this build of tilo"
                    : module.error);
    }
    return std::unique_ptr<Device>(entry(kDeviceModuleInterface, name.c_str()));
  }
  return nullptr;
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

}  // namespace

std::string moduleFile(const std::string& programPath, const std::string& name) {
  const std::string dir = programPath.substr(0, programPath.rfind('/') + 1);
  const std::string beside = dir + name;
  if (dir.empty() || exists(beside)) return beside;
  const std::string installed = dir + "../lib/tilo/" + name;
  return exists(installed) ? installed : beside;
}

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
  const Loaded& module = load(programPath, kPictures);
  using Entry = bool (*)(int, int, const char* const*, RenderCommandResult*);
  Entry entry = entryOf<Entry>(module, kRenderCommandEntry);
  RenderCommandResult result;
  if (!entry || !entry(kDeviceModuleInterface, argc, argv, &result)) {
    throw Termination{1, (module.error.empty() ? std::string(kPictures) + " cannot render the job"
                                               : module.error) +
                             "\n"};
  }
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
