// Standard output as the printer: the job goes down a pipe (to lp, a filter, a file the shell
// opened). Nothing else of the run may reach standard output then.
#pragma once

#include <sys/types.h>

#include <cstddef>

#include "platform/device.h"

inline constexpr const char* kStandardOutputName = "-";

// Writes through a duplicate of descriptor 1, so that its end closes only the duplicate:
// descriptor 1 stays open and nothing opened later can take its number and receive bytes meant
// for somewhere else.
class StdoutDevice : public Device {
 public:
  StdoutDevice() : Device(kStandardOutputName) {}
  ~StdoutDevice() override;

  bool open() override;
  bool write(const char* data, std::size_t n) override;
  bool mayWait() const override { return !regular_; }
  bool end() override;
  // The file the shell opened for standard output, so that a job appended to one of its own
  // input files never reads what it writes.
  bool identity(dev_t* device, ino_t* inode) const override;

 private:
  void failed(int error);

  int fd_ = -1;
  bool regular_ = false;
  bool failed_ = false;
};
