// The font table is a fixed array searched by ID: fonts are looked up only by download and
// selection commands, never per character. Definitions are kept to the end of the job within a
// budget, so a job that downloads fonts without end cannot make the picture grow without end.
#include "render/glyph_store.h"

#include <algorithm>

#include "pcl/builtin_font.h"
#include "pcl/glyphs.h"

namespace {

constexpr int kGlyphRows = 18;
constexpr int kBaselineRow = 15;  // the baseline is the top edge of this glyph row

void clearFont(SoftFont& f) {
  f = SoftFont();
  std::fill(std::begin(f.glyphs), std::end(f.glyphs), -1);
}

// The rows of the bitmap that arrived.
int arrivedRows(const GlyphDef& d) {
  if (d.stride <= 0) return 0;
  return static_cast<int>(
      std::min<std::size_t>(d.height, (d.bits.size() + d.stride - 1) / d.stride));
}

bool dotSet(const GlyphDef& d, int row, int column) {
  const std::size_t byte = static_cast<std::size_t>(row) * d.stride + column / 8;
  return byte < d.bits.size() && (d.bits[byte] & (0x80 >> (column % 8)));
}

// A point of the bitmap's frame turned by quarter turns about the middle of the reference dot
// (the reference point names a dot, and a turned bitmap keeps that dot in place).
void turnPoint(int turn, double* x, double* y) {
  static const double kTurns[4][4] = {{1, 0, 0, 1}, {0, 1, -1, 0}, {-1, 0, 0, -1}, {0, -1, 1, 0}};
  const double* t = kTurns[turn & 3];
  const double u = *x - 0.5, v = *y - 0.5;
  *x = t[0] * u + t[2] * v + 0.5;
  *y = t[1] * u + t[3] * v + 0.5;
}

}  // namespace

UprightGlyph uprightGlyph(const GlyphDef& d, int turn) {
  UprightGlyph g;
  const int w = std::max(d.width, 0), h = arrivedRows(d);
  if (w == 0 || h == 0) return g;
  const bool across = turn % 2 == 1;
  g.width = across ? h : w;
  g.height = across ? w : h;
  g.scale = d.scale;
  const int stride = (g.width + 7) / 8;
  g.bits.assign(static_cast<std::size_t>(stride) * g.height, 0);
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) {
      if (!dotSet(d, r, c)) continue;
      int u = c, v = r;
      switch (turn & 3) {
        case 1:
          u = h - 1 - r, v = c;
          break;
        case 2:
          u = w - 1 - c, v = h - 1 - r;
          break;
        case 3:
          u = r, v = w - 1 - c;
          break;
      }
      g.bits[static_cast<std::size_t>(v) * stride + u / 8] |=
          static_cast<std::uint8_t>(0x80 >> (u % 8));
    }
  }
  double x0 = d.left, y0 = -d.top, x1 = d.left + w * d.scale, y1 = -d.top + h * d.scale;
  turnPoint(turn, &x0, &y0);
  turnPoint(turn, &x1, &y1);
  g.left = std::min(x0, x1);
  g.top = std::min(y0, y1);
  return g;
}

bool inkRows(const GlyphDef& d, int turn, double* top, double* bottom) {
  const int w = std::max(d.width, 0), h = arrivedRows(d);
  int r0 = h, r1 = -1, c0 = w, c1 = -1;
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) {
      if (!dotSet(d, r, c)) continue;
      r0 = std::min(r0, r), r1 = std::max(r1, r);
      c0 = std::min(c0, c), c1 = std::max(c1, c);
    }
  }
  if (r1 < 0) return false;
  double x0 = d.left + c0 * d.scale, y0 = -d.top + r0 * d.scale;
  double x1 = d.left + (c1 + 1) * d.scale, y1 = -d.top + (r1 + 1) * d.scale;
  turnPoint(turn, &x0, &y0);
  turnPoint(turn, &x1, &y1);
  *top = std::min(y0, y1);
  *bottom = std::max(y0, y1);
  return true;
}

GlyphStore::GlyphStore() {
  for (SoftFont& f : fonts_) clearFont(f);
}

SoftFont* GlyphStore::font(int id) {
  if (id < 0) return nullptr;
  for (SoftFont& f : fonts_) {
    if (f.id == id) return &f;
  }
  return nullptr;
}

SoftFont* GlyphStore::replaceFont(int id) {
  SoftFont* slot = font(id);
  if (!slot) {
    for (SoftFont& f : fonts_) {
      if (f.id < 0) {
        slot = &f;
        break;
      }
    }
  }
  if (!slot) return nullptr;
  clearFont(*slot);
  slot->id = id;
  slot->serial = newSerial();
  return slot;
}

void GlyphStore::deleteFont(int id) {
  if (SoftFont* f = font(id)) clearFont(*f);
}

void GlyphStore::deleteFonts(bool permanentToo) {
  for (SoftFont& f : fonts_) {
    if (f.id >= 0 && (permanentToo || !f.permanent)) clearFont(f);
  }
}

int GlyphStore::add(GlyphDef&& def) {
  const long size = static_cast<long>(def.bits.capacity());
  if (static_cast<int>(defs_.size()) >= kMaxGlyphDefs || bytes_ + size > kMaxGlyphBytes) {
    return -1;
  }
  bytes_ += size;
  defs_.push_back(std::move(def));
  return static_cast<int>(defs_.size()) - 1;
}

void GlyphStore::extend(int number, const std::uint8_t* data, int size) {
  if (number < 0 || number >= static_cast<int>(defs_.size())) return;
  GlyphDef& d = defs_[number];
  const long declared = static_cast<long>(d.stride) * d.height;
  const long room = std::min(declared - static_cast<long>(d.bits.size()), kMaxGlyphBytes - bytes_);
  const int take = static_cast<int>(std::max(0L, std::min(room, static_cast<long>(size))));
  d.bits.insert(d.bits.end(), data, data + take);
  bytes_ += take;
}

const GlyphDef* GlyphStore::def(int number) const {
  if (number < 0 || number >= static_cast<int>(defs_.size())) return nullptr;
  return &defs_[number];
}

int GlyphStore::builtinSet(int scale, bool proportional, int fixedAdvance, int* serial) {
  const int prop = proportional ? 1 : 0;
  for (const BuiltinSet& s : builtinSets_) {
    if (s.scale == scale && s.proportional == prop && (prop || s.advance == fixedAdvance)) {
      *serial = s.serial;
      return s.first;
    }
  }
  // A budget of its own: these sets are few (scale and spacing are bounded) and small.
  if (builtinSets_.size() >= 64) {
    *serial = builtinSets_.back().serial;
    return builtinSets_.back().first;
  }
  const int first = static_cast<int>(defs_.size());
  for (int code = 0; code < 256; ++code) {
    std::uint16_t rows[kGlyphRows];
    for (int i = 0; i < kGlyphRows; ++i) {
      rows[i] = static_cast<std::uint16_t>(builtinGlyphs[code][2 * i] << 8 |
                                           builtinGlyphs[code][2 * i + 1]);
    }
    GlyphDef d;
    d.code = static_cast<unsigned char>(code);
    d.scale = scale;
    d.width = 14;
    d.height = kGlyphRows;
    d.stride = 2;
    d.top = kBaselineRow * scale;
    if (proportional) {
      // The proportional form the program downloads: ink moved to column 0, measured advance.
      GlyphMeasure m = measureGlyph(code, rows);
      d.width = m.width;
      if (m.shift != 0) {
        for (std::uint16_t& row : rows) {
          row = static_cast<std::uint16_t>(row << m.shift | row >> (16 - m.shift));
        }
      }
      const int advance = code >= 176 && code <= 222 ? m.width : std::min(m.width + 3, 14);
      d.advance = advance * scale * kUnitsPerDot;
    } else {
      d.advance = fixedAdvance;
      d.left = std::max(0, (fixedAdvance / kUnitsPerDot - 14 * scale) / 2);
    }
    d.bits.resize(2 * kGlyphRows);
    for (int i = 0; i < kGlyphRows; ++i) {
      d.bits[2 * i] = static_cast<std::uint8_t>(rows[i] >> 8);
      d.bits[2 * i + 1] = static_cast<std::uint8_t>(rows[i] & 0xFF);
    }
    defs_.push_back(std::move(d));
  }
  *serial = newSerial();
  builtinSets_.push_back({scale, prop, fixedAdvance, first, *serial});
  return first;
}
