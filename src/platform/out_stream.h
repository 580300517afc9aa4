// A buffered byte stream to a file descriptor, a memory string (tests) or nowhere (the discard
// stream). In text mode every line feed goes out as carriage return and line feed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Writes the decimal digits of value (a minus sign first if negative) at out; returns the end.
// Needs 24 bytes of room: the bytes after the end may be overwritten.
char* formatInt(char* out, long value);

class OutStream {
 public:
  OutStream() = default;
  OutStream(const OutStream&) = delete;
  OutStream& operator=(const OutStream&) = delete;
  ~OutStream();

  void attachFd(int fd, std::string name);  // takes ownership of fd
  void attachMemory(std::string* sink);     // bytes are appended to *sink on flush
  void attachDiscard();                     // bytes are dropped

  bool isOpen() const { return kind_ != Kind::Closed; }
  bool failed() const { return failed_; }
  int fd() const { return fd_; }
  void setTextMode(bool on) { textMode_ = on; }
  bool textMode() const { return textMode_; }

  void put(char c) {
    if (textMode_ && c == '\n') {
      putRaw('\r');
    }
    putRaw(c);
  }
  void write(const char* data, std::size_t n);
  void write(std::string_view text) { write(text.data(), text.size()); }
  void writeInt(long value);

  // Room for n more bytes (n at most a few hundred), then the bytes written there directly
  // up to the returned end.
  char* reserve(std::size_t n) {
    if (sizeof buffer_ - len_ < n) flush();
    return buffer_ + len_;
  }
  void commit(char* end) { len_ = static_cast<std::size_t>(end - buffer_); }

  // Bytes known to hold no line feed: no translation needed.
  void writeNoLineFeeds(const char* data, std::size_t n) { writeRaw(data, n); }

  // A byte that is known not to be a line feed, untranslated.
  void putRaw(char c) {
    if (len_ == sizeof buffer_) flush();
    buffer_[len_++] = c;
  }

  // Called before each write to a device that may keep it waiting (a printer port that is busy,
  // a pipe), never for a regular file.
  void onWait(void (*hook)(void*), void* arg) {
    waitHook_ = hook;
    waitArg_ = arg;
  }

  bool flush();  // false when some bytes could not be written
  bool close();  // flushes; false when the stream ever failed

 private:
  enum class Kind { Closed, Fd, Memory, Discard };
  void writeRaw(const char* data, std::size_t n);

  Kind kind_ = Kind::Closed;
  int fd_ = -1;
  std::string* memory_ = nullptr;
  bool textMode_ = false;
  bool failed_ = false;
  bool regular_ = true;
  void (*waitHook_)(void*) = nullptr;
  void* waitArg_ = nullptr;
  std::size_t len_ = 0;
  char buffer_[1 << 18];
};
