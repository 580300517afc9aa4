// A buffered byte stream in front of a device (platform/device.h): a file or port, nowhere (the
// discard stream), or any further kind (a string in memory, for the tests). In text mode every line
// feed goes out as carriage return and line feed.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/device.h"

// Writes the decimal digits of value (a minus sign first if negative) at out; returns the end.
// Needs 24 bytes of room: the bytes after the end may be overwritten.
char* formatInt(char* out, long value);

class OutStream {
 public:
  OutStream() = default;
  OutStream(const OutStream&) = delete;
  OutStream& operator=(const OutStream&) = delete;
  ~OutStream();

  // Takes an open device; its end comes with close().
  void attach(std::unique_ptr<Device> device);
  void attachDiscard();  // bytes are dropped

  bool isOpen() const { return device_ != nullptr && !ended_; }
  bool failed() const { return failed_; }
  // The device attached last, also after its end.
  Device* device() const { return device_.get(); }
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
  // Flushes and ends the device; false when the stream ever failed or the device says that the
  // job did not arrive whole.
  bool close();
  // Flushes and ends the device as a job that did not complete (Device::abandon).
  void abandon();

 private:
  void writeRaw(const char* data, std::size_t n);

  std::unique_ptr<Device> device_;
  bool ended_ = false;
  bool textMode_ = false;
  bool failed_ = false;
  void (*waitHook_)(void*) = nullptr;
  void* waitArg_ = nullptr;
  std::size_t len_ = 0;
  char buffer_[1 << 18];
};
