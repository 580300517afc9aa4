// Buffered output. Write errors are remembered, not thrown: the job end asks for them.
#include "platform/out_stream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

OutStream::~OutStream() {
  close();
}

void OutStream::attachFd(int fd, std::string) {
  close();
  kind_ = Kind::Fd;
  fd_ = fd;
  struct stat st;
  regular_ = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  failed_ = false;
  textMode_ = false;
}

void OutStream::attachMemory(std::string* sink) {
  close();
  kind_ = Kind::Memory;
  memory_ = sink;
  failed_ = false;
  textMode_ = false;
}

void OutStream::attachDiscard() {
  close();
  kind_ = Kind::Discard;
  failed_ = false;
  textMode_ = false;
}

void OutStream::writeRaw(const char* data, std::size_t n) {
  while (n > 0) {
    if (len_ == sizeof buffer_) flush();
    std::size_t room = sizeof buffer_ - len_;
    std::size_t take = n < room ? n : room;
    std::memcpy(buffer_ + len_, data, take);
    len_ += take;
    data += take;
    n -= take;
  }
}

void OutStream::write(const char* data, std::size_t n) {
  if (!textMode_) {
    writeRaw(data, n);
    return;
  }
  while (n > 0) {
    const void* nl = std::memchr(data, '\n', n);
    std::size_t run = nl ? static_cast<const char*>(nl) - data : n;
    writeRaw(data, run);
    if (!nl) break;
    writeRaw("\r\n", 2);
    data += run + 1;
    n -= run + 1;
  }
}

namespace {

// "00" to "99", for writing two digits at a time.
constexpr auto kPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

}  // namespace

namespace {

// Every number below 10000, for positions and sizes: 8 bytes each, its digits without leading
// zeros and, in the last byte, how many there are.
constexpr auto kSmall = [] {
  std::array<char, 80000> table{};
  for (int i = 0; i < 10000; ++i) {
    const int digits = i < 10 ? 1 : i < 100 ? 2 : i < 1000 ? 3 : 4;
    for (int d = digits - 1, rest = i; d >= 0; --d, rest /= 10) {
      table[8 * i + d] = static_cast<char>('0' + rest % 10);
    }
    table[8 * i + 7] = static_cast<char>(digits);
  }
  return table;
}();

}  // namespace

char* formatInt(char* out, long value) {
  unsigned long n = value < 0 ? 0UL - static_cast<unsigned long>(value) : value;
  if (value < 0) *out++ = '-';
  if (n < 10000) {
    std::memcpy(out, &kSmall[8 * n], 4);  // the bytes after the digits are scratch
    return out + kSmall[8 * n + 7];
  }
  int digits = 5;
  for (unsigned long rest = n / 100000; rest != 0; rest /= 10) ++digits;
  char* p = out + digits;
  while (n >= 100) {
    p -= 2;
    std::memcpy(p, &kPairs[2 * (n % 100)], 2);
    n /= 100;
  }
  if (n >= 10) {
    std::memcpy(p - 2, &kPairs[2 * n], 2);
  } else {
    p[-1] = static_cast<char>('0' + n);
  }
  return out + digits;
}

void OutStream::writeInt(long value) {
  commit(formatInt(reserve(24), value));
}

bool OutStream::flush() {
  bool ok = true;
  switch (kind_) {
    case Kind::Fd: {
      // A device may keep a write waiting even when it says it has room (a busy printer, a
      // pipe with less room than the buffer holds): the screen first shows all that is done.
      if (!regular_ && waitHook_ && len_ > 0) waitHook_(waitArg_);
      std::size_t done = 0;
      while (done < len_) {
        ssize_t w = ::write(fd_, buffer_ + done, len_ - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
          ok = false;
          break;
        }
        done += static_cast<std::size_t>(w);
      }
      break;
    }
    case Kind::Memory:
      memory_->append(buffer_, len_);
      break;
    case Kind::Discard:
    case Kind::Closed:
      break;
  }
  len_ = 0;
  if (!ok) failed_ = true;
  return ok;
}

bool OutStream::close() {
  if (kind_ == Kind::Closed) return !failed_;
  flush();
  if (kind_ == Kind::Fd) {
    if (::close(fd_) != 0 && errno != EINTR) failed_ = true;
    fd_ = -1;
  }
  kind_ = Kind::Closed;
  memory_ = nullptr;
  return !failed_;
}
