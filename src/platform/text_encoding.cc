// Character sets by name, and the conversion of one into UTF-8 with iconv.
#include "platform/text_encoding.h"

#include <cerrno>
#include <cstring>

namespace {

// The name in upper case without the blanks, hyphens and underscores that spellings differ in.
std::string folded(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == '-' || c == '_' || c == ' ') continue;
    out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return out;
}

constexpr unsigned char kReplacement[] = {0xEF, 0xBF, 0xBD};  // U+FFFD in UTF-8

// The bytes that the set spends on its smallest character, from the length of "A" and of "AA"
// in it (a byte order mark or a shift sequence comes once): 1 for every set built on ASCII or
// on bytes, 2 for UTF-16 and UCS-2, 4 for UTF-32.
std::size_t unitOf(const std::string& name) {
  iconv_t cd = iconv_open(name.c_str(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return 1;
  std::size_t length[2] = {};
  for (std::size_t n = 1; n <= 2; ++n) {
    char in[] = "AA";
    char out[32];
    char* from = in;
    char* to = out;
    std::size_t inLeft = n, outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &from, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1)) break;
    iconv(cd, nullptr, nullptr, &to, &outLeft);
    length[n - 1] = sizeof out - outLeft;
  }
  iconv_close(cd);
  const std::size_t unit = length[1] - length[0];
  return length[1] > length[0] && unit <= 4 ? unit : 1;
}

}  // namespace

TextEncoding textEncodingOf(std::string_view name) {
  const std::string f = folded(name);
  if (f.empty() || f == "AUTO") return TextEncoding::Auto;
  if (f == "UTF8") return TextEncoding::Utf8;
  if (f == "CP437" || f == "IBM437" || f == "437" || f == "CSPC8CODEPAGE437") {
    return TextEncoding::Cp437;
  }
  return TextEncoding::Converted;
}

bool sameTextEncodingName(std::string_view a, std::string_view b) {
  const std::string fa = folded(a), fb = folded(b);
  return fa == fb || ((fa.empty() || fa == "AUTO") && (fb.empty() || fb == "AUTO"));
}

bool textEncodingKnown(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return false;
  if (textEncodingOf(name) != TextEncoding::Converted) return true;
  const std::string n(name);
  iconv_t cd = iconv_open("UTF-8", n.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(cd);
  return true;
}

bool Utf8Converter::open(std::string_view name) {
  if (isOpen() && name == name_) return true;
  close();
  name_ = name;
  if (name_.empty() || name_.find('\0') != std::string::npos) return false;
  cd_ = iconv_open("UTF-8", name_.c_str());
  if (!isOpen()) return false;
  unit_ = unitOf(name_);
  restart();
  return true;
}

void Utf8Converter::close() {
  if (isOpen()) iconv_close(cd_);
  cd_ = kClosed;
  name_.clear();
  pos_ = end_ = 0;
}

void Utf8Converter::restart() {
  if (isOpen()) iconv(cd_, nullptr, nullptr, nullptr, nullptr);
  pos_ = end_ = 0;
  finished_ = false;
}

std::span<unsigned char> Utf8Converter::room() {
  if (pos_ > 0) {
    std::memmove(input_, input_ + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
  }
  return {input_ + end_, sizeof input_ - end_};
}

std::size_t Utf8Converter::convert(unsigned char* out, std::size_t size, bool atEnd) {
  std::size_t written = 0;
  // A replacement for the bytes that begin no character; false when it must wait for room.
  const auto replace = [&](std::size_t skip) {
    if (size - written < sizeof kReplacement) return false;
    std::memcpy(out + written, kReplacement, sizeof kReplacement);
    written += sizeof kReplacement;
    pos_ += skip < end_ - pos_ ? skip : end_ - pos_;
    return true;
  };
  while (pos_ < end_) {
    char* from = reinterpret_cast<char*>(input_ + pos_);
    char* to = reinterpret_cast<char*>(out + written);
    std::size_t inLeft = end_ - pos_, outLeft = size - written;
    const std::size_t done = iconv(cd_, &from, &inLeft, &to, &outLeft);
    const int error = errno;
    pos_ = end_ - inLeft;
    written = size - outLeft;
    if (done != static_cast<std::size_t>(-1)) break;
    if (error == E2BIG) {
      // The caller takes what is there and comes back; a character that fits in no room at all
      // would stop the text, so it goes as the replacement.
      if (written > 0 || !replace(unit_)) break;
    } else if (error == EINVAL) {
      // A character begun at the end: the next bytes finish it, unless none will come (or the
      // buffer holds nothing else, so that no byte could).
      if (!atEnd && (pos_ > 0 || end_ < sizeof input_)) break;
      if (!replace(end_ - pos_)) break;
    } else if (!replace(unit_)) {  // EILSEQ: bytes of no character of the set
      break;
    }
  }
  if (pos_ == end_) {
    pos_ = end_ = 0;
    if (atEnd && !finished_ && size - written >= kCharacterRoom) {
      char* to = reinterpret_cast<char*>(out + written);
      std::size_t outLeft = size - written;
      iconv(cd_, nullptr, nullptr, &to, &outLeft);  // back to the initial shift state
      written = size - outLeft;
      finished_ = true;
    }
  }
  return written;
}
