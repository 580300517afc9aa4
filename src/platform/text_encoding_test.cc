#include "platform/text_encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

TEST(TextEncoding, NamesInAnyCase) {
  struct Case {
    const char* name;
    TextEncoding kind;
    bool known;
  };
  const Case cases[] = {
      {"auto", TextEncoding::Auto, true},        {"AUTO", TextEncoding::Auto, true},
      {"", TextEncoding::Auto, false},           {"utf-8", TextEncoding::Utf8, true},
      {"UTF8", TextEncoding::Utf8, true},        {"cp437", TextEncoding::Cp437, true},
      {"IBM437", TextEncoding::Cp437, true},     {"latin1", TextEncoding::Converted, true},
      {"Latin9", TextEncoding::Converted, true}, {"CP1252", TextEncoding::Converted, true},
      {"utf-16", TextEncoding::Converted, true}, {"bogus", TextEncoding::Converted, false},
      {"437x", TextEncoding::Converted, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(textEncodingOf(c.name), c.kind) << c.name;
    EXPECT_EQ(textEncodingKnown(c.name), c.known) << c.name;
  }
  EXPECT_FALSE(textEncodingKnown(std::string("latin1\0x", 8)));
  EXPECT_TRUE(sameTextEncodingName("Latin_9", "latin9"));
  EXPECT_TRUE(sameTextEncodingName("", "Auto"));
  EXPECT_FALSE(sameTextEncodingName("latin1", "iso-8859-1"));  // aliases are iconv's business
}

// The UTF-8 of a text given in `chunk` bytes at a time, as a file's reads might give it.
std::string converted(const char* encoding, const std::string& text, std::size_t chunk) {
  Utf8Converter c;
  EXPECT_TRUE(c.open(encoding));
  std::string out;
  unsigned char buffer[64];
  std::size_t at = 0;
  for (bool atEnd = false;;) {
    const std::size_t n = c.convert(buffer, sizeof buffer, atEnd);
    out.append(reinterpret_cast<char*>(buffer), n);
    if (n > 0) continue;
    if (atEnd) break;
    const std::span<unsigned char> room = c.room();
    const std::size_t take = std::min({chunk, room.size(), text.size() - at});
    std::memcpy(room.data(), text.data() + at, take);
    c.added(take);
    at += take;
    atEnd = at == text.size();
  }
  return out;
}

// Whole or a byte at a time, the same UTF-8; a byte that is no character of the set is U+FFFD,
// and the text goes on after it (in UTF-16 after the whole unit); so is a character cut off by
// the end.
TEST(TextEncoding, ConvertsInPiecesWithReplacements) {
  struct Case {
    const char* encoding;
    std::string text;
    std::string utf8;
  };
  const Case cases[] = {
      {"latin9", "\xa4\xe9\n", "€é\n"},
      {"cp1252", "a\x81\x80", "a\xef\xbf\xbd€"},
      {"EUC-JP", "\x8f\xab\xb1x\x8f\xab", "éx\xef\xbf\xbd"},
      {"UTF-16LE",
       std::string("\x00\xd8"
                   "A\x00\xac\x20",
                   6),
       "\xef\xbf\xbd"
       "A€"},
      {"UTF-16", std::string("\xfe\xff\x00h\x00", 5), "h\xef\xbf\xbd"},
      {"ISO-2022-JP", "\x1b$B$\"\x1b(Bx", "\xe3\x81\x82x"},
  };
  for (const Case& c : cases) {
    for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, c.text.size()}) {
      EXPECT_EQ(converted(c.encoding, c.text, chunk), c.utf8) << c.encoding << " by " << chunk;
    }
  }
}

}  // namespace
