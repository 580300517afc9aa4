// The program's form of Unicode text, and NFC through utf8proc.
#include "platform/unicode_text.h"

#include <utf8proc.h>

#include "platform/cp437.h"
#include "platform/text_classes.h"
#include "platform/text_file.h"

namespace {

unsigned char* putUtf8(unsigned char* p, char32_t u) {
  if (u < 0x80) {
    *p++ = static_cast<unsigned char>(u);
  } else if (u < 0x800) {
    *p++ = static_cast<unsigned char>(0xC0 | (u >> 6));
    *p++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    *p++ = static_cast<unsigned char>(0xE0 | (u >> 12));
    *p++ = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
    *p++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
  } else {
    *p++ = static_cast<unsigned char>(0xF0 | (u >> 18));
    *p++ = static_cast<unsigned char>(0x80 | ((u >> 12) & 0x3F));
    *p++ = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
    *p++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
  }
  return p;
}

}  // namespace

int normaliseRun(const char32_t* in, int n, char32_t* out) {
  // utf8proc decomposes and orders UTF-8, then composes the code points in place.
  if (n <= 0) return 0;
  unsigned char bytes[4 * kNormaliseRun];
  unsigned char* end = bytes;
  if (n > kNormaliseRun) n = kNormaliseRun;
  for (int i = 0; i < n; ++i) end = putUtf8(end, in[i]);
  const auto length = static_cast<utf8proc_ssize_t>(end - bytes);
  static_assert(sizeof(utf8proc_int32_t) == sizeof(char32_t));
  auto* buffer = reinterpret_cast<utf8proc_int32_t*>(out);
  const auto options = static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE);
  utf8proc_ssize_t made = utf8proc_decompose(bytes, length, buffer, kNormalisedRoom, options);
  if (made >= 0 && made <= kNormalisedRoom) made = utf8proc_normalize_utf32(buffer, made, options);
  if (made < 0 || made > kNormalisedRoom) {
    for (int i = 0; i < n; ++i) out[i] = in[i];
    return n;
  }
  return static_cast<int>(made);
}

char* putCharacter(char* p, char32_t u, bool afterEscape) {
  if (u < 0x80) {  // a character of the file's own, as the file has it
    *p = static_cast<char>(u);
    return p + 1;
  }
  const int code = unicodeToCp437(u);
  if (code < 0) return putCharForm(p, u);
  const auto c = static_cast<unsigned char>(code);
  if (isPrinterControl(c) || (c == 26 && afterEscape)) {
    p[0] = '\x1b';
    p[1] = '\r';
    p[2] = static_cast<char>(c + 64);
    return p + kGlyphFormSize;
  }
  *p = static_cast<char>(c);
  return p + 1;
}

std::string toInternal(std::string_view text) {
  std::string out;
  if (!isUtf8Text(text)) {  // the bytes as they stand, but for line feeds
    out.assign(text);
    for (char& c : out) {
      if (c == '\n') c = '?';
    }
    return out;
  }
  auto p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  char32_t run[kNormaliseRun];
  char32_t normalised[kNormalisedRoom];
  int pending = 0;
  char unit[kCharacterMaxBytes];
  auto put = [&](char32_t u) {
    if (u == '\n') u = '?';
    const bool afterEscape = !out.empty() && out.back() == '\x1b';
    out.append(unit, putCharacter(unit, u, afterEscape));
  };
  auto flush = [&] {
    const int made = normaliseRun(run, pending, normalised);
    for (int i = 0; i < made; ++i) {
      if (textClass(normalised[i]) != TextClass::LeftOut) put(normalised[i]);
    }
    pending = 0;
  };
  for (std::size_t i = 0; i < n;) {
    char32_t u = p[i];
    int len = 1;
    if (u >= 0x80) len = decodeUtf8(p + i, n - i, &u);  // valid: isUtf8Text said so
    i += static_cast<std::size_t>(len);
    const TextClass c = textClass(u);
    if (c == TextClass::LeftOut) continue;
    if (c == TextClass::AsItIs) {
      if (pending > 0) flush();
      run[pending++] = u;  // a starter: what follows may join it
      continue;
    }
    if (pending == kNormaliseRun) flush();
    run[pending++] = u;
  }
  if (pending > 0) flush();
  return out;
}

void appendUtf8Text(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char* p = text.data() + i;
    if (i + kCharFormSize <= text.size() && isCharForm(p)) {
      appendUnicode(out, charFormCode(p));
      i += kCharFormSize - 1;
    } else if (i + kGlyphFormSize <= text.size() && isGlyphForm(p)) {
      appendUtf8(out, glyphFormCode(p));
      i += kGlyphFormSize - 1;
    } else {
      appendUtf8(out, static_cast<unsigned char>(*p));
    }
  }
}

std::string cp437Cells(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char* p = text.data() + i;
    if (i + kCharFormSize <= text.size() && isCharForm(p)) {
      out += '?';
      i += kCharFormSize - 1;
    } else if (i + kGlyphFormSize <= text.size() && isGlyphForm(p)) {
      out += static_cast<char>(glyphFormCode(p));
      i += kGlyphFormSize - 1;
    } else {
      out += *p;
    }
  }
  return out;
}
