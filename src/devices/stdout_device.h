// Standard output as the printer: the job goes down a pipe (to lp, a filter, a file the shell
// opened). Nothing else of the run may reach standard output then.
#pragma once

#include <string>

#include "platform/device.h"

inline constexpr const char* kStandardOutputName = "-";

// Writes through a duplicate of descriptor 1, so that its end closes only the duplicate:
// descriptor 1 stays open and nothing opened later can take its number and receive bytes meant
// for somewhere else.
// Its identity is the file the shell opened for standard output, so that a job appended to one
// of its own input files never reads what it writes.
class StdoutDevice : public FileDevice {
 public:
  StdoutDevice() : FileDevice(kStandardOutputName, std::string(), false) {}

  bool open() override;

 protected:
  void writeFailed(int error) override;
};
