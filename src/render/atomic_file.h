// A picture written under a temporary name beside its target and renamed over it only when it is
// complete. The temporary file is private (mode 0600) while it grows and is removed on every
// failure and when SIGINT, SIGTERM or SIGHUP end the process; the finished file has the mode of
// any new file (0666 less the umask).
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

#include "platform/removed_on_signal.h"

class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile() { abandon(); }
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // A new temporary file for the target; false with errno set.
  bool open(const std::string& target);
  // Buffered; false with errno set when the file cannot take the bytes.
  bool write(const void* data, std::size_t size);
  // Bytes written since open().
  std::size_t written() const { return written_; }
  // Flushes, closes, gives the file its mode (that of any new file unless told) and renames it
  // over the target; false with errno set when any of it failed (then the temporary file is gone
  // and the target is as it was).
  bool commit() { return commit(newFileMode()); }
  bool commit(unsigned mode);
  // Removes the temporary file; the target is as it was.
  void abandon();
  bool isOpen() const { return fd_ >= 0; }
  bool identity(dev_t* device, ino_t* inode) const;

 private:
  bool drain();
  bool writeAll(const unsigned char* data, std::size_t size);

  std::string target_, temp_;
  RemovedOnSignal held_;
  int fd_ = -1;
  std::size_t used_ = 0, written_ = 0;
  unsigned char buffer_[1 << 16];
};

// SIGINT, SIGTERM and SIGHUP wait while it lives (a file is held from the moment it exists; the
// sides of a job take their names all together), and arrive when it goes.
class SignalsHeldBack {
 public:
  SignalsHeldBack();
  ~SignalsHeldBack();
  SignalsHeldBack(const SignalsHeldBack&) = delete;
  SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;

 private:
  sigset_t before_;
};

// Makes a new private file (mode 0600) from a mkstemps template whose last `suffix` characters
// stay as they are, held for removal on the signals from the moment it exists: its descriptor,
// or -1 with errno set.
int makeHeldFile(std::string* path, int suffix, RemovedOnSignal* held);

// The file a picture of that name replaces: where a symbolic link leads (so that the link, such
// as /dev/stdout, stays a link), else the name itself.
std::string pastLinks(const std::string& target);

// Why a picture cannot take a name by a rename, or empty when it can: nothing is there yet, or a
// file (a device node, a pipe or a folder under the name would be swapped for a file, or cannot
// be replaced at all).
std::string whyNotReplaceable(const std::string& target);
