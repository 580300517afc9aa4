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

}  // namespace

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

int GlyphStore::builtinSet(int scale, bool proportional, int fixedAdvance) {
  const int prop = proportional ? 1 : 0;
  for (const BuiltinSet& s : builtinSets_) {
    if (s.scale == scale && s.proportional == prop && (prop || s.advance == fixedAdvance)) {
      return s.first;
    }
  }
  // A budget of its own: these sets are few (scale and spacing are bounded) and small.
  if (builtinSets_.size() >= 64) return builtinSets_.back().first;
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
  builtinSets_.push_back({scale, prop, fixedAdvance, first});
  return first;
}
