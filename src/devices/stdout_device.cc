// Standard output as a device. SIGPIPE is ignored by the program, so a reader that goes away is
// an EPIPE here, a failed job rather than a killed process.
#include "devices/stdout_device.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

bool StdoutDevice::open() {
  if (fd() >= 0) return true;
  const int fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (fd < 0) {
    setNote(std::string("standard output is not open: ") + std::strerror(errno));
    return false;
  }
  adopt(fd);
  return true;
}

void StdoutDevice::writeFailed(int error) {
  if (error == EPIPE) {
    setNote("standard output: the program reading it went away before the job was written");
  } else {
    setNote(std::string("standard output: ") + std::strerror(error));
  }
}
