// A fixed table of paths, written only outside the handler and read only by it: no allocation,
// no lock, nothing but system calls in the handler.
#include "platform/removed_on_signal.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr int kSlots = 8;

struct Slot {
  volatile sig_atomic_t used = 0;
  volatile sig_atomic_t folder = 0;
  char path[PATH_MAX];
};

// The files directly inside a folder, then the folder: system calls only.
void removeFolder(const char* path) {
  const int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    alignas(8) char entries[4096];
    for (;;) {
      const long n = syscall(SYS_getdents64, fd, entries, sizeof entries);
      if (n <= 0) break;
      for (long at = 0; at < n;) {
        // struct linux_dirent64, 8-byte aligned: inode, offset, record length, type, name.
        const auto length = *reinterpret_cast<const unsigned short*>(entries + at + 16);
        const char* name = entries + at + 19;
        const bool dots = name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
        if (!dots) unlinkat(fd, name, 0);
        if (length == 0) break;
        at += length;
      }
    }
    close(fd);
  }
  rmdir(path);
}
Slot slots[kSlots];
struct sigaction previous[kSignalCount];
volatile sig_atomic_t handling = 0;

void onSignal(int sig);

// The handler goes in for each signal whose action is not already it, keeping that action to
// take afterwards. A signal that is ignored (nohup) stays ignored.
void installHandler() {
  for (int i = 0; i < kSignalCount; ++i) {
    struct sigaction current {};
    if (sigaction(kSignals[i], nullptr, &current) != 0) continue;
    if (current.sa_handler == onSignal || current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : kSignals) sigaddset(&action.sa_mask, sig);
    previous[i] = current;
    sigaction(kSignals[i], &action, nullptr);
  }
}

void onSignal(int sig) {
  removeHeldFilesNow();
  int i = 0;
  while (i < kSignalCount && kSignals[i] != sig) ++i;
  // The earlier action, when it was a handler of its own (the terminal's), runs next; otherwise,
  // or when the chain comes back here, the default ends the process. The signal is blocked
  // here, so it arrives again as soon as this handler returns.
  const bool chain = !handling && i < kSignalCount && !(previous[i].sa_flags & SA_SIGINFO) &&
                     previous[i].sa_handler != SIG_DFL && previous[i].sa_handler != SIG_IGN;
  handling = 1;
  if (chain) {
    sigaction(sig, &previous[i], nullptr);
  } else {
    signal(sig, SIG_DFL);
  }
  raise(sig);
}

}  // namespace

bool RemovedOnSignal::holdFolder(const std::string& path) {
  if (!hold(path)) return false;
  slots[slot_].folder = 1;
  return true;
}

bool RemovedOnSignal::hold(const std::string& path) {
  release();
  std::string absolute = path;
  if (absolute.empty() || absolute[0] != '/') {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return false;
    absolute = std::string(cwd) + "/" + path;
  }
  if (absolute.size() >= PATH_MAX) return false;
  for (int i = 0; i < kSlots; ++i) {
    if (slots[i].used) continue;
    std::memcpy(slots[i].path, absolute.c_str(), absolute.size() + 1);
    slots[i].folder = 0;
    slots[i].used = 1;
    slot_ = i;
    installHandler();
    return true;
  }
  return false;
}

void RemovedOnSignal::release() {
  if (slot_ >= 0) slots[slot_].used = 0;
  slot_ = -1;
}

void removeHeldFilesNow() {
  for (Slot& slot : slots) {
    if (slot.used && slot.folder) {
      removeFolder(slot.path);
    } else if (slot.used) {
      unlink(slot.path);
    }
    slot.used = 0;
  }
}

unsigned newFileMode() {
  const mode_t mask = umask(022);
  umask(mask);
  return 0666 & ~mask;
}
