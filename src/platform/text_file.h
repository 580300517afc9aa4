// An input text file read the DOS way: carriage returns are dropped, a Ctrl-Z byte ends the
// file, and UTF-8 sequences become code page 437 codes. Reads go through a fixed buffer.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <ctime>
#include <string>

class TextFile {
 public:
  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile() { close(); }

  // Opens a regular file (or anything readable that is not a directory) for reading.
  bool open(const std::string& path);
  void close();
  bool isOpen() const { return fd_ >= 0; }
  dev_t device() const { return device_; }
  ino_t inode() const { return inode_; }
  long long size() const { return size_; }  // at the time it was opened
  std::time_t modified() const { return modified_; }

  // Copies characters up to and including the next line feed, but at most `limit` of them, into
  // dest; when the limit is reached right before a line feed, that line feed is taken too (dest
  // needs limit + 1 bytes). Returns the count; 0 at the end of the file or after a read error.
  std::size_t readPiece(char* dest, std::size_t limit);

  // Called before a read that would wait for input (a pipe or a terminal with nothing ready), so
  // that the screen can show what is done so far.
  void onWait(void (*hook)(void*), void* arg) {
    waitHook_ = hook;
    waitArg_ = arg;
  }

  // The last piece holds no byte below 32 except a final line feed.
  bool lastPieceWasPlain() const { return plain_; }

 private:
  bool fill();  // keeps the unread bytes and reads more; false when none came

  int fd_ = -1;
  bool ended_ = false;  // end of file, read error or Ctrl-Z seen
  bool plain_ = false;
  bool regular_ = true;  // a regular file never makes a read wait
  void (*waitHook_)(void*) = nullptr;
  void* waitArg_ = nullptr;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  long long size_ = 0;
  std::time_t modified_ = 0;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  unsigned char buffer_[1 << 16];
};
