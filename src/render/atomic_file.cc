// The temporary name is the target's with six random characters after a dot, so that it lies in
// the target's folder (a rename never crosses file systems) and never in $TMPDIR.
#include "render/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/retry.h"

SignalsHeldBack::SignalsHeldBack() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, sig);
  sigprocmask(SIG_BLOCK, &signals, &before_);
}

SignalsHeldBack::~SignalsHeldBack() {
  const int saved = errno;
  sigprocmask(SIG_SETMASK, &before_, nullptr);
  errno = saved;
}

int makeHeldFile(std::string* path, int suffix, RemovedOnSignal* held) {
  const SignalsHeldBack wait;
  const int fd = ::mkostemps(path->data(), suffix, O_CLOEXEC);
  if (fd < 0 || held->hold(*path)) return fd;
  ::close(fd);
  ::unlink(path->c_str());
  errno = ENAMETOOLONG;
  return -1;
}

std::string pastLinks(const std::string& target) {
  struct stat st;
  if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
  char* real = ::realpath(target.c_str(), nullptr);
  if (!real) return target;  // a link to nothing yet: the picture takes the link's place
  std::string path(real);
  std::free(real);
  return path;
}

bool AtomicFile::open(const std::string& target) {
  abandon();
  target_ = pastLinks(target);
  temp_ = target_ + ".XXXXXX";
  fd_ = makeHeldFile(&temp_, 0, &held_);
  if (fd_ < 0) {
    temp_.clear();
    return false;
  }
  used_ = written_ = 0;
  return true;
}

bool AtomicFile::write(const void* data, std::size_t size) {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  const auto* bytes = static_cast<const unsigned char*>(data);
  written_ += size;
  if (used_ + size > sizeof buffer_) {
    if (!drain()) return false;
    if (size > sizeof buffer_) return writeAll(bytes, size);
  }
  std::memcpy(buffer_ + used_, bytes, size);
  used_ += size;
  return true;
}

bool AtomicFile::commit(unsigned mode) {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  bool ok = drain();
  int saved = errno;
  if (ok && ::fchmod(fd_, static_cast<mode_t>(mode)) != 0) {
    ok = false;
    saved = errno;
  }
  // A close interrupted by a signal has still closed the descriptor; only a real error counts.
  if (::close(fd_) != 0 && errno != EINTR && ok) {
    ok = false;
    saved = errno;
  }
  fd_ = -1;
  if (ok && ::rename(temp_.c_str(), target_.c_str()) != 0) {
    ok = false;
    saved = errno;
  }
  if (!ok) ::unlink(temp_.c_str());
  held_.release();
  temp_.clear();
  errno = saved;
  return ok;
}

void AtomicFile::abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  held_.release();
  temp_.clear();
  used_ = 0;
}

bool AtomicFile::identity(dev_t* device, ino_t* inode) const {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return false;
  *device = st.st_dev;
  *inode = st.st_ino;
  return true;
}

bool AtomicFile::drain() {
  const bool ok = writeAll(buffer_, used_);
  used_ = 0;
  return ok;
}

bool AtomicFile::writeAll(const unsigned char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = retryInterrupted([&] { return ::write(fd_, data, size); });
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::string whyNotReplaceable(const std::string& target) {
  struct stat st;
  if (::stat(target.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
  return S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file";
}
