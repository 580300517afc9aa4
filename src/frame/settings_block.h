// The stored defaults: a fixed-layout block of 1407 characters in the program's initialised
// data, followed by the 8-character sentinel, so that it stands in the executable in one piece.
#pragma once

#include <array>
#include <cstddef>

#include "frame/settings.h"

inline constexpr std::size_t kBlockSize = 1407;
inline constexpr std::size_t kMarkerSize = 8;
inline constexpr std::size_t kStoredBlockSize = kBlockSize + kMarkerSize;

// Offsets inside the block.
namespace block_offset {
inline constexpr int kVersion = 5;
inline constexpr int kTitle = 49;
inline constexpr int kTitleEnd = 124;
inline constexpr int kTitleGuard = 126;
inline constexpr int kUserFont = 127;
inline constexpr int kHeaderLines = 207;
}  // namespace block_offset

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

// Writes every field of the record into the block; offsets 0-7, 12, 125 and 126 are kept.
void encodeSettings(const Settings& settings, char* block);
