// Buffered output. Write errors are remembered, not thrown: the job end asks for them.
#include "platform/out_stream.h"

#include <array>
#include <cstring>

OutStream::~OutStream() {
  close();
}

void OutStream::attach(std::unique_ptr<Device> device) {
  close();
  device_ = std::move(device);
  ended_ = false;
  failed_ = false;
  textMode_ = false;
}

void OutStream::attachDiscard() {
  attach(std::make_unique<DiscardDevice>());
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
  if (device_ && !ended_ && len_ > 0) {
    if (waitHook_ && device_->mayWait()) waitHook_(waitArg_);
    ok = !failed_ && device_->write(buffer_, len_);
  }
  len_ = 0;
  if (!ok) failed_ = true;
  return ok;
}

bool OutStream::close() {
  if (!isOpen()) return !failed_;
  flush();
  if (!device_->end()) failed_ = true;
  ended_ = true;  // the device stays, for what it can tell of its end
  return !failed_;
}

void OutStream::abandon() {
  if (!isOpen()) return;
  flush();
  device_->abandon();
  ended_ = true;
}
