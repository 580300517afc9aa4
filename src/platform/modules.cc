// The loader of the modules and the program's side of their devices. A module stays loaded for
// the rest of the process: what it made lives on until the program's end.
#include "platform/modules.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <map>
#include <mutex>

namespace {

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

struct Loaded {
  const TiloModule* module = nullptr;
  std::string why;
};

Loaded open(const std::string& file) {
  // A bare name would be looked for along the library search path, which the environment sets:
  // only a path is loaded.
  if (file.find('/') == std::string::npos)
    return {nullptr, "the program's own directory is not known"};
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* error = dlerror();
    return {nullptr, error ? error : file + " cannot be opened"};
  }
  auto entry = reinterpret_cast<TiloModuleEntry>(dlsym(handle, TILO_MODULE_ENTRY));
  if (!entry)
    return {nullptr, file + " has no entry " TILO_MODULE_ENTRY ": it is no module of tilo"};
  const TiloModule* module = entry();
  if (!module) return {nullptr, file + " gives no table"};
  if (module->version != TILO_MODULE_VERSION) {
    return {nullptr, file + " is of revision " + std::to_string(module->version) +
                         " of the modules' door, and this tilo takes revision " +
                         std::to_string(TILO_MODULE_VERSION) +
                         ": it belongs to another build of tilo"};
  }
  return {module, {}};
}

// Every function of a table is there.
bool whole(const TiloDeviceTable* t) {
  return t && t->make && t->open && t->write && t->end && t->abandon && t->identity && t->note &&
         t->receipt && t->filePath && t->mayWait && t->setJobTitle && t->takeCopies && t->destroy;
}
bool whole(const TiloRenderTable* t) {
  return t && t->render && t->release;
}
bool whole(const TiloHighlightTable* t) {
  return t && t->make && t->hasLanguage && t->beginFile && t->styleLine && t->message && t->destroy;
}

const char* lacks(const TiloModule& module, ModulePart part) {
  switch (part) {
    case ModulePart::Devices:
      return whole(module.devices) ? nullptr : " has no whole table of devices";
    case ModulePart::Render:
      return whole(module.render) ? nullptr : " has no whole table of the render command";
    case ModulePart::Highlight:
      return whole(module.highlight) ? nullptr : " has no whole table of highlighting";
  }
  return " has no such part";
}

// A device whose module could not be had: it does not open, and says why.
class UnavailableDevice : public Device {
 public:
  UnavailableDevice(const std::string& name, const std::string& why) : Device(name) {
    setNote(why);
  }
  bool open() override { return false; }
  bool write(const char*, std::size_t) override { return false; }
  bool end() override { return false; }
};

// A device made in a module, as the program holds it: every call goes through the door, and
// the note of a call that failed becomes this device's note.
class ModuleDevice final : public Device {
 public:
  ModuleDevice(const std::string& name, const TiloDeviceTable& table, TiloDevice* device)
      : Device(name), table_(table), device_(device) {}
  ~ModuleDevice() override { table_.destroy(device_); }

  std::string filePath() const override { return text(table_.filePath(device_)); }
  bool open() override {
    table_.setJobTitle(device_, jobTitle().data(), jobTitle().size());
    return answer(table_.open(device_));
  }
  bool write(const char* data, std::size_t n) override {
    return answer(table_.write(device_, data, n));
  }
  bool mayWait() const override { return answer(table_.mayWait(device_)); }
  bool end() override { return answer(table_.end(device_)); }
  void abandon() override {
    table_.abandon(device_);
    takeNote();
  }
  bool identity(dev_t* device, ino_t* inode) const override {
    std::uint64_t d = 0, i = 0;
    if (!answer(table_.identity(device_, &d, &i))) return false;
    *device = static_cast<dev_t>(d);
    *inode = static_cast<ino_t>(i);
    return true;
  }
  std::string receipt() const override { return text(table_.receipt(device_)); }
  bool takeCopies(int copies) override { return table_.takeCopies(device_, copies) == 1; }

 private:
  // A device's notes speak of failures: a call that went well leaves the note as it is.
  bool answer(int answer) const {
    if (answer != 1) takeNote();
    return answer == 1;
  }
  std::string text(TiloText t) const {
    std::string s = moduleText(t);
    takeNote();
    return s;
  }
  void takeNote() const {
    const TiloText note = table_.note(device_);
    if (note.length > 0) const_cast<ModuleDevice*>(this)->setNote(moduleText(note));
  }

  const TiloDeviceTable& table_;
  TiloDevice* device_;
};

std::string baseName(const std::string& file) {
  return file.substr(file.rfind('/') + 1);
}

}  // namespace

std::string reason(char (&message)[kMessageSize]) {
  message[kMessageSize - 1] = '\0';
  return message[0] ? message : "the module gave no reason";
}

std::string moduleFile(const std::string& programPath, const char* installed,
                       const std::string& name) {
  const std::string dir = programPath.substr(0, programPath.rfind('/') + 1);
  const std::string beside = dir + name;
  if (dir.empty() || exists(beside)) return beside;
  const std::string there = dir + installed + name;
  return exists(there) ? there : beside;
}

const TiloModule* loadModule(const std::string& file, ModulePart part, std::string* why) {
  // The Printer Application's jobs load from threads of their own.
  static std::mutex mutex;
  static std::map<std::string, Loaded> modules;
  std::unique_lock<std::mutex> lock(mutex);
  auto [it, fresh] = modules.try_emplace(file);
  if (fresh) it->second = open(file);
  const Loaded& loaded = it->second;  // never erased, and never changed once made
  lock.unlock();
  if (!loaded.module) {
    *why = loaded.why;
    return nullptr;
  }
  if (const char* missing = lacks(*loaded.module, part)) {
    *why = file + missing;
    return nullptr;
  }
  return loaded.module;
}

std::unique_ptr<Device> makeModuleDevice(const std::string& file, const std::string& name) {
  std::string why;
  const TiloModule* module = loadModule(file, ModulePart::Devices, &why);
  if (!module) return unavailableDevice(name, baseName(file) + " cannot be loaded: " + why);
  char message[kMessageSize] = "";
  TiloDevice* device = module->devices->make(name.data(), name.size(), message, sizeof message);
  if (!device) {
    return unavailableDevice(name,
                             baseName(file) + " makes no device of this name: " + reason(message));
  }
  return std::make_unique<ModuleDevice>(name, *module->devices, device);
}

std::unique_ptr<Device> unavailableDevice(const std::string& name, const std::string& why) {
  return std::make_unique<UnavailableDevice>(name, why);
}
