// The settings block: its delivered contents, built at compile time, and its decoding and
// encoding. All offsets are byte offsets from the block's first character.
#include "base/settings_block.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

using Block = std::array<char, kStoredBlockSize>;
using K = FieldKind;

constexpr char kSidesLetters[] = "STOEB";  // by the value of Sides

constexpr void place(Block& b, int line, int column, const char* text) {
  int at = blockField(BlockFieldId::HeaderLines).offset + kHeaderLineLength * (line - 1) + column;
  for (int i = 0; text[i] != '\0'; ++i) b[at + i] = text[i];
}

constexpr void put(Block& b, int at, const char* text) {
  for (int i = 0; text[i] != '\0'; ++i) b[at + i] = text[i];
}

constexpr char kMarker[] = "PARM=3.3";

// The delivered contents without the marker and the sentinel: every field's delivered bytes,
// blanks elsewhere, and the delivered header lines.
constexpr Block makeDeliveredBody() {
  Block b{};
  for (char& c : b) c = ' ';
  for (const BlockField& f : kBlockFields) {
    put(b, f.offset, f.delivered);
    if (f.kind == K::Title || f.kind == K::Guard) b[f.offset + f.length - 1] = '\0';
  }
  b[0] = '\0';  // without its marker the body never passes for a block
  place(b, 1, 0, "Printed by:");
  place(b, 1, 23, "|File: %fnm");
  place(b, 1, 47, "|Printed on:");
  place(b, 2, 0, "Marlow Products");
  place(b, 2, 23, "|Size: %fsz");
  place(b, 2, 47, "|%ms %da, %y4");
  place(b, 3, 0, "(555) 014-2288");
  place(b, 3, 23, "|Date: %fmo/%fda/%fyr");
  place(b, 3, 47, "|%ds %h2:%mn%apM");
  place(b, 6, 0, "File: %fnm");
  place(b, 6, 19, "|Dated: %fmo/%fda/%fyr");
  place(b, 6, 43, "|Page: %pn");
  return b;
}

// The table is whole: each field starts where the one before it ends, the last ends the block.
constexpr bool fieldsCoverTheBlock() {
  int at = 0;
  for (const BlockField& f : kBlockFields) {
    if (f.offset != at) return false;
    at += f.length;
  }
  return at == static_cast<int>(kBlockSize);
}
static_assert(fieldsCoverTheBlock());

// Only settingsBlock may stand in the program file with its marker and sentinel: a save finds the
// block by that pair, and the first pair in the file is the one it rewrites.
constexpr Block kDelivered = makeDeliveredBody();

constexpr Block withMarkers(Block b) {
  put(b, 0, kMarker);
  put(b, kBlockSize, kMarker);
  return b;
}

int digit(char c) {
  return c - '0';
}

// Reads a number field the way a C "%d" scan does; 0 when no number can be read.
int number(const char* field, int width) {
  char text[8];
  std::memcpy(text, field, width);
  text[width] = '\0';
  int value = 0;
  if (std::sscanf(text, "%d", &value) != 1) return 0;
  return value;
}

int inRange(int value, int low, int high, int fallback) {
  return value >= low && value <= high ? value : fallback;
}

void putNumber(char* at, int value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*d", width, value);
  std::memcpy(at, text, width);
}

Sides sidesFromLetter(char c) {
  for (int i = 0; i < 5; ++i) {
    if (kSidesLetters[i] == c) return static_cast<Sides>(i);
  }
  return Sides::EvenOnly;
}

}  // namespace

constinit Block settingsBlock = withMarkers(kDelivered);

const Block& deliveredBlock() {
  // Put together at run time, from the live block's marker, so that no second copy of the pair
  // ends up in the program's constant data.
  static const Block block = [] {
    Block b = kDelivered;
    std::memcpy(b.data(), settingsBlock.data(), kMarkerSize);
    std::memcpy(b.data() + kBlockSize, settingsBlock.data(), kMarkerSize);
    return b;
  }();
  return block;
}

void copyField80(char* destination, const char* source, bool terminate) {
  int n = 0;
  while (n < kHeaderLineLength && source[n] != '\0') {
    destination[n] = source[n];
    ++n;
  }
  for (; n < kHeaderLineLength; ++n) destination[n] = ' ';
  if (terminate) destination[kHeaderLineLength] = '\0';
}

void storeField(char* block, BlockFieldId id, const char* text) {
  const BlockField& f = blockField(id);
  for (int i = 0; i < f.length && text[i] != '\0'; ++i) block[f.offset + i] = text[i];
}

void decodeSettings(char* b, Settings& s) {
  for (const BlockField& f : kBlockFields) {
    char* at = b + f.offset;
    switch (f.kind) {
      case K::Flag:
        s.*f.flag = *at != f.off;
        break;
      case K::Digit:
        s.*f.number = inRange(digit(*at), f.low, f.high, digit(f.delivered[0]));
        break;
      case K::Number:
        s.*f.number = inRange(number(at, f.length), f.low, f.high, number(f.delivered, f.length));
        break;
      case K::Sides:
        s.sides = sidesFromLetter(*at);
        break;
      case K::Title:
        s.title = at;  // read in place, up to the guard
        break;
      case K::Guard:
        *at = '\0';
        break;
      case K::Text80:
        copyField80(s.userFontFile, at, true);
        break;
      case K::HeaderLines:
        for (int n = 0; n < kHeaderLineCount; ++n) {
          char field[kHeaderLineLength + 1];
          std::memcpy(field, at + kHeaderLineLength * n, kHeaderLineLength);
          field[kHeaderLineLength] = '\0';
          copyField80(s.headerLines.line[n].text, field, true);
        }
        break;
      case K::Kept:
        break;
    }
  }
  s.deviceName = deviceTable[s.deviceIndex];
}

void encodeSettings(const Settings& s, char* b) {
  for (const BlockField& f : kBlockFields) {
    char* at = b + f.offset;
    switch (f.kind) {
      case K::Flag:
        *at = s.*f.flag ? f.on : f.off;
        break;
      case K::Digit:
        *at = static_cast<char>('0' + s.*f.number);
        break;
      case K::Number:
        putNumber(at, s.*f.number, f.length);
        break;
      case K::Sides:
        *at = kSidesLetters[static_cast<int>(s.sides)];
        break;
      case K::Title:
        for (int i = 0; i < f.length - 1; ++i) {
          if (at[i] == '\0') at[i] = ' ';
        }
        at[f.length - 1] = '\0';
        break;
      case K::Text80:
        copyField80(at, s.userFontFile, false);
        break;
      case K::HeaderLines:
        for (int n = 0; n < kHeaderLineCount; ++n) {
          copyField80(at + kHeaderLineLength * n, s.headerLines.line[n].text, false);
        }
        break;
      case K::Guard:
      case K::Kept:
        break;
    }
  }
}

std::size_t findSettingsBlock(std::string_view bytes, std::string_view marker) {
  for (std::size_t c = bytes.find(marker); c != std::string_view::npos;
       c = bytes.find(marker, c + 1)) {
    if (c + kBlockSize + kMarkerSize > bytes.size()) break;
    if (bytes.substr(c + kBlockSize, kMarkerSize) == marker) return c;
  }
  return std::string_view::npos;
}
