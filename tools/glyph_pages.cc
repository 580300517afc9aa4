// The page tables of every Unicode character's glyph. A cell row here is 32 bits, the leftmost dot
// in bit 31; a narrow glyph is stored as the top 16 bits of its rows (2 bytes a row, 36 bytes),
// a wide one as all 32 (4 bytes a row, 72 bytes, two slots). Identical glyphs are stored once,
// and identical pages of 256 characters too, so the forms share what they have alike.
#include "tools/glyph_pages.h"

#include <utf8proc.h>

#include <cstdio>
#include <unordered_map>
#include <vector>

namespace glyph_pages {
namespace {

int hexDigit(char c) {
  return c >= '0' && c <= '9'   ? c - '0'
         : c >= 'A' && c <= 'F' ? c - 'A' + 10
         : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                : -1;
}

bool variationSelector(char32_t u) {
  return (u >= 0x180B && u <= 0x180D) || u == 0x180F || (u >= 0xFE00 && u <= 0xFE0F) ||
         (u >= 0xE0100 && u <= 0xE01EF);
}

constexpr int kCellColumns = 14;

// The fixed slots: a blank, the narrow and the wide replacement box.
constexpr std::uint32_t kBlankSlot = 0;
constexpr std::uint32_t kNarrowReplacementSlot = 1;
constexpr std::uint32_t kWideReplacementSlot = 2;

// An entry of a page: the glyph's first slot, the cells, whether it is a real glyph.
std::uint32_t entry(std::uint32_t slot, int cells, bool real) {
  return slot | static_cast<std::uint32_t>(cells) << 24 | (real ? 1u << 26 : 0u);
}

// The glyphs' dots as bytes, each glyph once.
class Dots {
 public:
  Dots() {
    store(CellRows{}, false);
    store(replacementGlyph(false), false);
    store(replacementGlyph(true), true);
  }

  std::uint32_t store(const CellRows& rows, bool wide) {
    std::string bytes;
    for (std::uint32_t row : rows) {
      bytes += static_cast<char>(row >> 24);
      bytes += static_cast<char>(row >> 16);
      if (wide) {
        bytes += static_cast<char>(row >> 8);
        bytes += static_cast<char>(row);
      }
    }
    auto [at, added] =
        slots_.emplace(bytes, static_cast<std::uint32_t>(bytes_.size() / kSlotBytes));
    if (added) bytes_ += bytes;
    return at->second;
  }

  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
  std::unordered_map<std::string, std::uint32_t> slots_;
};

// The C++ form of bytes in a string literal, each byte as itself where that is plain.
void appendLiteral(std::string& out, std::string_view bytes) {
  char buf[8];
  out += '"';
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
      out += static_cast<char>(c);
    } else {
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    }
  }
  out += '"';
}

}  // namespace

std::string readUnifontHex(std::string_view text, Unifont& glyphs) {
  int lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    const auto fault = [&](const char* what) {
      return "line " + std::to_string(lineNumber) + ": " + what;
    };
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon < 4 || colon > 6) {
      return fault("not a code point, a colon and hex digits");
    }
    char32_t u = 0;
    for (char c : line.substr(0, colon)) {
      if (hexDigit(c) < 0) return fault("not a code point, a colon and hex digits");
      u = u << 4 | static_cast<char32_t>(hexDigit(c));
    }
    if (u >= kCharacters) return fault("a code point past U+10FFFF");
    const std::string_view digits = line.substr(colon + 1);
    if (digits.size() != 32 && digits.size() != 64) {
      return fault("a glyph of 32 or 64 hex digits expected (8 or 16 x 16 dots)");
    }
    UnifontGlyph glyph;
    glyph.width = digits.size() == 32 ? 8 : 16;
    const std::size_t perRow = digits.size() / 16;
    for (int r = 0; r < 16; ++r) {
      unsigned v = 0;
      for (std::size_t k = 0; k < perRow; ++k) {
        const int d = hexDigit(digits[r * perRow + k]);
        if (d < 0) return fault("not a row of hex digits");
        v = v << 4 | static_cast<unsigned>(d);
      }
      glyph.rows[r] = static_cast<std::uint16_t>(glyph.width == 8 ? v << 8 : v);
    }
    if (!glyphs.emplace(u, glyph).second) return fault("a character given before");
  }
  return {};
}

bool controlPicture(const UnifontGlyph& glyph) {
  const std::uint16_t top = glyph.width == 8 ? 0xAA00 : 0xAAAA;
  const std::uint16_t bottom = glyph.width == 8 ? 0x5500 : 0x5555;
  return glyph.rows[0] == top && glyph.rows[15] == bottom;
}

int cellsOf(char32_t u) {
  if (u == 0xAD) return 0;  // the soft hyphen prints only where a line breaks at it
  const auto c = static_cast<utf8proc_int32_t>(u);
  const utf8proc_category_t category = utf8proc_category(c);
  if (category == UTF8PROC_CATEGORY_CC || category == UTF8PROC_CATEGORY_CS) return 1;
  return utf8proc_charwidth(c);
}

bool invisible(char32_t u) {
  if (cellsOf(u) != 0) return false;
  if (variationSelector(u)) return true;
  const utf8proc_category_t category = utf8proc_category(static_cast<utf8proc_int32_t>(u));
  return category != UTF8PROC_CATEGORY_MN && category != UTF8PROC_CATEGORY_MC &&
         category != UTF8PROC_CATEGORY_ME;
}

CellRows placeFontGlyph(const glyph_bdf::CellGlyph& glyph, int cells) {
  CellRows rows{};
  const int shift = cells == 2 ? kCellColumns / 2 : 0;
  for (int r = 0; r < kRows; ++r) rows[r] = (static_cast<std::uint32_t>(glyph[r]) << 16) >> shift;
  return rows;
}

CellRows placeUnifontGlyph(const UnifontGlyph& glyph, int cells) {
  CellRows rows{};
  const int cellWidth = cells == 2 ? 2 * kCellColumns : kCellColumns;
  for (int r = 0; r < 16; ++r) {
    const std::uint32_t dots = static_cast<std::uint32_t>(glyph.rows[r]) << 16;
    std::uint32_t& row = rows[r + 1];
    if (glyph.width <= cellWidth) {
      row = dots >> ((cellWidth - glyph.width) / 2);
    } else {  // 16 dots into 14: columns 0 and 1 become one, so do 14 and 15
      const std::uint32_t outerLeft = (dots | dots << 1) & 0x80000000u;
      const std::uint32_t middle = (dots << 1) & 0x7FF80000u;
      const std::uint32_t outerRight = ((dots | dots << 1) << 1) & 0x00040000u;
      row = outerLeft | middle | outerRight;
    }
  }
  return rows;
}

CellRows replacementGlyph(bool wide) {
  // Two-dot sides from the capitals' top row to the baseline, a box no character has.
  const int last = wide ? 25 : 11;
  std::uint32_t edge = 0, sides = 0;
  for (int c = 2; c <= last; ++c) edge |= 0x80000000u >> c;
  for (int c : {2, 3, last - 1, last}) sides |= 0x80000000u >> c;
  CellRows rows{};
  for (int r = 1; r <= 14; ++r) rows[r] = r <= 2 || r >= 13 ? edge : sides;
  return rows;
}

namespace {

// NFC of the character alone is not the character itself.
bool normalisationChanges(char32_t u) {
  utf8proc_int32_t out[32];
  const auto options = static_cast<utf8proc_option_t>(UTF8PROC_COMPOSE | UTF8PROC_STABLE);
  utf8proc_ssize_t n =
      utf8proc_decompose_char(static_cast<utf8proc_int32_t>(u), out, 32, options, nullptr);
  if (n < 0) return false;
  n = utf8proc_normalize_utf32(out, n, options);
  return n != 1 || out[0] != static_cast<utf8proc_int32_t>(u);
}

// The characters that compose as a later part of a pair: every character after the first of
// the canonical decomposition of a character that NFC keeps (a primary composite); the vowel
// and final jamo of Hangul, which compose by rule.
const std::vector<bool>& composingSeconds() {
  static const std::vector<bool> seconds = [] {
    std::vector<bool> s(kCharacters);
    const auto options = static_cast<utf8proc_option_t>(UTF8PROC_COMPOSE | UTF8PROC_STABLE);
    for (char32_t u = 0; u < kCharacters; ++u) {
      if (u >= 0xD800 && u <= 0xDFFF) continue;
      utf8proc_int32_t out[32];
      const utf8proc_ssize_t n =
          utf8proc_decompose_char(static_cast<utf8proc_int32_t>(u), out, 32, options, nullptr);
      if (n < 2 || normalisationChanges(u)) continue;
      for (utf8proc_ssize_t i = 1; i < n; ++i) s[static_cast<char32_t>(out[i])] = true;
    }
    for (char32_t u = 0x1161; u <= 0x1175; ++u) s[u] = true;
    for (char32_t u = 0x11A8; u <= 0x11C2; ++u) s[u] = true;
    return s;
  }();
  return seconds;
}

}  // namespace

int textClassOf(char32_t u) {
  if (u >= kCharacters || (u >= 0xD800 && u <= 0xDFFF)) return 0;
  if (u != 0xAD && u != 0x200B && invisible(u)) return 2;
  const utf8proc_property_t* p = utf8proc_get_property(static_cast<utf8proc_int32_t>(u));
  if (p->combining_class != 0 || composingSeconds()[u] || normalisationChanges(u)) return 1;
  return 0;
}

std::string textClassesSource() {
  constexpr int kPageCount = static_cast<int>(kCharacters >> 8);
  std::vector<std::array<std::uint8_t, 64>> pages;
  std::map<std::array<std::uint8_t, 64>, int> numbers;
  std::vector<int> pageOf(kPageCount);
  long counts[3] = {0, 0, 0};
  for (int page = 0; page < kPageCount; ++page) {
    std::array<std::uint8_t, 64> bits{};
    for (int i = 0; i < 256; ++i) {
      const int c = textClassOf(static_cast<char32_t>(page << 8 | i));
      ++counts[c];
      bits[i >> 2] = static_cast<std::uint8_t>(bits[i >> 2] | c << (2 * (i & 3)));
    }
    auto [at, added] = numbers.emplace(bits, static_cast<int>(pages.size()));
    if (added) pages.push_back(bits);
    pageOf[page] = at->second;
  }
  std::string out;
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "// The text classes of every character, made by tools/glyph_tables.cc "
                "--text-classes\n// with utf8proc %s: %ld to normalise, %ld left out; %zu "
                "pages.\n// Generated by the build; do not edit.\n",
                utf8proc_version(), counts[1], counts[2], pages.size());
  out += buf;
  out += "#include \"platform/text_classes.h\"\n\n";
  std::snprintf(buf, sizeof buf, "const std::uint16_t textClassPageOf[%d] = {", kPageCount);
  out += buf;
  for (int page = 0; page < kPageCount; ++page) {
    if (page % 24 == 0) out += "\n    ";
    std::snprintf(buf, sizeof buf, "%d,", pageOf[page]);
    out += buf;
  }
  out += "\n};\n\n";
  std::snprintf(buf, sizeof buf, "const std::uint8_t textClassPages[%zu][64] = {\n", pages.size());
  out += buf;
  for (const auto& page : pages) {
    out += "    {";
    for (int i = 0; i < 64; ++i) {
      if (i % 16 == 0) out += "\n        ";
      std::snprintf(buf, sizeof buf, "0x%02X,", page[i]);
      out += buf;
    }
    out += "\n    },\n";
  }
  out += "};\n";
  return out;
}

std::string tablesSource(const std::map<char32_t, glyph_bdf::CellGlyph> (&forms)[3],
                         const Unifont& unifont, bool unifontRead) {
  constexpr int kPageCount = static_cast<int>(kCharacters >> 8);
  Dots dots;
  std::vector<std::array<std::uint32_t, 256>> pages;
  std::map<std::array<std::uint32_t, 256>, std::uint16_t> pageNumbers;
  std::vector<std::uint16_t> pageOf[3];
  long fromFonts = 0, fromUnifont = 0, replaced = 0;

  // What every character is, once for all forms.
  std::vector<std::int8_t> cells(kCharacters);
  std::vector<bool> blank(kCharacters);
  for (char32_t u = 0; u < kCharacters; ++u) {
    cells[u] = static_cast<std::int8_t>(cellsOf(u));
    blank[u] = invisible(u);
  }
  for (int form = 0; form < 3; ++form) {
    pageOf[form].resize(kPageCount);
    for (int page = 0; page < kPageCount; ++page) {
      std::array<std::uint32_t, 256> entries{};
      for (int i = 0; i < 256; ++i) {
        const char32_t u = static_cast<char32_t>(page << 8 | i);
        const int n = cells[u];
        const utf8proc_category_t category = utf8proc_category(static_cast<utf8proc_int32_t>(u));
        const bool control = category == UTF8PROC_CATEGORY_CC || category == UTF8PROC_CATEGORY_CS;
        auto font = forms[form].find(u);
        auto uni = unifont.find(u);
        if (blank[u]) {
          entries[i] = entry(kBlankSlot, 0, true);
        } else if (!control && font != forms[form].end()) {
          entries[i] = entry(dots.store(placeFontGlyph(font->second, n), n == 2), n, true);
          fromFonts += form == 0;
        } else if (!control && uni != unifont.end() && !controlPicture(uni->second)) {
          entries[i] = entry(dots.store(placeUnifontGlyph(uni->second, n), n == 2), n, true);
          fromUnifont += form == 0;
        } else {
          entries[i] = entry(n == 2 ? kWideReplacementSlot : kNarrowReplacementSlot, n, false);
          replaced += form == 0 && category != UTF8PROC_CATEGORY_CN;
        }
      }
      auto [at, added] = pageNumbers.emplace(entries, static_cast<std::uint16_t>(pages.size()));
      if (added) pages.push_back(entries);
      pageOf[form][page] = at->second;
    }
  }

  std::string out;
  char buf[512];
  std::snprintf(
      buf, sizeof buf,
      "// The glyph pages of every character, made by tools/glyph_tables.cc --pages from\n"
      "// fonts/tilo-*.bdf%s.\n"
      "// Regular form: %ld characters from the fonts, %ld from Unifont, %ld assigned\n"
      "// ones as the replacement box; %zu pages, %zu bytes of dots.\n"
      "// Generated by the build; do not edit.\n",
      unifontRead ? " and GNU Unifont" : " alone, without GNU Unifont", fromFonts, fromUnifont,
      replaced, pages.size(), dots.bytes().size());
  out += buf;
  out += "#include \"pcl/char_glyphs.h\"\n\n";
  out += std::string("const bool unifontGlyphsBuiltIn = ") + (unifontRead ? "true" : "false") +
         ";\n\n";
  std::snprintf(buf, sizeof buf, "const std::uint16_t charGlyphPageOf[3][%d] = {\n", kPageCount);
  out += buf;
  for (const auto& form : pageOf) {
    out += "    {";
    for (int page = 0; page < kPageCount; ++page) {
      if (page % 16 == 0) out += "\n        ";
      std::snprintf(buf, sizeof buf, "%u,", form[page]);
      out += buf;
    }
    out += "\n    },\n";
  }
  out += "};\n\n";
  std::snprintf(buf, sizeof buf, "const std::uint32_t charGlyphPages[%zu][256] = {\n",
                pages.size());
  out += buf;
  for (const auto& page : pages) {
    out += "    {";
    for (int i = 0; i < 256; ++i) {
      if (i % 8 == 0) out += "\n        ";
      std::snprintf(buf, sizeof buf, "0x%08X,", page[i]);
      out += buf;
    }
    out += "\n    },\n";
  }
  out += "};\n\n";
  // One slot a line, as a string: a big table of numbers takes the compiler far longer.
  out += "const std::uint8_t charGlyphDots[] =\n";
  const std::string& bytes = dots.bytes();
  for (std::size_t at = 0; at < bytes.size(); at += kSlotBytes) {
    out += "    ";
    appendLiteral(out, std::string_view(bytes).substr(at, kSlotBytes));
    out += '\n';
  }
  out += "    ;\n";
  return out;
}

}  // namespace glyph_pages
