#include "frame/settings_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string blockText(const std::array<char, kStoredBlockSize>& b) {
  return std::string(b.data(), kStoredBlockSize);
}

std::string headerLine(const std::array<char, kStoredBlockSize>& b, int n) {
  return std::string(b.data() + block_offset::kHeaderLines + 80 * (n - 1), 80);
}

TEST(SettingsBlock, DeliveredBlockHasItsLayout) {
  const auto& b = deliveredBlock();
  EXPECT_EQ(std::string(b.data(), 49), "PARM=3.3N20BH16384006NN218NNNF100100100100GM15NNN");
  EXPECT_EQ(std::string(b.data() + 49, 75), "TILO - HP LaserJet Utility" + std::string(49, ' '));
  EXPECT_EQ(b[124], '\0');
  EXPECT_EQ(b[125], ' ');
  EXPECT_EQ(b[126], '\0');
  EXPECT_EQ(std::string(b.data() + 127, 80), std::string(80, ' '));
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
  EXPECT_EQ(std::string(b.data() + 127, 80), "fonts/small.sfp" + std::string(65, ' '));

  Settings again;
  decodeSettings(b.data(), again);
  EXPECT_EQ(std::strlen(again.headerLines.line[0].text), 80u);
  EXPECT_EQ(again.columns, 3);
  EXPECT_TRUE(userFontInUse(again));
}

TEST(SettingsBlock, FlagsSidesAndReservedBytes) {
  auto b = deliveredBlock();
  b[26] = 'X';  // wrap: anything but N is true
  b[11] = 'E';
  b[12] = 'Q';  // reserved: kept through any number of saves
  b[44] = '7';  // double spaced unless '1'
  Settings s;
  decodeSettings(b.data(), s);
  EXPECT_TRUE(s.wrap);
  EXPECT_EQ(s.sides, Sides::EvenOnly);
  EXPECT_TRUE(s.doubleSpaced);
  encodeSettings(s, b.data());
  encodeSettings(s, b.data());
  EXPECT_EQ(b[26], 'W');
  EXPECT_EQ(b[11], 'E');
  EXPECT_EQ(b[12], 'Q');
  EXPECT_EQ(b[44], '2');

  b[11] = '?';
  decodeSettings(b.data(), s);
  EXPECT_EQ(s.sides, Sides::EvenOnly);
}

TEST(SettingsBlock, BlankFirstCharacterMeansNoUserFont) {
  auto b = deliveredBlock();
  std::memcpy(b.data() + 127, " font.sfp", 9);
  Settings s;
  decodeSettings(b.data(), s);
  EXPECT_FALSE(userFontInUse(s));
}

TEST(SettingsBlock, TitleEndsAtItsGuard) {
  auto b = deliveredBlock();
  b[124] = 'x';
  b[125] = 'y';
  Settings s;
  decodeSettings(b.data(), s);
  EXPECT_EQ(std::strlen(s.title), 77u);
  encodeSettings(s, b.data());
  EXPECT_EQ(b[124], '\0');
  EXPECT_EQ(b[125], 'y');  // neither read nor written
}

// A damaged block: every value outside its range decodes as the delivered default.
TEST(SettingsBlock, OutOfRangeValuesTakeTheDeliveredDefault) {
  struct Case {
    int offset;
    const char* bytes;
    int Settings::*field;
    int expected;
  };
  const Case cases[] = {
      {9, "0", &Settings::columns, 2},
      {9, "6", &Settings::columns, 2},
      {23, "0", &Settings::rows, 2},
      {23, "/", &Settings::rows, 2},
      {25, "0", &Settings::tabSize, 8},
      {24, "9", &Settings::paperSize, 1},
      {24, "0", &Settings::paperSize, 1},
      {10, "7", &Settings::deviceIndex, 0},
      {45, "6", &Settings::greyBarLines, 5},
      {30, "050", &Settings::leftMargin, 100},
      {39, "999", &Settings::bottomMargin, 100},
      {18, "-12", &Settings::leading, 6},
      {13, "40000", &Settings::fontId, 16384},
      {13, "xxxxx", &Settings::fontId, 0},
      {24, "8", &Settings::paperSize, 8},
      {18, "999", &Settings::leading, 999},
  };
  for (const Case& c : cases) {
    auto b = deliveredBlock();
    std::memcpy(b.data() + c.offset, c.bytes, std::strlen(c.bytes));
    Settings s;
    decodeSettings(b.data(), s);
    EXPECT_EQ(s.*c.field, c.expected) << "offset " << c.offset << " " << c.bytes;
  }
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

}  // namespace
