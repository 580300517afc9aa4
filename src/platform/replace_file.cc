// Replacing a file whole. The copy is made by mkostemp, held for removal on SIGINT, SIGTERM and
// SIGHUP from the moment it exists, and removed on every way out but the rename into place.
#include "platform/replace_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/removed_on_signal.h"
#include "platform/retry.h"

namespace {

// The reason of the call that just failed.
bool failed(std::string* reason, int error = errno) {
  *reason = std::strerror(error != 0 ? error : EIO);
  return false;
}

bool writeAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n =
        retryInterrupted([&] { return write(fd, data.data() + done, data.size() - done); });
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Gives the copy the original's owner, group and every mode bit. The owner comes first: a change
// of owner clears the set-user-ID and set-group-ID bits. A copy that cannot be made the same
// (another user's file, a group the user is not in) is not put in the original's place.
bool keepOwnerAndMode(int fd, const struct stat& original) {
  struct stat copy;
  if (fstat(fd, &copy) != 0) return false;
  if ((copy.st_uid != original.st_uid || copy.st_gid != original.st_gid) &&
      fchown(fd, original.st_uid, original.st_gid) != 0) {
    return false;
  }
  const mode_t mode = original.st_mode & 07777;
  if (fchmod(fd, mode) != 0 || fstat(fd, &copy) != 0) return false;
  if ((copy.st_mode & 07777) != mode) {
    errno = EPERM;
    return false;
  }
  return true;
}

// The new copy beside the file while it is written.
class NewCopy {
 public:
  explicit NewCopy(const std::string& folder) : path_(folder + kReplacingCopyPrefix + "XXXXXX") {
    // A signal between the making and the hold would leave the copy behind: those signals wait
    // until it is held, then remove it.
    sigset_t ending, before;
    sigemptyset(&ending);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, sig);
    pthread_sigmask(SIG_BLOCK, &ending, &before);
    fd_ = mkostemp(path_.data(), O_CLOEXEC);
    error_ = fd_ < 0 ? errno : 0;
    made_ = fd_ >= 0;
    if (made_ && !held_.hold(path_)) {
      remove();  // a copy that is not held is not used
      error_ = kNotHeld;
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }
  ~NewCopy() { remove(); }
  NewCopy(const NewCopy&) = delete;
  NewCopy& operator=(const NewCopy&) = delete;

  // Why there is no copy: errno of its making, or kNotHeld.
  static constexpr int kNotHeld = -1;
  int fd() const { return fd_; }
  int error() const { return error_; }
  // Closes the copy; false when what was written may not all have arrived.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }
  // Renames the closed copy over the target; from then on it is the target's.
  bool renameOver(const std::string& target) {
    if (rename(path_.c_str(), target.c_str()) != 0) return false;
    made_ = false;
    held_.release();
    return true;
  }

 private:
  void remove() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (made_) unlink(path_.c_str());
    made_ = false;
    held_.release();
  }

  std::string path_;
  int fd_ = -1;
  int error_ = 0;
  bool made_ = false;
  RemovedOnSignal held_;
};

}  // namespace

bool replaceFileWhole(const std::string& path, const std::string& contents, std::string* reason) {
  std::string target = path;
  char resolved[PATH_MAX];
  struct stat st;
  bool exists = true;
  if (realpath(path.c_str(), resolved)) {
    target = resolved;
  } else if (errno == ENOENT) {
    exists = false;  // a new file (or a link that leads to none: the link gives way to it)
  } else {
    return failed(reason);
  }
  if (exists) {
    if (stat(target.c_str(), &st) != 0) return failed(reason);
    if (!S_ISREG(st.st_mode)) return failed(reason, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    // A file the user may not change (its permission bits, a read-only file system) is left
    // alone, even where the folder would let a copy take its place.
    if (access(target.c_str(), W_OK) != 0) return failed(reason);
  }
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  NewCopy copy(folder);
  if (copy.fd() < 0 && copy.error() == NewCopy::kNotHeld) {
    *reason = "its new copy could not be held for removal on a signal";
    return false;
  }
  if (copy.fd() < 0) return failed(reason, copy.error());
  bool ok = writeAll(copy.fd(), contents) &&
            (exists ? keepOwnerAndMode(copy.fd(), st) : fchmod(copy.fd(), newFileMode()) == 0) &&
            fsync(copy.fd()) == 0;
  int error = ok ? 0 : errno;
  if (!copy.close() && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) return failed(reason, error);
  if (!copy.renameOver(target)) return failed(reason);
  const int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    ::close(dir);
  }
  return true;
}

bool makeFoldersFor(const std::string& path, std::string* reason) {
  for (std::size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
    const std::string folder = path.substr(0, at);
    if (mkdir(folder.c_str(), 0700) == 0) continue;
    if (errno != EEXIST) return failed(reason);
    struct stat st;
    if (stat(folder.c_str(), &st) != 0) return failed(reason);
    if (!S_ISDIR(st.st_mode)) return failed(reason, ENOTDIR);
  }
  return true;
}
