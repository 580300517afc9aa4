// What the bytes of an input file are in, by the name of a character set: the program's own rule
// (each line UTF-8 when it wholly is, else code page 437), code page 437 or UTF-8 throughout, or
// any other set that iconv (glibc) reads, converted to UTF-8 as the file is read. Names are
// those of iconv, in any case; "auto" is the program's own rule.
#pragma once

#include <iconv.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

enum class TextEncoding {
  Auto,       // a line wholly valid UTF-8 with a multi-byte sequence is UTF-8, any other cp437
  Cp437,      // every byte a code page 437 code
  Utf8,       // every line UTF-8; a byte of no valid sequence is the replacement
  Converted,  // converted by iconv into UTF-8, then read as Utf8
};

// The kind of a name: "auto" (and no name), the names of code page 437 and UTF-8 (IBM437,
// cp437, 437, utf8, ...), and any other name as Converted, known or not.
TextEncoding textEncodingOf(std::string_view name);

// Whether two names are spelled alike but for case, blanks, hyphens and underscores; no name is
// "auto".
bool sameTextEncodingName(std::string_view a, std::string_view b);

// Whether files in the named set can be read: "auto", or a name that iconv converts from.
bool textEncodingKnown(std::string_view name);

// Converts text of one character set into UTF-8 through a fixed buffer of its own: the bytes
// read from a file go into room(), the UTF-8 comes out of convert(). A byte that begins no
// character of the set becomes U+FFFD and the conversion goes on after it.
class Utf8Converter {
 public:
  // Room that convert() needs for one character and its replacement.
  static constexpr std::size_t kCharacterRoom = 32;

  Utf8Converter() = default;
  Utf8Converter(const Utf8Converter&) = delete;
  Utf8Converter& operator=(const Utf8Converter&) = delete;
  ~Utf8Converter() { close(); }

  // Converts from the named set from now on (kept open when it is the one open already); false,
  // and closed, when iconv does not know the name.
  bool open(std::string_view name);
  void close();
  bool isOpen() const { return cd_ != kClosed; }
  // A new text: nothing in hand, the shift state at its start.
  void restart();

  // Where the next bytes of the text go, as many as fit; added() counts those that came.
  std::span<unsigned char> room();
  void added(std::size_t n) { end_ += n; }

  // Converts what is in hand into out (at least kCharacterRoom bytes), as far as it goes;
  // `atEnd`: no more bytes will come, so an unfinished character at the end is the replacement
  // and the shift state is closed. Returns the count of bytes written; 0 only when it needs
  // more bytes (or, at the end, when all is done).
  std::size_t convert(unsigned char* out, std::size_t size, bool atEnd);

 private:
  static inline const iconv_t kClosed = reinterpret_cast<iconv_t>(-1);
  iconv_t cd_ = kClosed;
  std::string name_;
  std::size_t unit_ = 1;  // the bytes of the set's smallest character, skipped past a bad one
  bool finished_ = false;
  std::size_t pos_ = 0, end_ = 0;
  unsigned char input_[1 << 14];
};
