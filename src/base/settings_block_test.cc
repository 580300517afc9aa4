#include "base/settings_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string blockText(const std::array<char, kStoredBlockSize>& b) {
  return std::string(b.data(), kStoredBlockSize);
}

using Id = BlockFieldId;

std::string field(const std::array<char, kStoredBlockSize>& b, Id id) {
  const BlockField& f = blockField(id);
  return std::string(b.data() + f.offset, f.length);
}

std::string headerLine(const std::array<char, kStoredBlockSize>& b, int n) {
  return std::string(b.data() + blockField(BlockFieldId::HeaderLines).offset + 80 * (n - 1), 80);
}

TEST(SettingsBlock, DeliveredBlockHasItsLayout) {
  const auto& b = deliveredBlock();
  EXPECT_EQ(std::string(b.data(), 49), "PARM=3.3N20BH16384006NN218NNNF100100100100GM15NNN");
  EXPECT_EQ(field(b, Id::Title), "TILO - HP LaserJet Utility" + std::string(49, ' ') + '\0');
  EXPECT_EQ(field(b, Id::TitleKept), " ");
  EXPECT_EQ(field(b, Id::TitleGuard), std::string(1, '\0'));
  EXPECT_EQ(field(b, Id::UserFont), std::string(80, ' '));
  EXPECT_EQ(std::string(b.data() + kBlockSize, 8), "PARM=3.3");
  std::string line1 = headerLine(b, 1);
  EXPECT_EQ(line1.substr(0, 11), "Printed by:");
  EXPECT_EQ(line1[23], '|');
  EXPECT_EQ(line1.substr(24, 10), "File: %fnm");
  EXPECT_EQ(line1[47], '|');
  EXPECT_EQ(line1.substr(48, 11), "Printed on:");
  EXPECT_EQ(headerLine(b, 2).substr(48, 12), "%ms %da, %y4");
  EXPECT_EQ(headerLine(b, 3).substr(24, 20), "Date: %fmo/%fda/%fyr");
  EXPECT_EQ(headerLine(b, 3).substr(48, 15), "%ds %h2:%mn%apM");
  EXPECT_EQ(headerLine(b, 6),
            "File: %fnm         |Dated: %fmo/%fda/%fyr  |Page: %pn" + std::string(27, ' '));
  for (int n : {4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15}) {
    EXPECT_EQ(headerLine(b, n), std::string(80, ' ')) << n;
  }
  // The program carries exactly this block in its initialised data.
  EXPECT_EQ(blockText(settingsBlock), blockText(b));
}

TEST(SettingsBlock, DecodesTheDeliveredDefaults) {
  auto b = deliveredBlock();
  Settings s;
  decodeSettings(b.data(), s);
  EXPECT_FALSE(s.breakOnNewFile);
  EXPECT_EQ(s.columns, 2);
  EXPECT_EQ(s.deviceIndex, 0);
  EXPECT_EQ(s.deviceName, "LPT1");
  EXPECT_EQ(s.sides, Sides::Both);
  EXPECT_EQ(s.fontId, 16384);
  EXPECT_EQ(s.leading, 6);
  EXPECT_FALSE(s.permanentFont);
  EXPECT_FALSE(s.residentFont);
  EXPECT_EQ(s.rows, 2);
  EXPECT_EQ(s.paperSize, 1);
  EXPECT_EQ(s.tabSize, 8);
  EXPECT_FALSE(s.wrap);
  EXPECT_FALSE(s.zigzag);
  EXPECT_FALSE(s.justify);
  EXPECT_TRUE(s.respectFormfeeds);
  EXPECT_EQ(s.leftMargin, 100);
  EXPECT_EQ(s.rightMargin, 100);
  EXPECT_EQ(s.topMargin, 100);
  EXPECT_EQ(s.bottomMargin, 100);
  EXPECT_TRUE(s.gridLines);
  EXPECT_TRUE(s.showMenu);
  EXPECT_FALSE(s.doubleSpaced);
  EXPECT_EQ(s.greyBarLines, 5);
  EXPECT_FALSE(s.truncate);
  EXPECT_FALSE(s.proportional);
  EXPECT_FALSE(s.dotCommands);
  EXPECT_EQ(std::string(s.title), "TILO - HP LaserJet Utility" + std::string(49, ' '));
  EXPECT_FALSE(userFontInUse(s));
  EXPECT_EQ(std::strlen(s.userFontFile), 80u);
  for (const HeaderLine& line : s.headerLines.line) EXPECT_EQ(std::strlen(line.text), 80u);
  EXPECT_EQ(std::string(s.headerLines.line[1].text, 15), "Marlow Products");
}

TEST(SettingsBlock, DecodeThenEncodeReproducesTheBlock) {
  auto b = deliveredBlock();
  Settings s;
  decodeSettings(b.data(), s);
  encodeSettings(s, b.data());
  EXPECT_EQ(blockText(b), blockText(deliveredBlock()));
}

TEST(SettingsBlock, EncodesChangedFieldsAtTheirPlaces) {
  auto b = deliveredBlock();
  Settings s;
  decodeSettings(b.data(), s);
  s.columns = 3;
  s.fontId = 7;
  s.leading = 25;
  s.sides = Sides::DuplexTopEdge;
  s.leftMargin = 250;
  s.wrap = true;
  s.doubleSpaced = true;
  std::strcpy(s.headerLines.line[0].text, "0123456789");
  std::strcpy(s.userFontFile, "fonts/small.sfp");
  encodeSettings(s, b.data());
  EXPECT_EQ(std::string(b.data(), 49), "PARM=3.3N30TH00007025NN218WNNF250100100100GM25NNN");
  EXPECT_EQ(headerLine(b, 1), "0123456789" + std::string(70, ' '));
  EXPECT_EQ(field(b, Id::UserFont), "fonts/small.sfp" + std::string(65, ' '));

  Settings again;
  decodeSettings(b.data(), again);
  EXPECT_EQ(std::strlen(again.headerLines.line[0].text), 80u);
  EXPECT_EQ(again.columns, 3);
  EXPECT_TRUE(userFontInUse(again));
}

TEST(SettingsBlock, FlagsSidesAndReservedBytes) {
  auto b = deliveredBlock();
  storeField(b.data(), Id::Wrap, "X");  // anything but N is true
  storeField(b.data(), Id::Sides, "E");
  storeField(b.data(), Id::Reserved, "Q");     // kept through any number of saves
  storeField(b.data(), Id::LineSpacing, "7");  // double spaced unless '1'
  Settings s;
  decodeSettings(b.data(), s);
  EXPECT_TRUE(s.wrap);
  EXPECT_EQ(s.sides, Sides::EvenOnly);
  EXPECT_TRUE(s.doubleSpaced);
  encodeSettings(s, b.data());
  encodeSettings(s, b.data());
  EXPECT_EQ(field(b, Id::Wrap), "W");
  EXPECT_EQ(field(b, Id::Sides), "E");
  EXPECT_EQ(field(b, Id::Reserved), "Q");
  EXPECT_EQ(field(b, Id::LineSpacing), "2");

  storeField(b.data(), Id::Sides, "?");
  decodeSettings(b.data(), s);
  EXPECT_EQ(s.sides, Sides::EvenOnly);
}

TEST(SettingsBlock, BlankFirstCharacterMeansNoUserFont) {
  auto b = deliveredBlock();
  storeField(b.data(), Id::UserFont, " font.sfp");
  Settings s;
  decodeSettings(b.data(), s);
  EXPECT_FALSE(userFontInUse(s));
}

TEST(SettingsBlock, TitleEndsAtItsGuard) {
  auto b = deliveredBlock();
  b[blockField(Id::TitleGuard).offset - 2] = 'x';  // the title's own NUL
  storeField(b.data(), Id::TitleKept, "y");
  Settings s;
  decodeSettings(b.data(), s);
  EXPECT_EQ(std::strlen(s.title), 77u);
  encodeSettings(s, b.data());
  EXPECT_EQ(field(b, Id::Title).back(), '\0');
  EXPECT_EQ(field(b, Id::TitleKept), "y");  // neither read nor written
}

// A damaged block: every digit or number outside its field's range decodes as the delivered
// default of that field; the bounds themselves are kept.
TEST(SettingsBlock, OutOfRangeValuesTakeTheDeliveredDefault) {
  auto stored = [](const BlockField& f, int value) {
    char text[16];
    if (f.kind == FieldKind::Digit) return std::string(1, static_cast<char>('0' + value));
    std::snprintf(text, sizeof text, "%0*d", f.length, value);
    return std::string(text);
  };
  int checked = 0;
  for (const BlockField& f : kBlockFields) {
    if (f.kind != FieldKind::Digit && f.kind != FieldKind::Number) continue;
    Settings delivered;
    auto b = deliveredBlock();
    decodeSettings(b.data(), delivered);
    const int fallback = delivered.*f.number;
    const struct {
      int value;
      int expected;
    } cases[] = {{f.low - 1, fallback}, {f.high + 1, fallback}, {f.low, f.low}, {f.high, f.high}};
    for (const auto& c : cases) {
      std::string text = stored(f, c.value);
      if (static_cast<int>(text.size()) > f.length) continue;  // cannot be stored at all
      b = deliveredBlock();
      storeField(b.data(), f.id, text.c_str());
      Settings s;
      decodeSettings(b.data(), s);
      EXPECT_EQ(s.*f.number, c.expected) << "offset " << f.offset << " holding " << text;
      ++checked;
    }
  }
  EXPECT_GE(checked, 4 * 12 - 2);

  // Digits that are no number read as 0, which is in range for the font ID.
  auto b = deliveredBlock();
  storeField(b.data(), Id::FontId, "xxxxx");
  Settings s;
  decodeSettings(b.data(), s);
  EXPECT_EQ(s.fontId, 0);
}

TEST(SettingsBlock, CopyField80) {
  char out[82];
  std::memset(out, 'z', sizeof out);
  copyField80(out, "abc", true);
  EXPECT_EQ(std::string(out, 81), "abc" + std::string(77, ' ') + '\0');
  EXPECT_EQ(out[81], 'z');
  std::memset(out, 'z', sizeof out);
  std::string longer(100, 'q');
  copyField80(out, longer.c_str(), false);
  EXPECT_EQ(std::string(out, 80), std::string(80, 'q'));
  EXPECT_EQ(out[80], 'z');
}

// The block in a program file is found by its marker and its sentinel, the same eight bytes.
TEST(FindSettingsBlock, MarkerAndSentinelBothInside) {
  const std::string block(deliveredBlock().data(), kStoredBlockSize);
  const std::string marker(deliveredBlock().data(), kMarkerSize);  // "PARM=3.3"
  const std::string decoy = marker + std::string(2000, 'x');
  struct Case {
    const char* what;
    std::string bytes;
    std::size_t at;
  } cases[] = {
      {"nothing", "", std::string::npos},
      {"the block alone", block, 0},
      {"behind other bytes", "abc" + block + "def", 3},
      {"a marker without sentinel is passed over", decoy + block, decoy.size()},
      {"a sentinel beyond the bytes", "ab" + block.substr(0, kBlockSize + 4), std::string::npos},
      {"the first of two", "a" + block + block, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(findSettingsBlock(c.bytes, marker), c.at);
  }
}

}  // namespace
