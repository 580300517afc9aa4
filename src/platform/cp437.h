// Code page 437, the character set of the print font and of the screen: every character inside
// the program is one code 0-255. Text from Linux arrives as UTF-8 and is mapped here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The Unicode character shown for each code (codes 1-31 and 127 as their PC symbols).
extern const char32_t (&cp437ToUnicode)[256];

// The code page 437 code of a Unicode character, or -1 when the code page has none.
int unicodeToCp437(char32_t u);

// Decodes one UTF-8 sequence at the start of [p, p + n). Returns its length (2-4) and stores the
// character, or returns 0 when the bytes there are not a valid multi-byte sequence (a single
// byte below 128 also gives 0: it stands for itself). Inline: the reader calls it per character.
inline int decodeUtf8(const unsigned char* p, std::size_t n, char32_t* out) {
  if (n >= 2 && p[0] >= 0xC2 && p[0] < 0xE0 && (p[1] & 0xC0) == 0x80) {  // the most common
    *out = static_cast<char32_t>(p[0] & 0x1F) << 6 | (p[1] & 0x3F);
    return 2;
  }
  if (n == 0 || p[0] < 0xC2 || p[0] > 0xF4) return 0;
  const int len = p[0] >= 0xF0 ? 4 : p[0] >= 0xE0 ? 3 : 2;
  if (n < static_cast<std::size_t>(len)) return 0;
  char32_t u = p[0] & (0x3F >> (len - 1));
  for (int i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    u = (u << 6) | (p[i] & 0x3F);
  }
  constexpr char32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (u < kMinimum[len] || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return 0;
  *out = u;
  return len;
}

// Needs more bytes than [p, p + n) to decide whether a valid sequence starts at p.
bool utf8Incomplete(const unsigned char* p, std::size_t n);

// The code a decoded character becomes in the program: its code page 437 code, or '?'. The
// symbols of codes 9, 10 and 12 also become '?', since those codes are the tab, the line end and
// the formfeed of the text.
unsigned char cp437FromUnicode(char32_t u);

// Codes that a printer obeys as controls rather than printing their glyphs: bell, backspace,
// tab, line feed, vertical tab, formfeed, carriage return, shift-out, shift-in and escape.
constexpr bool isPrinterControl(unsigned char code) {
  return (code >= 7 && code <= 15) || code == 27;
}

// True when the text is wholly valid UTF-8 and holds at least one multi-byte sequence: only
// then is it taken as UTF-8; any other text is code page 437 bytes as they stand.
bool isUtf8Text(std::string_view text);

// Maps a whole text (a file name to show or print) to code page 437, decoded as UTF-8 when
// isUtf8Text says so. A line feed becomes '?', so a name always stays on its line.
std::string toCp437(std::string_view text);

// Appends the UTF-8 form of a code page 437 code.
void appendUtf8(std::string& out, unsigned char code);
// Appends the UTF-8 form of a Unicode character.
void appendUnicode(std::string& out, char32_t u);

// A text for the terminal: every byte below 32 becomes the UTF-8 form of its code page 437
// glyph, so the text shows as it reads and can never steer the terminal. Other bytes stay.
std::string controlsAsGlyphs(std::string_view text);
