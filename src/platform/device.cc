// Files and device nodes as devices of a job.
#include "platform/device.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/retry.h"

FileDevice::FileDevice(std::string name, std::string path, bool create)
    : Device(std::move(name)), path_(std::move(path)), create_(create) {}

FileDevice::FileDevice(std::string name, int fd) : Device(std::move(name)) {
  adopt(fd);
}

void FileDevice::adopt(int fd) {
  fd_ = fd;
  struct stat st;
  regular_ = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

FileDevice::~FileDevice() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileDevice::open() {
  if (fd_ >= 0) return true;
  if (path_.empty()) {
    openFailed(ENOENT);
    return false;
  }
  const int flags = O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY | (create_ ? O_CREAT : 0);
  const int fd = retryInterrupted([&] { return ::open(path_.c_str(), flags, 0666); });
  if (fd < 0) {
    const int error = errno;
    openFailed(error);
    if (note().empty()) setNote(path_ + ": " + std::strerror(error));
    return false;
  }
  adopt(fd);
  return true;
}

bool FileDevice::write(const char* data, std::size_t n) {
  if (fd_ < 0 || failed_) return false;
  while (n > 0) {
    ssize_t w = retryInterrupted([&] { return ::write(fd_, data, n); });
    if (w <= 0) {
      failed_ = true;
      noteWriteFailure(w < 0 ? errno : ENOSPC);
      return false;
    }
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

bool FileDevice::end() {
  if (fd_ < 0) return false;
  // A close interrupted by a signal has still closed the descriptor; only a real error counts.
  const bool closed = ::close(fd_) == 0 || errno == EINTR;
  fd_ = -1;
  if (!closed && !failed_) {
    failed_ = true;
    noteWriteFailure(errno);
  }
  return !failed_;
}

void FileDevice::noteWriteFailure(int error) {
  writeFailed(error);
  if (note().empty()) setNote((path_.empty() ? name() : path_) + ": " + std::strerror(error));
}

bool FileDevice::identity(dev_t* device, ino_t* inode) const {
  struct stat st;
  if (fd_ < 0 || fstat(fd_, &st) != 0) return false;
  *device = st.st_dev;
  *inode = st.st_ino;
  return true;
}
