// Soft fonts as the printer holds them: downloaded descriptors and character bitmaps, and the
// built-in glyphs that stand in for fonts the job never downloaded. Bitmap sizes and offsets are
// dots of 1/300 inch; advances and pitches are units of 1/7200 inch (24 to the dot), the
// interpreter's unit. Every glyph definition keeps its number for the whole job, so a picture
// that refers to it (a PDF font is written at the end) still finds it after the font is gone.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr int kUnitsPerDot = 24;

struct GlyphDef {
  double left = 0, top = 0;        // bitmap edges from the reference point in page dots, in the
                                   // bitmap's frame (top counts up from the baseline)
  int width = 0, height = 0;       // dots of the bitmap
  int stride = 0;                  // bytes of one bitmap row
  double scale = 1;                // page dots per bitmap dot
  int advance = 0;                 // units
  unsigned char code = 0;          // the character it was defined for
  int page = -1;                   // of a page font: the Unicode page of its code (textPage)
  std::vector<std::uint8_t> bits;  // rows of (width + 7) / 8 bytes, leftmost dot in the top bit
};

// A definition's bitmap turned upright on the page by quarter turns: rows of (width + 7) / 8
// bytes, leftmost dot in the top bit; its top left corner from the reference point in page dots
// (down positive), each bitmap dot `scale` page dots. Only the rows that arrived are drawn: a
// character that claims more makes no bigger bitmap.
struct UprightGlyph {
  int width = 0, height = 0;  // bitmap dots
  double left = 0, top = 0;
  double scale = 1;
  std::vector<std::uint8_t> bits;
};
UprightGlyph uprightGlyph(const GlyphDef& d, int turn);
// How far a definition's ink reaches above (top, negative) and below the baseline on the page,
// in dots; false when it has no ink.
bool inkRows(const GlyphDef& d, int turn, double* top, double* bottom);

// Font attributes as a selection asks for them and as a font offers them.
struct FontAttributes {
  int symbolSet = 277;   // 32 x number + letter - 64: "8U"
  int spacing = 0;       // 0 fixed, 1 proportional
  double pitch = 10.0;   // characters per inch
  double height = 12.0;  // points
  int style = 0;
  int weight = 0;
  int typeface = 3;
};

struct SoftFont {
  int id = -1;  // -1: the slot is free
  // Names one form of the font's glyphs, for the PDF's text layer: new with each download of
  // the font and each character downloaded over one it had.
  int serial = -1;
  bool permanent = false;
  bool bitmap = false;  // a descriptor format whose characters are drawn (0 or 20)
  int fontType = 2;     // 0 7-bit, 1 and 2 8-bit, 3 and up: codes are not printed
  int orientation = 0;
  int pitchUnits = 720;  // the fixed advance
  int resolution = 300;  // dots per inch of the bitmaps
  int underlineDistance = 5;
  int underlineHeight = 3;
  FontAttributes attributes;
  // A font whose name says "TILO U+04xx" (any letter after TILO) holds the characters of that
  // page of Unicode at their low bytes; -1 for any other font, whose codes are code page 437's.
  int textPage = -1;
  std::int32_t glyphs[256];  // definition numbers, -1 where the code is not defined
};

inline constexpr int kMaxFonts = 256;              // live fonts at once; more downloads are ignored
inline constexpr int kMaxGlyphDefs = 1 << 20;      // definitions kept over the job
inline constexpr long kMaxGlyphBytes = 32L << 20;  // bitmap bytes kept over the job

class GlyphStore {
 public:
  GlyphStore();

  // The font under id, or nullptr.
  SoftFont* font(int id);
  // A new, empty font under id, replacing one there; nullptr when the table is full.
  SoftFont* replaceFont(int id);
  void deleteFont(int id);
  void deleteFonts(bool permanentToo);
  SoftFont* fonts() { return fonts_; }

  // Stores a definition; its number, or -1 once the job's bitmaps have used their share.
  int add(GlyphDef&& def);
  // Appends continuation bytes to a definition's bitmap, up to the size it declared.
  void extend(int number, const std::uint8_t* data, int size);
  const GlyphDef* def(int number) const;

  // The first of 256 definitions of the built-in glyphs, drawn scale times their size, fixed
  // with the given advance or proportional with their measured advances; *serial names the set
  // as SoftFont::serial names a font.
  int builtinSet(int scale, bool proportional, int fixedAdvance, int* serial);
  // A serial that no font and no set has had.
  int newSerial() { return nextSerial_++; }

 private:
  SoftFont fonts_[kMaxFonts];
  std::vector<GlyphDef> defs_;
  long bytes_ = 0;
  struct BuiltinSet {
    int scale, proportional, advance, first, serial;
  };
  std::vector<BuiltinSet> builtinSets_;
  int nextSerial_ = 0;
};
