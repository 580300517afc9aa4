// Saving the settings into the program file. The file is never written in place: a complete
// new copy is written beside it, flushed, given the original's permission bits and renamed over
// it, so that a failure at any point, or a signal that ends the run, leaves the original as it
// was and nothing beside it.
#include "ui/save_settings.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/settings_block.h"
#include "base/termination.h"
#include "platform/removed_on_signal.h"
#include "platform/retry.h"
#include "ui/front_end.h"
#include "ui/keys.h"
#include "ui/line_editor.h"
#include "ui/screen.h"

namespace {

constexpr const char* kSaved = "Settings successfully saved";
constexpr const char* kNotSaved = "Unable to save settings";
constexpr std::size_t kStoredNameLength = 80;  // what the block keeps of the user font name

const char* const kUnrecognised[] = {
    "TILO does not recognize the contents of the TILO.EXE file on",
    "your disk and can not continue.  ",
    " ",
    "Note: a program file that was compressed with an executable",
    "file compression utility (CUBIT, EXEPACK, LZEXE or the like)",
    "must be uncompressed before the options are saved.  It can",
    "be compressed again afterwards.",
    " ",
    "Press any\376key.",
    nullptr,
};

// The whole of a regular file; false when it cannot be opened or read.
bool readProgramFile(const std::string& path, std::string& contents) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  contents.clear();
  char buffer[65536];
  while (ok) {
    const ssize_t n = retryInterrupted([&] { return read(fd, buffer, sizeof buffer); });
    if (n < 0) ok = false;
    if (n <= 0) break;
    contents.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return ok;
}

bool writeAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n =
        retryInterrupted([&] { return write(fd, data.data() + done, data.size() - done); });
    if (n <= 0) return false;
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
  return fchmod(fd, mode) == 0 && fstat(fd, &copy) == 0 && (copy.st_mode & 07777) == mode;
}

// The new copy beside the program file while it is written: made by mkostemp, so private to
// the user (0600) until it gets the original's bits, and removed on every way out but the rename
// into place, a run ended by SIGINT, SIGTERM or SIGHUP included.
class NewCopy {
 public:
  explicit NewCopy(const std::string& directory) : path_(directory + ".tilo-save-XXXXXX") {
    // A signal between the making and the hold would leave the copy behind: those signals wait
    // until it is held, then remove it.
    sigset_t ending, before;
    sigemptyset(&ending);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, sig);
    pthread_sigmask(SIG_BLOCK, &ending, &before);
    fd_ = mkostemp(path_.data(), O_CLOEXEC);
    made_ = fd_ >= 0;
    if (made_ && !held_.hold(path_)) remove();  // a copy that is not held is not used
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }
  ~NewCopy() { remove(); }
  NewCopy(const NewCopy&) = delete;
  NewCopy& operator=(const NewCopy&) = delete;

  int fd() const { return fd_; }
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
  bool made_ = false;
  RemovedOnSignal held_;
};

// Writes a copy beside the file and renames it over the file. A file the user may not change
// (its permission bits, a read-only directory or file system) is left alone.
bool replaceFile(const std::string& path, const std::string& contents) {
  char resolved[PATH_MAX];
  if (!realpath(path.c_str(), resolved)) return false;
  const std::string target = resolved;
  struct stat st;
  if (stat(target.c_str(), &st) != 0 || access(target.c_str(), W_OK) != 0) return false;
  const std::string directory = target.substr(0, target.rfind('/') + 1);
  NewCopy copy(directory);
  if (copy.fd() < 0) return false;
  bool ok = writeAll(copy.fd(), contents) && keepOwnerAndMode(copy.fd(), st);
  ok = ok && fsync(copy.fd()) == 0;
  ok = copy.close() && ok;
  if (!ok || !copy.renameOver(target)) return false;
  const int dir = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    ::close(dir);
  }
  return true;
}

// The name without its trailing blanks, which are padding.
std::size_t nameLength(const char* name) {
  std::size_t n = std::strlen(name);
  while (n > 0 && name[n - 1] == ' ') --n;
  return n;
}

// A file without the block (a compressed program file): a note and one key.
void showUnrecognised(FrontEnd& run) {
  showMessageWindow(run, kUnrecognised, false);
  if (readKey(run.screen) == 0) readKey(run.screen);
}

}  // namespace

void saveSettings(FrontEnd& run) {
  if (nameLength(run.settings.userFontFile) > kStoredNameLength) {
    run.screenView.userLine(kNotSaved);  // the block would keep only a part of the name
    return;
  }
  std::string path = run.programPath;
  std::string contents;
  while (!readProgramFile(path, contents)) {
    if (fileNameDialog(run, path, FileNameKind::ProgramFile) == key::kF3) terminate(0);
  }
  run.programPath = path;
  const std::size_t at = findSettingsBlock(contents, std::string_view(run.block, kMarkerSize));
  if (at == std::string::npos) {
    showUnrecognised(run);
    run.screenView.userLine(kNotSaved);
    return;
  }
  // The block in memory is the stored form of this run too: what it shows from there (the
  // title) is what was saved.
  encodeSettings(run.settings, run.block);
  contents.replace(at, kBlockSize, run.block, kBlockSize);
  run.screenView.userLine(replaceFile(path, contents) ? kSaved : kNotSaved);
}
