// DOS text reading over a POSIX file descriptor.
#include "platform/text_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/cp437.h"
#include "platform/retry.h"
#include "platform/text_classes.h"

bool namesRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void TextFile::setEncoding(std::string_view name) {
  encodingName_ = name;
}

bool TextFile::open(const std::string& path) {
  close();
  return openDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

bool TextFile::openStandardInput() {
  close();
  // A copy of the descriptor, so that closing the file leaves standard input itself alone.
  return openDescriptor(fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0));
}

bool TextFile::openDescriptor(int fd) {
  if (fd < 0) return false;
  const TextEncoding kind = textEncodingOf(encodingName_);
  converting_ = kind == TextEncoding::Converted;
  if (converting_ && !converter_.open(encodingName_)) {
    ::close(fd);
    errno = EINVAL;
    return false;
  }
  named_ = kind == TextEncoding::Cp437  ? Encoding::Cp437
           : kind == TextEncoding::Auto ? Encoding::Undecided
                                        : Encoding::Utf8;
  converter_.restart();
  inputEnded_ = false;
  struct stat st;
  const bool known = fstat(fd, &st) == 0;
  if (!known || S_ISDIR(st.st_mode)) {
    const int error = known ? EISDIR : errno;
    ::close(fd);
    errno = error;
    return false;
  }
  fd_ = fd;
  regular_ = S_ISREG(st.st_mode);
  readAgain_ = regular_;
  device_ = st.st_dev;
  inode_ = st.st_ino;
  size_ = st.st_size;
  modified_ = st.st_mtime;
  bytesRead_ = 0;
  ended_ = false;
  encoding_ = Encoding::Undecided;
  pos_ = end_ = 0;
  return true;
}

void TextFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  readAgain_ = false;
  ended_ = true;
  pos_ = end_ = 0;
}

bool TextFile::fill() {
  if (ended_ || fd_ < 0) return false;
  if (pos_ > 0) {
    std::memmove(buffer_, buffer_ + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
  }
  if (converting_) return fillConverted();
  while (end_ < sizeof buffer_) {
    ssize_t n = readSome(buffer_ + end_, sizeof buffer_ - end_);
    if (n <= 0) {
      ended_ = true;
      return false;
    }
    end_ += static_cast<std::size_t>(n);
    return true;
  }
  return true;
}

// The file's bytes go into the converter, and the UTF-8 it makes of them into the buffer.
bool TextFile::fillConverted() {
  for (;;) {
    const std::size_t room = sizeof buffer_ - end_;
    if (room < Utf8Converter::kCharacterRoom) return true;  // full
    const std::size_t n = converter_.convert(buffer_ + end_, room, inputEnded_);
    end_ += n;
    if (n > 0) return true;
    if (inputEnded_) {
      ended_ = true;
      return false;
    }
    const std::span<unsigned char> space = converter_.room();
    const ssize_t got = readSome(space.data(), space.size());
    if (got > 0) {
      converter_.added(static_cast<std::size_t>(got));
    } else {
      inputEnded_ = true;  // what is still in hand is converted first
    }
  }
}

ssize_t TextFile::readSome(unsigned char* to, std::size_t size) {
  if (!regular_ && waitHook_) {
    pollfd ready{fd_, POLLIN, 0};
    if (poll(&ready, 1, 0) == 0) waitHook_(waitArg_);
  }
  const ssize_t n = retryInterrupted([&] { return ::read(fd_, to, size); });
  if (n > 0) bytesRead_ += n;
  return n;
}

bool TextFile::more() {
  const std::size_t before = end_ - pos_;
  return fill() && end_ - pos_ > before;
}

namespace {

// The number of bytes from p on, at least one, that are ASCII and do not end a line.
std::size_t asciiRun(const unsigned char* p, std::size_t avail) {
  std::size_t n = 1;
#if defined(__SSE2__)
  const __m128i lineFeed = _mm_set1_epi8('\n'), ctrlZ = _mm_set1_epi8(26);
  for (; n + 16 <= avail; n += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n));
    const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(v, lineFeed), _mm_cmpeq_epi8(v, ctrlZ));
    if (int mask = _mm_movemask_epi8(_mm_or_si128(v, ends))) {
      return n + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
  }
#endif
  while (n < avail && p[n] < 0x80 && p[n] != '\n' && p[n] != 26) ++n;
  return n;
}

}  // namespace

// Called at the first byte above 127 of a line: whether the line from there on is valid UTF-8
// (so it holds a multi-byte sequence). The line ends at its line feed, a Ctrl-Z or the end of
// the file; a line longer than the buffer is judged by as much of it as the buffer holds.
bool TextFile::lineIsUtf8() {
  std::size_t at = 0;  // from pos_, which a fill moves
  for (;;) {
    if (pos_ + at == end_ && !more()) return true;
    const unsigned char* p = buffer_ + pos_ + at;
    const std::size_t avail = end_ - pos_ - at;
    if (*p < 0x80) {
      if (*p == '\n' || *p == 26) return true;
      at += asciiRun(p, avail);
      continue;
    }
    char32_t u;
    const int len = decodeUtf8(p, avail, &u);
    if (len > 0) {
      at += static_cast<std::size_t>(len);
      // A run of two-byte characters (Greek, Cyrillic, most accented Latin) and the ASCII among
      // them at once, up to the line's end.
      for (const unsigned char* q = p + len; end_ - pos_ - at >= 2;) {
        if (q[0] < 0x80 && q[0] != '\n' && q[0] != 26) {
          ++q;
          ++at;
        } else if (q[0] >= 0xC2 && q[0] < 0xE0 && (q[1] & 0xC0) == 0x80) {
          q += 2;
          at += 2;
        } else {
          break;
        }
      }
    } else if (!utf8Incomplete(p, avail)) {
      return false;
    } else if (!more()) {
      return !ended_;  // cut short by the end of the file, or by the end of a full buffer
    }
  }
}

namespace {

constexpr bool kLittleEndian = std::endian::native == std::endian::little;
constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// The high bit of every byte of w that is below 32 or above
// 127. A borrow may flag a byte after a true one, never one before it, so the first flag is
// exact and a word without flags holds only printable ASCII.
std::uint64_t controlOrHigh(std::uint64_t w) {
  return ((w - 0x20 * kOnes) | w) & kHighBits;
}

}  // namespace

std::size_t TextFile::putDecoded(char* dest, std::size_t count, char32_t u) {
  char* const at = dest + count;
  char* const end = putCharacter(at, u, count > 0 && at[-1] == '\x1b');
  if (end - at > 1 || static_cast<unsigned char>(*at) < 0x20) plain_ = false;
  if (end - at > 1) escape_ = true;
  return static_cast<std::size_t>(end - dest);
}

std::size_t TextFile::flushRun(char* dest, std::size_t count) {
  char32_t normalised[kNormalisedRoom];
  const int made = normaliseRun(run_, runLength_, normalised);
  runLength_ = 0;
  starterAt_ = -1;
  for (int i = 0; i < made; ++i) {
    if (textClass(normalised[i]) != TextClass::LeftOut) {
      count = putDecoded(dest, count, normalised[i]);
    }
  }
  return count;
}

std::size_t TextFile::readPiece(char* dest, std::size_t limit) {
  std::size_t count = 0;
  plain_ = true;
  escape_ = false;
  tabs_ = false;
  full_ = false;
  starterAt_ = -1;
  runLength_ = 0;
  if (encoding_ == Encoding::Undecided) lineDecoded_ = false;  // a new line
  while (count < limit) {
    if (pos_ == end_ && !fill()) break;
    // A run of a decoded line waiting for its normalisation ends before anything else.
    if (runLength_ > 0 && buffer_[pos_] < 0x80) count = flushRun(dest, count);
    std::size_t avail = end_ - pos_;
    if (avail > limit - count) avail = limit - count;
    // Printable ASCII goes across eight bytes at a time, then byte by byte up to anything else.
    const unsigned char* from = buffer_ + pos_;
    std::size_t plain = 0;
#if defined(__SSE2__)
    // Sixteen at a time: as signed bytes, everything below 32 or above 127 is below 32.
    for (const __m128i space = _mm_set1_epi8(0x20); plain + 16 <= avail; plain += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + plain));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + count + plain), v);  // within the limit
      if (int mask = _mm_movemask_epi8(_mm_cmplt_epi8(v, space))) {
        plain += static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        goto copied;
      }
    }
#endif
    // (The first-flag rule holds in memory order on little-endian machines only.)
    for (std::uint64_t w; kLittleEndian && plain + 8 <= avail; plain += 8) {
      std::memcpy(&w, from + plain, 8);
      std::memcpy(dest + count + plain, &w, 8);  // within the limit, even where it stops early
      if (std::uint64_t flags = controlOrHigh(w)) {
        plain += static_cast<std::size_t>(__builtin_ctzll(flags)) / 8;
        break;
      }
    }
    while (plain < avail && from[plain] >= 0x20 && from[plain] < 0x80) {
      dest[count + plain] = static_cast<char>(from[plain]);
      ++plain;
    }
#if defined(__SSE2__)
  copied:
#endif
    count += plain;
    pos_ += plain;
    if (plain > 0) {  // a decoded mark may join the last of them
      starterAt_ = static_cast<long>(count) - 1;
      starter_ = static_cast<unsigned char>(dest[count - 1]);
    }
    if (plain == avail) continue;
    unsigned char c = buffer_[pos_];
    if (c < 0x80) starterAt_ = -1;
    if (c == 0) {  // a NUL prints as a blank, and the rest of its line after it
      ++pos_;
      dest[count++] = ' ';
      continue;
    }
    if (c < 0x20 && c != '\r' && c != 26) {
      ++pos_;
      dest[count++] = static_cast<char>(c);
      if (c == '\n') {
        encoding_ = Encoding::Undecided;  // the next line decides for itself
        break;
      }
      if (c == '\t') {
        tabs_ = true;
      } else {
        plain_ = false;
      }
      if (c == 27) escape_ = true;
      continue;
    }
    if (c == 26) {  // Ctrl-Z: the file ends here
      ended_ = true;
      pos_ = end_ = 0;
      break;
    }
    if (c == '\r') {
      ++pos_;
      continue;
    }
    // A byte above 127: the first one of a line decides how the whole line is read, unless the
    // file's character set is named.
    if (encoding_ == Encoding::Undecided) {
      encoding_ = named_ != Encoding::Undecided ? named_
                  : lineIsUtf8()                ? Encoding::Utf8
                                                : Encoding::Cp437;
      lineDecoded_ = encoding_ == Encoding::Utf8;
      continue;  // the look ahead may have moved the buffer
    }
    if (encoding_ == Encoding::Cp437) {
      // High bytes stand as they are; a run of them is taken at once.
      while (count < limit && pos_ < end_ && buffer_[pos_] >= 0x80) {
        dest[count++] = static_cast<char>(buffer_[pos_++]);
      }
      continue;
    }
    char32_t u;
    int len = decodeUtf8(buffer_ + pos_, end_ - pos_, &u);
    if (len == 0 && utf8Incomplete(buffer_ + pos_, end_ - pos_) && more()) {
      continue;  // fill() moved the unread bytes to the start; decide again with more of them
    }
    if (len == 0) {  // in a file named UTF-8; otherwise only past what the look ahead could see
      if (runLength_ > 0) count = flushRun(dest, count);
      starterAt_ = -1;
      dest[count++] = named_ == Encoding::Utf8 ? '?' : static_cast<char>(c);
      ++pos_;
      continue;
    }
    // Characters below U+0300 are never normalised nor left out.
    const TextClass kind = u < 0x300 ? TextClass::AsItIs : textClass(u);
    if (kind == TextClass::LeftOut) {
      pos_ += static_cast<std::size_t>(len);
      continue;
    }
    if (kind == TextClass::Normalise) {
      // The run is written whole at its end: room for what its normalisation may make of it.
      const std::size_t room = static_cast<std::size_t>(3 * kCharFormSize * (runLength_ + 2));
      if (runLength_ == kNormaliseRun - 1) count = flushRun(dest, count);
      if (runLength_ == 0 && starterAt_ >= 0) {  // the character before joins the run
        run_[runLength_++] = starter_;
        count = static_cast<std::size_t>(starterAt_);
        starterAt_ = -1;
      }
      if (limit - count < room) {  // the piece ends before the character
        if (runLength_ > 0) count = flushRun(dest, count);
        full_ = true;
        break;
      }
      run_[runLength_++] = u;
      pos_ += static_cast<std::size_t>(len);
      continue;
    }
    if (runLength_ > 0) count = flushRun(dest, count);
    const int code = unicodeToCp437(u);
    const bool glyph = code >= 0 && (isPrinterControl(static_cast<unsigned char>(code)) ||
                                     (code == 26 && count > 0 && dest[count - 1] == '\x1b'));
    const int size = code < 0 ? kCharFormSize : glyph ? kGlyphFormSize : 1;
    if (limit - count < static_cast<std::size_t>(size)) {  // the piece ends before the symbol
      full_ = true;
      break;
    }
    starterAt_ = static_cast<long>(count);
    starter_ = u;
    count = putDecoded(dest, count, u);
    pos_ += static_cast<std::size_t>(len);
    // The characters of two or three bytes after it, and the printable ASCII among them, go on
    // here while they stay as they are and are no symbol of a control code: a line of Greek,
    // Cyrillic or accented Latin at once.
    // (Locals: the stores through dest could alias the members.)
    std::size_t at = pos_, made = count;
    const std::size_t end = end_;
    const unsigned char* const in = buffer_;
    long lastAt = -1;
    char32_t last = 0;
    bool forms = false;
    while (limit - made >= kCharFormSize && end - at >= 3) {
      const unsigned char b = in[at];
      if (b >= 0x20 && b < 0x7F) {  // printable ASCII between them: a word of accented Latin
        lastAt = static_cast<long>(made);
        last = b;
        dest[made++] = static_cast<char>(b);
        ++at;
        continue;
      }
      if (b < 0xC2 || b >= 0xF0) break;
      char32_t w;
      const int n = decodeUtf8(in + at, end - at, &w);
      if (n == 0 || (w >= 0x300 && textClass(w) != TextClass::AsItIs)) break;
      const int wc = unicodeToCp437(w);
      if (wc >= 0 && (wc < 0x20 || wc == 0x7F)) break;  // the general rules, as above
      lastAt = static_cast<long>(made);
      last = w;
      if (wc >= 0) {
        dest[made++] = static_cast<char>(wc);
      } else {
        putCharForm(dest + made, w);
        made += kCharFormSize;
        forms = true;
      }
      at += static_cast<std::size_t>(n);
    }
    if (lastAt >= 0) {
      starterAt_ = lastAt;
      starter_ = last;
      pos_ = at;
      count = made;
      if (forms) plain_ = false, escape_ = true;
    }
  }
  if (runLength_ > 0) count = flushRun(dest, count);
  // A piece that filled the limit takes the line feed that follows it, if one does.
  if (count == limit && count > 0 && dest[count - 1] != '\n') {
    while (pos_ < end_ || fill()) {
      if (buffer_[pos_] == '\r') {
        ++pos_;
        continue;
      }
      if (buffer_[pos_] == '\n') {
        ++pos_;
        dest[count++] = '\n';
        encoding_ = Encoding::Undecided;
      }
      break;
    }
    full_ = dest[count - 1] != '\n';
  }
  return count;
}
