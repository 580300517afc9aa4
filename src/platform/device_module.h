// Devices whose code lives in a module of their own, loaded only by a run that uses one, so that
// every other run is spared the libraries under them (cairo, the CUPS client and theirs). Both
// sides agree on the entry point and its revision; nothing throws across the edge.
#pragma once

#include <exception>
#include <memory>
#include <string>

#include "platform/device.h"

// extern "C" Device* tiloMakeDevice(int interface, const char* name): the module's device for
// the name, or null when it is none of the module's kinds.
inline constexpr int kDeviceModuleInterface = 1;
inline constexpr const char* kDeviceModuleEntry = "tiloMakeDevice";

// A module's device as the program holds it: every call goes to the device made in the module,
// and whatever the module would throw becomes a failure with its reason.
class GuardedDevice : public Device {
 public:
  explicit GuardedDevice(std::unique_ptr<Device> inner)
      : Device(inner->name()), inner_(std::move(inner)) {}

  std::string filePath() const override {
    return guard([&] { return inner_->filePath(); }, std::string());
  }
  bool open() override {
    inner_->setJobTitle(jobTitle());
    return guard([&] { return inner_->open(); }, false);
  }
  bool write(const char* data, std::size_t n) override {
    return guard([&] { return inner_->write(data, n); }, false);
  }
  bool mayWait() const override {
    return guard([&] { return inner_->mayWait(); }, false);
  }
  bool end() override {
    return guard([&] { return inner_->end(); }, false);
  }
  void abandon() override {
    guard(
        [&] {
          inner_->abandon();
          return true;
        },
        false);
  }
  bool identity(dev_t* device, ino_t* inode) const override {
    return guard([&] { return inner_->identity(device, inode); }, false);
  }
  std::string receipt() const override {
    return guard([&] { return inner_->receipt(); }, std::string());
  }

 private:
  template <typename Call, typename Value>
  Value guard(Call call, Value failed) const {
    try {
      Value value = call();
      if (!inner_->note().empty()) const_cast<GuardedDevice*>(this)->setNote(inner_->note());
      return value;
    } catch (const std::exception& e) {
      const_cast<GuardedDevice*>(this)->setNote(e.what());
    } catch (...) {
      const_cast<GuardedDevice*>(this)->setNote("the device failed");
    }
    return failed;
  }

  std::unique_ptr<Device> inner_;
};
