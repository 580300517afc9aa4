// What the reader does with each character of a line that it decodes from UTF-8, from tables
// the build makes with utf8proc (tools/glyph_tables.cc --text-classes): a lookup is two table
// reads, so that text which needs no normalisation pays nothing for it.
#pragma once

#include <cstdint>

enum class TextClass {
  AsItIs = 0,     // the character stays as it is, whatever stands around it
  Normalise = 1,  // NFC may change it or join it to the character before: a combining mark, the
                  // second of a pair that composes, a character that NFC replaces
  LeftOut = 2,    // prints nothing and takes no room: the joiners, the directional marks, the
                  // variation selectors, the byte order mark (not the soft hyphen or the
                  // zero-width space, where a line may break)
};

extern const std::uint16_t textClassPageOf[0x1100];
extern const std::uint8_t textClassPages[][64];

inline TextClass textClass(char32_t u) {
  if (u >= 0x110000) return TextClass::AsItIs;
  const std::uint8_t bits = textClassPages[textClassPageOf[u >> 8]][(u & 0xFF) >> 2];
  return static_cast<TextClass>(bits >> (2 * (u & 3)) & 3);
}
