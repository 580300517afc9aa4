// Standard output as a device. SIGPIPE is ignored by the program, so a reader that goes away is
// an EPIPE here, a failed job rather than a killed process.
#include "devices/stdout_device.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/retry.h"

StdoutDevice::~StdoutDevice() {
  if (fd_ >= 0) ::close(fd_);
}

bool StdoutDevice::open() {
  if (fd_ >= 0) return true;
  fd_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (fd_ < 0) {
    setNote(std::string("standard output is not open: ") + std::strerror(errno));
    return false;
  }
  struct stat st;
  regular_ = fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
  return true;
}

void StdoutDevice::failed(int error) {
  if (failed_) return;
  failed_ = true;
  if (error == EPIPE) {
    setNote("standard output: the program reading it went away before the job was written");
  } else {
    setNote(std::string("standard output: ") + std::strerror(error));
  }
}

bool StdoutDevice::write(const char* data, std::size_t n) {
  if (fd_ < 0 || failed_) return false;
  while (n > 0) {
    const ssize_t w = retryInterrupted([&] { return ::write(fd_, data, n); });
    if (w <= 0) {
      failed(w < 0 ? errno : ENOSPC);
      return false;
    }
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

bool StdoutDevice::end() {
  if (fd_ < 0) return false;
  // A close interrupted by a signal has still closed the descriptor; only a real error counts.
  if (::close(fd_) != 0 && errno != EINTR) failed(errno);
  fd_ = -1;
  return !failed_;
}

bool StdoutDevice::identity(dev_t* device, ino_t* inode) const {
  struct stat st;
  if (fd_ < 0 || fstat(fd_, &st) != 0) return false;
  *device = st.st_dev;
  *inode = st.st_ino;
  return true;
}
