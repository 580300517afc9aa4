// A device that appends every byte to a string that outlives it, for the tests: the printer of a
// test run, a stream whose bytes a test reads back.
#pragma once

#include <memory>
#include <string>

#include "platform/device.h"
#include "platform/out_stream.h"

class MemoryDevice : public Device {
 public:
  explicit MemoryDevice(std::string* sink) : Device("memory"), sink_(sink) {}
  bool open() override { return true; }
  bool write(const char* data, std::size_t n) override {
    sink_->append(data, n);
    return true;
  }
  bool end() override { return true; }

 private:
  std::string* sink_;
};

// The stream's bytes are appended to *sink as it flushes.
inline void attachMemory(OutStream& stream, std::string* sink) {
  stream.attach(std::make_unique<MemoryDevice>(sink));
}
