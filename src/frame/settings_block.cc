// The settings block: its delivered contents, built at compile time, and its decoding and
// encoding. All offsets are byte offsets from the block's first character.
#include "frame/settings_block.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

using Block = std::array<char, kStoredBlockSize>;

constexpr void place(Block& b, int line, int column, const char* text) {
  int at = block_offset::kHeaderLines + kHeaderLineLength * (line - 1) + column;
  for (int i = 0; text[i] != '\0'; ++i) b[at + i] = text[i];
}

constexpr void put(Block& b, int at, const char* text) {
  for (int i = 0; text[i] != '\0'; ++i) b[at + i] = text[i];
}

constexpr char kMarker[] = "PARM=3.3";

// The delivered contents without the marker and the sentinel.
constexpr Block makeDeliveredBody() {
  Block b{};
  for (char& c : b) c = ' ';
  b[0] = '\0';
  put(b, kMarkerSize, "N20BH16384006NN218NNNF100100100100GM15NNN");
  put(b, block_offset::kTitle, "TILO - HP LaserJet Utility");
  b[block_offset::kTitleEnd] = '\0';
  b[block_offset::kTitleGuard] = '\0';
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

// Only settingsBlock may stand in the program file with its marker and sentinel: a save finds the
// block by that pair, and the first pair in the file is the one it rewrites.
constexpr Block kDelivered = makeDeliveredBody();

constexpr Block withMarkers(Block b) {
  put(b, 0, kMarker);
  put(b, kBlockSize, kMarker);
  return b;
}

bool flag(char c) {
  return c != 'N';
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

// A digit or number field, falling back to the delivered value when out of range.
int digitField(const char* b, int at, int low, int high) {
  return inRange(digit(b[at]), low, high, digit(kDelivered[at]));
}
int numberField(const char* b, int at, int width, int low, int high) {
  return inRange(number(b + at, width), low, high, number(kDelivered.data() + at, width));
}

void putNumber(char* at, int value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*d", width, value);
  std::memcpy(at, text, width);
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

void decodeSettings(char* b, Settings& s) {
  s.breakOnNewFile = flag(b[8]);
  s.columns = digitField(b, 9, 1, 5);
  s.deviceIndex = digitField(b, 10, 0, kDeviceCount - 1);
  s.deviceName = deviceTable[s.deviceIndex];
  switch (b[11]) {
    case 'B':
      s.sides = Sides::Both;
      break;
    case 'O':
      s.sides = Sides::OddOnly;
      break;
    case 'S':
      s.sides = Sides::DuplexSideEdge;
      break;
    case 'T':
      s.sides = Sides::DuplexTopEdge;
      break;
    default:
      s.sides = Sides::EvenOnly;
      break;
  }
  s.fontId = numberField(b, 13, 5, 0, 32767);
  s.leading = numberField(b, 18, 3, 0, 999);
  s.permanentFont = flag(b[21]);
  s.residentFont = flag(b[22]);
  s.rows = digitField(b, 23, 1, 5);
  s.paperSize = digitField(b, 24, 1, 8);
  s.tabSize = digitField(b, 25, 1, 9);
  s.wrap = flag(b[26]);
  s.zigzag = flag(b[27]);
  s.justify = flag(b[28]);
  s.respectFormfeeds = flag(b[29]);
  s.leftMargin = numberField(b, 30, 3, 100, 500);
  s.rightMargin = numberField(b, 33, 3, 100, 500);
  s.topMargin = numberField(b, 36, 3, 100, 500);
  s.bottomMargin = numberField(b, 39, 3, 100, 500);
  s.gridLines = flag(b[42]);
  s.showMenu = flag(b[43]);
  s.doubleSpaced = b[44] != '1';
  s.greyBarLines = digitField(b, 45, 0, 5);
  s.truncate = flag(b[46]);
  s.proportional = flag(b[47]);
  s.dotCommands = flag(b[48]);
  b[block_offset::kTitleGuard] = '\0';
  s.title = b + block_offset::kTitle;
  copyField80(s.userFontFile, b + block_offset::kUserFont, true);
  for (int n = 0; n < kHeaderLineCount; ++n) {
    char field[kHeaderLineLength + 1];
    std::memcpy(field, b + block_offset::kHeaderLines + kHeaderLineLength * n, kHeaderLineLength);
    field[kHeaderLineLength] = '\0';
    copyField80(s.headerLines.line[n].text, field, true);
  }
}

void encodeSettings(const Settings& s, char* b) {
  b[8] = s.breakOnNewFile ? 'B' : 'N';
  b[21] = s.permanentFont ? 'P' : 'N';
  b[22] = s.residentFont ? 'R' : 'N';
  b[26] = s.wrap ? 'W' : 'N';
  b[27] = s.zigzag ? 'Z' : 'N';
  b[28] = s.justify ? 'J' : 'N';
  b[29] = s.respectFormfeeds ? 'F' : 'N';
  b[42] = s.gridLines ? 'G' : 'N';
  b[43] = s.showMenu ? 'M' : 'N';
  b[44] = s.doubleSpaced ? '2' : '1';
  b[46] = s.truncate ? 'T' : 'N';
  b[47] = s.proportional ? 'P' : 'N';
  b[48] = s.dotCommands ? 'D' : 'N';
  b[9] = static_cast<char>('0' + s.columns);
  b[10] = static_cast<char>('0' + s.deviceIndex);
  b[23] = static_cast<char>('0' + s.rows);
  b[24] = static_cast<char>('0' + s.paperSize);
  b[25] = static_cast<char>('0' + s.tabSize);
  b[45] = static_cast<char>('0' + s.greyBarLines);
  switch (s.sides) {
    case Sides::DuplexTopEdge:
      b[11] = 'T';
      break;
    case Sides::DuplexSideEdge:
      b[11] = 'S';
      break;
    case Sides::OddOnly:
      b[11] = 'O';
      break;
    case Sides::EvenOnly:
      b[11] = 'E';
      break;
    default:
      b[11] = 'B';
      break;
  }
  putNumber(b + 13, s.fontId, 5);
  putNumber(b + 18, s.leading, 3);
  putNumber(b + 30, s.leftMargin, 3);
  putNumber(b + 33, s.rightMargin, 3);
  putNumber(b + 36, s.topMargin, 3);
  putNumber(b + 39, s.bottomMargin, 3);
  for (int i = block_offset::kTitle; i < block_offset::kTitleEnd; ++i) {
    if (b[i] == '\0') b[i] = ' ';
  }
  b[block_offset::kTitleEnd] = '\0';
  copyField80(b + block_offset::kUserFont, s.userFontFile, false);
  for (int n = 0; n < kHeaderLineCount; ++n) {
    copyField80(b + block_offset::kHeaderLines + kHeaderLineLength * n, s.headerLines.line[n].text,
                false);
  }
}
