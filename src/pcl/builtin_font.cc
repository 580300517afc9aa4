// Building and downloading the built-in fonts. Rasters are 24 rows (the 18 glyph rows with three
// rows above and below) of whole bytes, leftmost dot in the top bit; landscape turns them a
// quarter turn counter-clockwise.
#include "pcl/builtin_font.h"

#include <cstdio>
#include <cstring>

#include "pcl/glyphs.h"
#include "pcl/pcl.h"

namespace {

constexpr int kGlyphRows = 18;
constexpr int kCellRows = 24;

bool drawingCharacter(int code) {
  return code >= 176 && code <= 223;
}

void put16(unsigned char* p, int value) {
  p[0] = static_cast<unsigned char>((value >> 8) & 0xFF);
  p[1] = static_cast<unsigned char>(value & 0xFF);
}

// Printers tell the forms apart by the style (posture) and stroke weight fields; the name tells
// them apart for people.
void buildDescriptor(unsigned char d[64], bool landscape, int spacing, GlyphStyle style) {
  std::memset(d, 0, 64);
  put16(d + 0, 64);
  d[3] = 2;
  put16(d + 6, 18);
  put16(d + 8, 14);
  put16(d + 10, 24);
  d[12] = landscape ? 1 : 0;
  d[13] = static_cast<unsigned char>(spacing);
  put16(d + 14, 341);
  put16(d + 16, 56);
  put16(d + 18, 96);
  d[23] = style == GlyphStyle::Oblique ? 1 : 0;  // italic
  d[24] = style == GlyphStyle::Bold ? 3 : 0;     // bold
  d[25] = 3;
  d[30] = static_cast<unsigned char>(-4);
  d[31] = 3;
  const char mark = style == GlyphStyle::Bold ? 'B' : style == GlyphStyle::Oblique ? 'I' : ' ';
  std::snprintf(reinterpret_cast<char*>(d + 48), 16, "TILO%c %s %s", mark,
                landscape ? "Land" : "Port", spacing ? "Prop" : "Fixd");
}

// The styled forms say "Bold id" where the regular one says "font id", so that the status line
// with "Completed" still fits the 80 columns.
const char* styleWord(GlyphStyle style) {
  return style == GlyphStyle::Bold ? "Bold" : style == GlyphStyle::Oblique ? "Oblique" : "font";
}

std::uint16_t glyphRow(const GlyphTable& table, int code, int i) {
  return static_cast<std::uint16_t>(table[code][2 * i] << 8 | table[code][2 * i + 1]);
}

std::uint16_t rotateLeft(std::uint16_t v, int s) {
  return static_cast<std::uint16_t>((v << s) | (v >> (16 - s)));
}

// Turns a raster of 24 rows of `rowBytes` bytes and `w` dots into w rows of 3 bytes.
int turn(const unsigned char* in, int rowBytes, int w, unsigned char* out) {
  for (int k = 0; k < w; ++k) {
    int column = w - 1 - k;
    unsigned char* row = out + 3 * k;
    row[0] = row[1] = row[2] = 0;
    for (int j = 0; j < kCellRows; ++j) {
      if (in[j * rowBytes + column / 8] & (0x80 >> (column % 8))) row[j / 8] |= 0x80 >> (j % 8);
    }
  }
  return 3 * w;
}

}  // namespace

GlyphMeasure measureGlyph(int code, const std::uint16_t rows[kGlyphRows]) {
  if (code == 32) return {6, 0};
  if (drawingCharacter(code) || code == 255) return {14, 0};
  std::uint16_t ink = 0;
  for (int i = 0; i < kGlyphRows; ++i) ink |= rows[i];
  int s = 0;
  while (s < 8 && !(ink & (0x8000 >> s))) ++s;
  int r = 13;
  while (r >= 8 && !(ink & (0x8000 >> r))) --r;
  return {r - s + 1, s};
}

void resetBuiltinMetrics(TextMetrics& metrics, const Settings& settings) {
  metrics.charWidth = landscapePaper(settings) ? 13 : 14;
  metrics.lineHeight = 16;
  setAllWidths(metrics, metrics.charWidth);
  metrics.forms = FormMetrics{14, 24, settings.proportional};
}

void loadBuiltinFont(OutStream& out, TextMetrics& metrics, Progress progress,
                     const Settings& settings, int spacing, int fontId, bool send,
                     GlyphStyle style) {
  const bool landscape = landscapePaper(settings);
  char status[160];
  if (send) {
    std::snprintf(status, sizeof status, "Downloading TILO %s %s %s id %d to %s...",
                  landscape ? "Landscape" : "Portrait", spacing ? "Proportional" : "Fixed Space",
                  styleWord(style), fontId, settings.deviceName.c_str());
    progress.view.fontDownload(status);
    unsigned char descriptor[64];
    buildDescriptor(descriptor, landscape, spacing, style);
    sendPcl(out, Pcl::FontId, {fontId});
    sendPcl(out, Pcl::BuiltinDescriptor);
    out.write(reinterpret_cast<const char*>(descriptor), sizeof descriptor);
  }
  const GlyphTable& glyphs = glyphTable(style);
  for (int code = 0; code < 256; ++code) {
    std::uint16_t rows[kGlyphRows];
    for (int i = 0; i < kGlyphRows; ++i) rows[i] = glyphRow(glyphs, code, i);
    int w = 14;
    int advance = 14;
    if (spacing) {
      // The advance is always the regular glyph's, so that a word set in another form takes
      // the same room; the bitmap is the form's own ink moved to the left edge.
      GlyphMeasure m = measureGlyph(code, rows);
      int regularWidth = m.width;
      if (style != GlyphStyle::Regular) {
        std::uint16_t regular[kGlyphRows];
        for (int i = 0; i < kGlyphRows; ++i) regular[i] = glyphRow(builtinGlyphs, code, i);
        regularWidth = measureGlyph(code, regular).width;
      }
      w = m.width;
      if (m.shift != 0) {
        for (std::uint16_t& row : rows) row = rotateLeft(row, m.shift);
      }
      advance = code >= 176 && code <= 222 ? regularWidth
                                           : (regularWidth + 3 < 14 ? regularWidth + 3 : 14);
    }
    metrics.charWidths[code] = advance;
    if (!send) continue;

    // The 24-row cell; drawing characters run their ends through the three extra rows.
    std::uint16_t cell[kCellRows] = {};
    for (int i = 0; i < kGlyphRows; ++i) cell[3 + i] = rows[i];
    if (drawingCharacter(code)) {
      for (int i = 0; i < 3; ++i) {
        cell[i] = rows[i];
        cell[21 + i] = rows[kGlyphRows - 3 + i];
      }
    }
    int rowBytes = (w + 7) / 8;
    unsigned char raster[kCellRows * 2];
    for (int j = 0; j < kCellRows; ++j) {
      raster[j * rowBytes] = static_cast<unsigned char>(cell[j] >> 8);
      if (rowBytes == 2) raster[j * rowBytes + 1] = static_cast<unsigned char>(cell[j] & 0xFF);
    }
    int rasterBytes = rowBytes * kCellRows;
    unsigned char turned[3 * 14];
    const unsigned char* bitmap = raster;
    if (landscape) {
      rasterBytes = turn(raster, rowBytes, w, turned);
      bitmap = turned;
    }

    unsigned char d[16] = {4, 0, 14, 1};
    d[4] = landscape ? 1 : 0;
    put16(d + 6, landscape ? -18 : 0);
    put16(d + 8, landscape ? w - 1 : 18);
    put16(d + 10, landscape ? 24 : w);
    put16(d + 12, landscape ? w : 24);
    put16(d + 14, spacing ? 4 * advance : 0);
    sendPcl(out, Pcl::CharacterCode, {code});
    sendPcl(out, Pcl::CharacterData, {16 + rasterBytes});
    out.write(reinterpret_cast<const char*>(d), sizeof d);
    out.write(reinterpret_cast<const char*>(bitmap), rasterBytes);
    progress.tick(4);
  }
  widthsChanged(metrics);
  metrics.forms = FormMetrics{14, 24, spacing != 0};
  if (send) {
    if (settings.permanentFont) sendPcl(out, Pcl::MakeBuiltinPermanent, {fontId});
    std::strncat(status, "Completed", sizeof status - std::strlen(status) - 1);
    progress.view.fontDownload(status);
  }
}
