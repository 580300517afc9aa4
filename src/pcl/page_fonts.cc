// The page fonts: their headers and glyphs as the printer takes them, made from the glyph pages
// of every character (pcl/char_glyphs.h). A glyph is first made upright (portrait), as rows of
// whole bytes with the leftmost dot in the top bit, then scaled to the form's cell and turned a
// quarter turn counter-clockwise for landscape paper, as the built-in font's are.
#include "pcl/page_fonts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "pcl/pcl.h"
#include "platform/cp437.h"

namespace {

constexpr int kGlyphRows = 18;
constexpr int kBaseline = 15;  // the top edge of row 15
constexpr int kExtraRows = 3;  // above and below the 18 rows of the built-in font's raster

// A code that goes to the printer as its byte: not one the printer obeys, not a NUL, and not
// the blank's, which line output takes for a gap between words.
bool printsAsItself(unsigned char code) {
  return code != 0 && code != ' ' && !isPrinterControl(code);
}

bool drawingCharacter(char32_t u) {
  return u >= 0x2500 && u <= 0x259F;
}

void put16(unsigned char* p, int value) {
  p[0] = static_cast<unsigned char>((value >> 8) & 0xFF);
  p[1] = static_cast<unsigned char>(value & 0xFF);
}

// A glyph's 18 rows as 32 dots, the leftmost in bit 31.
void rowsOf(const CharGlyph& g, std::uint32_t rows[kGlyphRows]) {
  const int n = g.rowBytes();
  for (int r = 0; r < kGlyphRows; ++r) {
    std::uint32_t v = 0;
    for (int b = 0; b < 4; ++b) v = v << 8 | (b < n ? g.rows[r * n + b] : 0u);
    rows[r] = v;
  }
}

bool builtinCell(const FormMetrics& f) {
  return f.cell == 14 && f.em == 24;
}

// An upright glyph: offsets from the reference point (top counts up from the baseline), its
// bitmap in `bits`, rows of (width + 7) / 8 bytes.
struct Upright {
  int left = 0, top = 0, width = 0, height = 0, advance = 0;
};

// The dot at x, y of rows of `rowBytes` bytes.
bool dotAt(const std::vector<std::uint8_t>& bits, int rowBytes, int x, int y) {
  return bits[y * rowBytes + x / 8] & (0x80 >> (x % 8));
}

void setDot(std::vector<std::uint8_t>& bits, int rowBytes, int x, int y) {
  bits[y * rowBytes + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
}

// The glyph of u in the built-in font's own cell: what the built-in fonts download for a code of
// the code page, for any character.
Upright makeCellGlyph(char32_t u, GlyphStyle style, bool proportional, bool scaled,
                      std::vector<std::uint8_t>& bits) {
  const CharGlyph g = charGlyph(u, style);
  std::uint32_t rows[kGlyphRows];
  rowsOf(g, rows);
  Upright up;
  int shift = 0;
  const bool drawing = drawingCharacter(u);
  if (g.cells == 2) {
    up.width = 28;
    up.advance = 28;
  } else {
    std::uint32_t ink = 0;
    for (std::uint32_t row : rows) ink |= row;
    const bool wideInk = (ink & 0x00030000u) != 0 && !drawing;  // into the two run-in columns
    up.width = wideInk ? 16 : 14;
    up.advance = g.cells == 0 ? 0 : 14;
    if (proportional && g.cells == 1) {
      // The form's own ink moved to the left edge; the advance is always the regular glyph's, so
      // that a word set in another form takes the same room.
      const CharMeasure own = measureCharGlyph(u, g);
      shift = own.shift;
      up.width = own.width;
      up.advance = style == GlyphStyle::Regular
                       ? own.advance
                       : measureCharGlyph(u, charGlyph(u, GlyphStyle::Regular)).advance;
    }
    if (g.cells == 0) up.left = proportional ? -7 : -14;  // over the character before
  }
  if (up.width < 1) up.width = 1;
  // The built-in font's raster has three rows above and below the glyph, through which line
  // characters run their ends; a scaled glyph has the 18 rows alone.
  const int extra = scaled ? 0 : kExtraRows;
  up.height = kGlyphRows + 2 * extra;
  up.top = kBaseline + extra;
  const int rowBytes = (up.width + 7) / 8;
  bits.assign(static_cast<std::size_t>(rowBytes * up.height), 0);
  for (int j = 0; j < up.height; ++j) {
    int r = j - extra;
    if (drawing && !scaled && (r < 0 || r >= kGlyphRows)) r = r < 0 ? j : j - 2 * extra;
    if (r < 0 || r >= kGlyphRows) continue;
    const std::uint32_t row = rows[r] << shift;
    for (int b = 0; b < rowBytes; ++b) {
      std::uint8_t byte = static_cast<std::uint8_t>(row >> (24 - 8 * b));
      const int lastDots = up.width - 8 * b;
      if (lastDots < 8) byte = static_cast<std::uint8_t>(byte & (0xFF00 >> lastDots));
      bits[j * rowBytes + b] = byte;
    }
  }
  return up;
}

// A glyph made for the 14-dot cell and 24-dot em, scaled to the form's (nearest dot).
Upright scaleGlyph(const Upright& in, const std::vector<std::uint8_t>& from, int cells,
                   const FormMetrics& f, std::vector<std::uint8_t>& bits) {
  const double sx = f.cell / 14.0, sy = f.em / 24.0;
  Upright out;
  out.width = std::max(1, static_cast<int>(std::lround(in.width * sx)));
  out.height = std::max(1, static_cast<int>(std::lround(in.height * sy)));
  out.top = static_cast<int>(std::lround(in.top * sy));
  out.left = cells == 0 ? (f.measured ? -f.cell / 2 : -f.cell) : 0;
  out.advance = cells == 2   ? 2 * f.cell
                : cells == 0 ? 0
                : f.measured ? (in.advance * f.cell + 7) / 14
                             : f.cell;
  const int inBytes = (in.width + 7) / 8, outBytes = (out.width + 7) / 8;
  bits.assign(static_cast<std::size_t>(outBytes * out.height), 0);
  // A dot is inked when any dot of the glyph under it is: a smaller glyph keeps its thin strokes,
  // a bigger one is the glyph's dots made bigger.
  const auto span = [](int i, double scale, int most, int* first, int* last) {
    *first = std::min(most - 1, static_cast<int>(i / scale));
    *last = std::max(*first, std::min(most - 1, static_cast<int>(std::ceil((i + 1) / scale)) - 1));
  };
  for (int y = 0; y < out.height; ++y) {
    int y0, y1;
    span(y, sy, in.height, &y0, &y1);
    for (int x = 0; x < out.width; ++x) {
      int x0, x1;
      span(x, sx, in.width, &x0, &x1);
      bool ink = false;
      for (int j = y0; j <= y1 && !ink; ++j) {
        for (int i = x0; i <= x1 && !ink; ++i) ink = dotAt(from, inBytes, i, j);
      }
      if (ink) setDot(bits, outBytes, x, y);
    }
  }
  return out;
}

// The bitmap a quarter turn counter-clockwise: the rows of the landscape glyph are the columns
// of the upright one, the last first.
void turn(const Upright& up, const std::vector<std::uint8_t>& from,
          std::vector<std::uint8_t>& bits) {
  const int inBytes = (up.width + 7) / 8, outBytes = (up.height + 7) / 8;
  bits.assign(static_cast<std::size_t>(outBytes * up.width), 0);
  for (int k = 0; k < up.width; ++k) {
    const int column = up.width - 1 - k;
    for (int j = 0; j < up.height; ++j) {
      if (dotAt(from, inBytes, column, j)) setDot(bits, outBytes, j, k);
    }
  }
}

void sendCommand(OutStream& printer, Pcl id, std::initializer_list<PclArg> args) {
  sendPcl(printer, id, args);
}

}  // namespace

CharMeasure measureCharGlyph(char32_t u, const CharGlyph& g) {
  if (drawingCharacter(u)) return {14, 0, 14};
  std::uint32_t ink = 0;
  for (int r = 0; r < kGlyphRows; ++r) ink |= static_cast<std::uint32_t>(g.rows[r * 2]) << 8;
  for (int r = 0; r < kGlyphRows; ++r) ink |= g.rows[r * 2 + 1];
  if ((ink & 0xFFFC) == 0) return {6, 0, 9};  // as the blank measures
  int s = 0;
  while (s < 8 && !(ink & (0x8000 >> s))) ++s;
  int r = 13;
  while (r >= 8 && !(ink & (0x8000 >> r))) --r;
  const int width = r - s + 1;
  return {width, s, width + 3 < 14 ? width + 3 : 14};
}

void PageFonts::start(const Settings& settings) {
  fontId_ = settings.fontId;
  permanent_ = settings.permanentFont;
  issued_ = 0;
  forms_.clear();
  slots_.clear();
  fonts_.clear();
  userIds_.clear();
  pageById_.clear();
  // The job's own download of the built-in font is selected again by its ID (F, or F + 1 for
  // the proportional one of a permanent pair), the shortest selection; a resident font by its
  // attributes, as the job selects it first.
  for (int spacing = 0; spacing < 2; ++spacing) {
    builtin_[spacing] =
        settings.residentFont && !settings.permanentFont
            ? pclCommand(Pcl::SelectBuiltin, {spacing})
            : pclCommand(Pcl::SelectById,
                         {(settings.fontId + (settings.permanentFont ? spacing : 0)) % 32768});
  }
}

int PageFonts::form(const TextMetrics& metrics, bool landscape) {
  const PageForm wanted{landscape, metrics.forms};
  for (std::size_t i = 0; i < forms_.size(); ++i) {
    if (forms_[i] == wanted) return static_cast<int>(i);
  }
  forms_.push_back(wanted);
  auto slots = std::make_unique<Slots>();
  for (auto& style : slots->of) std::fill(std::begin(style), std::end(style), -1);
  slots_.push_back(std::move(slots));
  return static_cast<int>(forms_.size()) - 1;
}

void PageFonts::userFontLoaded(int id) {
  userIds_.push_back(id);
  for (Font& f : fonts_) {
    if (f.id != id || f.page < 0) continue;
    slots_[f.form]->of[f.style][f.page] = -1;
    pageById_[id] = -1;
    f.page = -1;
  }
}

int PageFonts::nextId() {
  // F .. F + 3 are the job's; 32764 more IDs are left.
  while (issued_ < 32768 - 4) {
    const int id = (fontId_ + 4 + issued_++) % 32768;
    if (std::find(userIds_.begin(), userIds_.end(), id) == userIds_.end()) return id;
  }
  return -1;
}

int PageFonts::send(OutStream& printer, int form, GlyphStyle style, char32_t u) {
  const PageForm& pf = forms_[form];
  const FormMetrics& fm = pf.metrics;
  const int styleIndex = static_cast<int>(style);
  const int page = static_cast<int>(u >> 8);
  std::int32_t& slot = slots_[form]->of[styleIndex][page];
  const bool scaled = !builtinCell(fm);
  if (slot < 0) {
    const int id = nextId();
    if (id < 0) return -1;
    slot = static_cast<std::int32_t>(fonts_.size());
    fonts_.push_back({id, form, styleIndex, page, {0, 0, 0, 0}, {0, 0, 0, 0}, {}, 0});
    Font& made = fonts_.back();
    std::memcpy(made.select, "\x1b(", 2);
    made.selectLength = static_cast<int>(formatInt(made.select + 2, id) - made.select);
    made.select[made.selectLength++] = 'X';
    if (pageById_.empty()) pageById_.assign(32768, -1);
    pageById_[id] = page;
    // The header: as the built-in font's, but proportional, in a symbol set of its own, and
    // named by its page.
    unsigned char d[64] = {};
    const int cellHeight =
        scaled ? std::max(1, static_cast<int>(std::lround(kGlyphRows * fm.em / 24.0))) : 24;
    const int baseline =
        scaled ? static_cast<int>(std::lround(kBaseline * fm.em / 24.0)) : kBaseline + kExtraRows;
    put16(d + 0, 64);
    d[3] = 2;
    put16(d + 6, baseline);
    put16(d + 8, 2 * fm.cell + 2);
    put16(d + 10, cellHeight);
    d[12] = pf.landscape ? 1 : 0;
    d[13] = 1;
    put16(d + 14, kPageFontSymbolSet);
    put16(d + 16, 4 * fm.cell);
    put16(d + 18, 4 * fm.em);
    d[23] = style == GlyphStyle::Oblique ? 1 : 0;
    d[24] = style == GlyphStyle::Bold ? 3 : 0;
    d[25] = 3;
    d[30] = static_cast<unsigned char>(-4);
    d[31] = 3;
    char name[17];
    const char mark = style == GlyphStyle::Bold ? 'B' : style == GlyphStyle::Oblique ? 'I' : ' ';
    std::snprintf(name, sizeof name, "TILO%c U+%02Xxx", mark, static_cast<unsigned>(page));
    std::memset(d + 48, ' ', 16);
    std::memcpy(d + 48, name, std::strlen(name));
    sendCommand(printer, Pcl::FontId, {id});
    sendCommand(printer, Pcl::BuiltinDescriptor, {});
    printer.writeNoLineFeeds(reinterpret_cast<const char*>(d), sizeof d);
    if (permanent_) sendCommand(printer, Pcl::MakeBuiltinPermanent, {id});
  }
  Font& font = fonts_[slot];
  // The character: its glyph in the form, upright, then turned for landscape paper.
  const int cells = charGlyph(u, style).cells;
  std::vector<std::uint8_t> upright;
  Upright up = makeCellGlyph(u, style, fm.measured, scaled, scratch_);
  if (scaled) {
    upright.swap(scratch_);
    up = scaleGlyph(up, upright, cells, fm, scratch_);
  }
  int left = up.left, top = up.top, width = up.width, height = up.height;
  if (pf.landscape) {
    upright.swap(scratch_);
    turn(up, upright, scratch_);
    left = -up.top;
    top = up.left + up.width - 1;
    width = up.height;
    height = up.width;
  }
  unsigned char c[16] = {4, 0, 14, 1};
  c[4] = pf.landscape ? 1 : 0;
  put16(c + 6, left);
  put16(c + 8, top);
  put16(c + 10, width);
  put16(c + 12, height);
  put16(c + 14, 4 * up.advance);
  sendCommand(printer, Pcl::FontId, {font.id});
  sendCommand(printer, Pcl::CharacterCode, {static_cast<int>(u & 0xFF)});
  sendCommand(printer, Pcl::CharacterData, {static_cast<int>(16 + scratch_.size())});
  printer.writeNoLineFeeds(reinterpret_cast<const char*>(c), sizeof c);
  printer.writeNoLineFeeds(reinterpret_cast<const char*>(scratch_.data()), scratch_.size());
  font.sent[(u & 0xFF) >> 6] |= std::uint64_t{1} << (u & 63);
  const auto code = static_cast<unsigned char>(u & 0xFF);
  if (cells > 0 && printsAsItself(code)) {
    font.plain[code >> 6] |= std::uint64_t{1} << (code & 63);
  }
  return font.id;
}

namespace {

char* putMove(char* p, int dots) {
  std::memcpy(p, "\x1b*p", 3);
  p += 3;
  *p++ = dots < 0 ? '-' : '+';
  p = formatInt(p, dots < 0 ? -dots : dots);
  *p++ = 'X';
  return p;
}

}  // namespace

char* PageRun::putAny(char* target, char32_t u, GlyphStyle style, int before) {
  const CharGlyph g = charGlyph(u, style);
  if (g.cells == 0 && g.rows == charGlyphDots) return target;  // prints nothing
  const int id = fonts.fontFor(printer, form, style, u);
  if (id < 0) {
    target = end(target);
    *target++ = '?';
    return target;
  }
  if (id != selected) {
    const std::string_view select = fonts.selection(fonts.fontIndex(form, style, u));
    std::memcpy(target, select.data(), select.size());
    target += select.size();
    selected = id;
  }
  const bool moved = g.cells == 0 && fonts.formOf(form).metrics.measured && before / 2 > 0;
  if (moved) target = putMove(target, -(before / 2));
  const auto code = static_cast<unsigned char>(u & 0xFF);
  if (!printsAsItself(code)) {
    std::memcpy(target, kTransparentGlyph.data(), kTransparentGlyph.size());
    target += kTransparentGlyph.size();
  }
  *target++ = static_cast<char>(code);
  if (moved) target = putMove(target, before / 2);
  fastFont = fonts.fontIndex(form, style, u);
  fastPage = u >> 8;
  fastStyle = style;
  return target;
}

char* PageRun::end(char* target) {
  if (selected < 0) return target;
  std::memcpy(target, ownFont.data(), ownFont.size());
  selected = -1;
  return target + ownFont.size();
}
