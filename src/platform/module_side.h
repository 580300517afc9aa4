// The modules' side of the door (platform/module_door.h): the program's own kinds of object
// behind its C functions. Every call runs in a guard that turns whatever the module's code throws
// into a failed result with its reason, so that nothing is ever thrown into the program. Compiled
// into the modules, never into the program.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "platform/device.h"
#include "platform/module_door.h"

// The one symbol a module exports (its build hides all others).
#define TILO_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

namespace module_side {

// Copies text into the caller's buffer of `size` bytes, cut to fit, with a NUL after it.
inline void putMessage(char* message, std::size_t size, std::string_view text) noexcept {
  if (!message || size == 0) return;
  const std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(message, text.data(), n);
  message[n] = '\0';
}

inline TiloText textOf(const std::string& s) noexcept {
  return {s.data(), s.size()};
}

inline void remember(std::string* why, const char* what) noexcept {
  try {
    *why = what;
  } catch (...) {
    why->clear();  // no room even for the reason
  }
}

// Runs call(); false, with what it threw in *why, when it threw.
template <typename Call>
bool guarded(std::string* why, Call call) noexcept {
  try {
    call();
    return true;
  } catch (const std::exception& e) {
    remember(why, e.what());
  } catch (...) {
    remember(why, "the module failed");
  }
  return false;
}

}  // namespace module_side

// A device of the module as the program holds it: the device and the texts it gave out.
struct TiloDevice {
  std::unique_ptr<Device> device;
  std::string failure;  // what the first call that threw said: the job's failure
  std::string text;     // what receipt or filePath last gave
};

namespace module_side {

using DeviceMaker = std::unique_ptr<Device> (*)(const std::string& name);

// Runs a call of the device; false when it threw. What the first such call said stays the
// device's note: the calls after it (its end) only fail in its wake.
template <typename Call>
bool deviceGuarded(TiloDevice* d, Call call) noexcept {
  std::string why;
  if (guarded(&why, [&] { call(*d->device); })) return true;
  if (d->failure.empty()) d->failure.swap(why);
  return false;
}

// A call of the device that answers true or false; false when it threw.
template <typename Call>
int deviceCall(TiloDevice* d, Call call) noexcept {
  bool answer = false;
  return deviceGuarded(d, [&](Device& v) { answer = call(v); }) && answer ? 1 : 0;
}

template <typename Call>
TiloText deviceText(TiloDevice* d, Call call) noexcept {
  if (!deviceGuarded(d, [&](Device& v) { d->text = call(v); })) d->text.clear();
  return textOf(d->text);
}

// The table of the devices that `make` makes (null for a name that is none of them).
template <DeviceMaker make>
const TiloDeviceTable* deviceTable() {
  static constexpr TiloDeviceTable table = {
      [](const char* name, size_t nameLength, char* message, size_t size) noexcept {
        TiloDevice* made = nullptr;
        std::string why = "the module makes no device of that name";
        guarded(&why, [&] {
          std::unique_ptr<Device> device = make(std::string(name, nameLength));
          if (device) made = new TiloDevice{std::move(device), {}, {}};
        });
        if (!made) putMessage(message, size, why);
        return made;
      },
      [](TiloDevice* d) noexcept { return deviceCall(d, [](Device& v) { return v.open(); }); },
      [](TiloDevice* d, const char* data, size_t length) noexcept {
        return deviceCall(d, [&](Device& v) { return v.write(data, length); });
      },
      [](TiloDevice* d) noexcept { return deviceCall(d, [](Device& v) { return v.end(); }); },
      [](TiloDevice* d) noexcept {
        deviceCall(d, [](Device& v) {
          v.abandon();
          return true;
        });
      },
      [](TiloDevice* d, uint64_t* fileDevice, uint64_t* inode) noexcept {
        return deviceCall(d, [&](Device& v) {
          dev_t dev = 0;
          ino_t ino = 0;
          if (!v.identity(&dev, &ino)) return false;
          *fileDevice = dev;
          *inode = ino;
          return true;
        });
      },
      [](TiloDevice* d) noexcept {
        return d->failure.empty() ? textOf(d->device->note()) : textOf(d->failure);
      },
      [](TiloDevice* d) noexcept { return deviceText(d, [](Device& v) { return v.receipt(); }); },
      [](TiloDevice* d) noexcept { return deviceText(d, [](Device& v) { return v.filePath(); }); },
      [](TiloDevice* d) noexcept { return deviceCall(d, [](Device& v) { return v.mayWait(); }); },
      [](TiloDevice* d, const char* title, size_t length) noexcept {
        deviceCall(d, [&](Device& v) {
          v.setJobTitle(std::string(title, length));
          return true;
        });
      },
      [](TiloDevice* d, int copies) noexcept {
        return deviceCall(d, [&](Device& v) { return v.takeCopies(copies); });
      },
      [](TiloDevice* d) noexcept { delete d; },
  };
  return &table;
}

}  // namespace module_side
