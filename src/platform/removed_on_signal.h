// Files that must not outlive a run ended by SIGINT, SIGTERM or SIGHUP: the copy of a file that
// is written beside it and renamed into place when complete. While a path is held, those signals
// remove it, then take the action they had before (another handler, or the end of the process).
#pragma once

#include <string>

class RemovedOnSignal {
 public:
  RemovedOnSignal() = default;
  explicit RemovedOnSignal(const std::string& path) { hold(path); }
  ~RemovedOnSignal() { release(); }
  RemovedOnSignal(const RemovedOnSignal&) = delete;
  RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;

  // From now on a signal removes `path` (made absolute, so that it means the same file in the
  // handler). False when it cannot be held: too many held at once, or a name too long.
  bool hold(const std::string& path);
  // The same for a folder of the caller's own: a signal removes the files in it, then the folder.
  bool holdFolder(const std::string& path);
  // The path is the caller's again: renamed into place, or removed by the caller.
  void release();
  bool held() const { return slot_ >= 0; }

 private:
  int slot_ = -1;
};

// Removes every held path now; async-signal-safe, for another handler of these signals.
void removeHeldFilesNow();

// The mode a new file gets from open(2) with 0666 under the current umask.
unsigned newFileMode();
