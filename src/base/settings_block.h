// The stored defaults: a fixed-layout block of 1407 characters in the program's initialised
// data, followed by the 8-character sentinel, so that it stands in the executable in one piece.
// The layout is written once, in the field table below; decoding, encoding, the delivered
// contents and the tests all read it.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "base/settings.h"

inline constexpr std::size_t kBlockSize = 1407;
inline constexpr std::size_t kMarkerSize = 8;
inline constexpr std::size_t kStoredBlockSize = kBlockSize + kMarkerSize;

enum class FieldKind {
  Flag,         // one letter: `off` means false, anything else true; written as on or off
  Digit,        // one digit in low-high
  Number,       // decimal digits with leading zeros, in low-high
  Sides,        // one of the letters S T O E B; any other letter reads as even only
  Title,        // 75 characters ending in a NUL, read in place through Settings::title
  Guard,        // a NUL written when decoding, so that a title read in place always ends
  Text80,       // 80 characters padded with blanks (the user font name)
  HeaderLines,  // 15 lines of 80 characters
  Kept,         // bytes that are neither read nor written (the marker, the version, reserved)
};

enum class BlockFieldId {
  Marker,
  Version,
  BreakOnNewFile,
  Columns,
  DeviceIndex,
  Sides,
  Reserved,
  FontId,
  Leading,
  PermanentFont,
  ResidentFont,
  Rows,
  PaperSize,
  TabSize,
  Wrap,
  Zigzag,
  Justify,
  RespectFormfeeds,
  LeftMargin,
  RightMargin,
  TopMargin,
  BottomMargin,
  GridLines,
  ShowMenu,
  LineSpacing,
  GreyBarLines,
  Truncate,
  Proportional,
  DotCommands,
  Title,
  TitleKept,
  TitleGuard,
  UserFont,
  HeaderLines,
};

struct BlockField {
  BlockFieldId id;
  int offset;
  int length;
  FieldKind kind;
  const char* delivered;  // the delivered bytes (Title: its text before the padding)
  int low = 0;            // Digit, Number: the range a stored value must lie in
  int high = 0;
  char on = 0;  // Flag: the letter written for true, and the one that reads as false
  char off = 0;
  bool Settings::*flag = nullptr;
  int Settings::*number = nullptr;
};

// The layout of the block, in the order of the offsets.
inline constexpr BlockField kBlockFields[] = {
    {BlockFieldId::Marker, 0, 5, FieldKind::Kept, ""},
    {BlockFieldId::Version, 5, 3, FieldKind::Kept, ""},
    {BlockFieldId::BreakOnNewFile, 8, 1, FieldKind::Flag, "N", 0, 0, 'B', 'N',
     &Settings::breakOnNewFile},
    {BlockFieldId::Columns, 9, 1, FieldKind::Digit, "2", kBoxCountRange.low, kBoxCountRange.high, 0,
     0, nullptr, &Settings::columns},
    {BlockFieldId::DeviceIndex, 10, 1, FieldKind::Digit, "0", 0, kDeviceCount - 1, 0, 0, nullptr,
     &Settings::deviceIndex},
    {BlockFieldId::Sides, 11, 1, FieldKind::Sides, "B"},
    {BlockFieldId::Reserved, 12, 1, FieldKind::Kept, "H"},
    {BlockFieldId::FontId, 13, 5, FieldKind::Number, "16384", 0, 32767, 0, 0, nullptr,
     &Settings::fontId},
    {BlockFieldId::Leading, 18, 3, FieldKind::Number, "006", 0, 999, 0, 0, nullptr,
     &Settings::leading},
    {BlockFieldId::PermanentFont, 21, 1, FieldKind::Flag, "N", 0, 0, 'P', 'N',
     &Settings::permanentFont},
    {BlockFieldId::ResidentFont, 22, 1, FieldKind::Flag, "N", 0, 0, 'R', 'N',
     &Settings::residentFont},
    {BlockFieldId::Rows, 23, 1, FieldKind::Digit, "2", kBoxCountRange.low, kBoxCountRange.high, 0,
     0, nullptr, &Settings::rows},
    {BlockFieldId::PaperSize, 24, 1, FieldKind::Digit, "1", 1, 8, 0, 0, nullptr,
     &Settings::paperSize},
    {BlockFieldId::TabSize, 25, 1, FieldKind::Digit, "8", 1, 9, 0, 0, nullptr, &Settings::tabSize},
    {BlockFieldId::Wrap, 26, 1, FieldKind::Flag, "N", 0, 0, 'W', 'N', &Settings::wrap},
    {BlockFieldId::Zigzag, 27, 1, FieldKind::Flag, "N", 0, 0, 'Z', 'N', &Settings::zigzag},
    {BlockFieldId::Justify, 28, 1, FieldKind::Flag, "N", 0, 0, 'J', 'N', &Settings::justify},
    {BlockFieldId::RespectFormfeeds, 29, 1, FieldKind::Flag, "F", 0, 0, 'F', 'N',
     &Settings::respectFormfeeds},
    {BlockFieldId::LeftMargin, 30, 3, FieldKind::Number, "100", 100, 500, 0, 0, nullptr,
     &Settings::leftMargin},
    {BlockFieldId::RightMargin, 33, 3, FieldKind::Number, "100", 100, 500, 0, 0, nullptr,
     &Settings::rightMargin},
    {BlockFieldId::TopMargin, 36, 3, FieldKind::Number, "100", 100, 500, 0, 0, nullptr,
     &Settings::topMargin},
    {BlockFieldId::BottomMargin, 39, 3, FieldKind::Number, "100", 100, 500, 0, 0, nullptr,
     &Settings::bottomMargin},
    {BlockFieldId::GridLines, 42, 1, FieldKind::Flag, "G", 0, 0, 'G', 'N', &Settings::gridLines},
    {BlockFieldId::ShowMenu, 43, 1, FieldKind::Flag, "M", 0, 0, 'M', 'N', &Settings::showMenu},
    {BlockFieldId::LineSpacing, 44, 1, FieldKind::Flag, "1", 0, 0, '2', '1',
     &Settings::doubleSpaced},
    {BlockFieldId::GreyBarLines, 45, 1, FieldKind::Digit, "5", 0, 5, 0, 0, nullptr,
     &Settings::greyBarLines},
    {BlockFieldId::Truncate, 46, 1, FieldKind::Flag, "N", 0, 0, 'T', 'N', &Settings::truncate},
    {BlockFieldId::Proportional, 47, 1, FieldKind::Flag, "N", 0, 0, 'P', 'N',
     &Settings::proportional},
    {BlockFieldId::DotCommands, 48, 1, FieldKind::Flag, "N", 0, 0, 'D', 'N',
     &Settings::dotCommands},
    {BlockFieldId::Title, 49, 76, FieldKind::Title, "TILO - HP LaserJet Utility"},
    {BlockFieldId::TitleKept, 125, 1, FieldKind::Kept, " "},
    {BlockFieldId::TitleGuard, 126, 1, FieldKind::Guard, ""},
    {BlockFieldId::UserFont, 127, 80, FieldKind::Text80, ""},
    {BlockFieldId::HeaderLines, 207, kHeaderLineCount* kHeaderLineLength, FieldKind::HeaderLines,
     ""},
};

// The entry of a field; the table holds every id.
constexpr const BlockField& blockField(BlockFieldId id) {
  for (const BlockField& f : kBlockFields) {
    if (f.id == id) return f;
  }
  return kBlockFields[0];
}

// The block as the program carries it (and as a save rewrites it in the executable).
extern std::array<char, kStoredBlockSize> settingsBlock;

// The block exactly as delivered, for tests and for the defaults of damaged fields.
const std::array<char, kStoredBlockSize>& deliveredBlock();

// Writes exactly 80 characters: the source up to its NUL (cut at 80), then blanks; with
// terminate set a NUL follows (81 bytes in all).
void copyField80(char* destination, const char* source, bool terminate);

// Fills every field of the record from the block. A value outside its field's range (a block
// changed by other means) takes the delivered default of that field.
void decodeSettings(char* block, Settings& settings);

// Writes every field of the record into the block; the Kept fields stay as they are.
void encodeSettings(const Settings& settings, char* block);

// The version the block was made for ("3.3"), from its Version field.
inline std::string_view storedVersion(const char* block) {
  const BlockField& f = blockField(BlockFieldId::Version);
  return std::string_view(block + f.offset, static_cast<std::size_t>(f.length));
}

// The offset of the first block in the bytes of a program file: the marker there and again
// kBlockSize bytes later, both wholly inside. npos when there is none.
std::size_t findSettingsBlock(std::string_view bytes, std::string_view marker);

// Puts text at a field's offset (at most the field's length), as a changed block would hold it.
void storeField(char* block, BlockFieldId id, const char* text);
