// Reading BDF fonts into cell glyphs. A BDF glyph is a bitmap box (BBX width, height, x and y
// offset from the origin on the baseline, y upwards) of hex rows, top row first; here its dots
// are placed in the cell, whose row r lies kAscent - 1 - r dots above the baseline. The reader
// takes what font tools write (comments, properties in any order, boxes tight or as large as
// the cell, a font-wide DWIDTH) and refuses what would not place every dot in the cell.
#include "tools/glyph_bdf.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <unordered_map>
#include <vector>

namespace glyph_bdf {
namespace {

// A fault of the font: the line it was found on (0 for the whole font) and what it is.
struct Fault {
  int line;
  std::string what;
};

bool blankChar(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && blankChar(s.front())) s.remove_prefix(1);
  while (!s.empty() && blankChar(s.back())) s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> wordsOf(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && blankChar(line[i])) ++i;
    std::size_t start = i;
    while (i < line.size() && !blankChar(line[i])) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

std::string hexCode(long long u) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "U+%04llX", u);
  return buf;
}

class Parser {
 public:
  Parser(std::string_view text, std::span<const char32_t> characters, std::span<CellGlyph> glyphs,
         std::vector<std::pair<char32_t, CellGlyph>>* all = nullptr)
      : characters_(characters), glyphs_(glyphs), found_(characters.size(), false), all_(all) {
    while (!text.empty()) {
      std::size_t end = text.find('\n');
      lines_.push_back(text.substr(0, end));
      text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
  }

  void read() {
    header();
    long long count = 0;
    for (;;) {
      if (!nextWords()) fail("the font ends without ENDFONT");
      if (words_[0] == "ENDFONT") break;
      if (words_[0] != "STARTCHAR") {
        fail("STARTCHAR or ENDFONT expected, not " + std::string(words_[0]));
      }
      glyph();
      ++count;
    }
    if (count != chars_) {
      fail("CHARS gives " + std::to_string(chars_) + " glyphs, the font has " +
           std::to_string(count));
    }
    for (std::size_t i = 0; i < characters_.size(); ++i) {
      if (!found_[i]) {
        throw Fault{0, "no glyph is encoded " + hexCode(characters_[i]) + " (ENCODING " +
                           std::to_string(characters_[i]) + ")"};
      }
    }
  }

 private:
  [[noreturn]] void fail(const std::string& what) const { throw Fault{lineNumber_, what}; }

  // The next line that holds more than a comment, split into words; false at the end.
  bool nextWords() {
    while (at_ < lines_.size()) {
      lineNumber_ = static_cast<int>(++at_);
      words_ = wordsOf(lines_[at_ - 1]);
      if (!words_.empty() && words_[0] != "COMMENT") return true;
    }
    lineNumber_ = static_cast<int>(lines_.size()) + 1;
    return false;
  }

  long long number(std::size_t word, long long low, long long high) const {
    if (word >= words_.size()) fail(std::string(words_[0]) + " lacks a number");
    std::string_view s = words_[word];
    long long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) {
      fail(std::string(words_[0]) + ": " + std::string(s) + " is not a number");
    }
    if (v < low || v > high) {
      fail(std::string(words_[0]) + ": " + std::string(s) + " is out of range");
    }
    return v;
  }

  // Everything up to CHARS: the properties that fix the cell, and a font-wide DWIDTH.
  void header() {
    if (!nextWords() || words_[0] != "STARTFONT") fail("not a BDF font: no STARTFONT");
    for (;;) {
      if (!nextWords()) fail("the font ends before CHARS");
      const std::string_view key = words_[0];
      if (key == "CHARS") {
        chars_ = number(1, 0, 1 << 20);
        break;
      }
      if (key == "STARTPROPERTIES") {
        properties();
      } else if (key == "METRICSSET") {
        if (number(1, 0, 2) == 1) fail("METRICSSET 1: a font for vertical writing only");
      } else if (key == "DWIDTH") {
        fontAdvance_ = {number(1, -1000, 1000), number(2, -1000, 1000)};
        fontAdvanceLine_ = lineNumber_;
      } else if (key == "STARTCHAR" || key == "ENDFONT") {
        fail(std::string(key) + " before CHARS");
      }
    }
    if (ascent_ < 0 || descent_ < 0) fail("the properties give no FONT_ASCENT and FONT_DESCENT");
    if (ascent_ != kAscent || descent_ != kCellRows - kAscent) {
      lineNumber_ = ascent_ != kAscent ? ascentLine_ : descentLine_;
      fail("FONT_ASCENT " + std::to_string(ascent_) + " and FONT_DESCENT " +
           std::to_string(descent_) + ": the cell has " + std::to_string(kAscent) +
           " rows above the baseline and " + std::to_string(kCellRows - kAscent) + " below");
    }
  }

  void properties() {
    const long long declared = number(1, 0, 1 << 20);
    long long count = 0;
    for (;;) {
      if (!nextWords()) fail("the properties have no ENDPROPERTIES");
      if (words_[0] == "ENDPROPERTIES") break;
      ++count;
      if (words_[0] == "FONT_ASCENT") {
        ascent_ = number(1, -1000, 1000);
        ascentLine_ = lineNumber_;
      } else if (words_[0] == "FONT_DESCENT") {
        descent_ = number(1, -1000, 1000);
        descentLine_ = lineNumber_;
      }
    }
    if (count != declared) {
      fail("STARTPROPERTIES gives " + std::to_string(declared) + " properties, there are " +
           std::to_string(count));
    }
  }

  // One glyph, from the line after STARTCHAR through ENDCHAR.
  void glyph() {
    const std::string name = words_.size() > 1 ? std::string(words_[1]) : std::string();
    long long encoding = -2;  // none given
    int encodingLine = 0;
    std::array<long long, 2> advance = fontAdvance_;
    int advanceLine = fontAdvanceLine_;  // 0: none given
    bool hasBox = false, hasBitmap = false;
    long long width = 0, height = 0, left = 0, bottom = 0;
    CellGlyph cell{};
    for (;;) {
      if (!nextWords()) fail("glyph " + name + " has no ENDCHAR");
      const std::string_view key = words_[0];
      if (key == "ENDCHAR") break;
      if (key == "STARTCHAR" || key == "ENDFONT") fail("glyph " + name + " has no ENDCHAR");
      if (hasBitmap) {
        fail("glyph " + name + ": more bitmap rows than its BBX height, " + std::to_string(height));
      }
      if (key == "ENCODING") {
        encoding = number(1, -1, 0x7FFFFFFF);
        encodingLine = lineNumber_;
      } else if (key == "DWIDTH") {
        advance = {number(1, -1000, 1000), number(2, -1000, 1000)};
        advanceLine = lineNumber_;
      } else if (key == "BBX") {
        width = number(1, 0, 4096);
        height = number(2, 0, 4096);
        left = number(3, -4096, 4096);
        bottom = number(4, -4096, 4096);
        hasBox = true;
      } else if (key == "BITMAP") {
        if (!hasBox) fail("glyph " + name + " has no BBX before its BITMAP");
        for (long long i = 0; i < height; ++i) {
          bitmapRow(name, width, height, left, kAscent - (bottom + height) + i, cell);
        }
        hasBitmap = true;
      }
    }
    if (!hasBitmap) fail("glyph " + name + " has no BITMAP");
    if (encoding == -2) fail("glyph " + name + " has no ENCODING");
    if (!advanceLine || advance[0] != kAdvance || advance[1] != 0) {
      if (advanceLine) lineNumber_ = advanceLine;
      fail("glyph " + name + ": every glyph advances " + std::to_string(kAdvance) +
           " dots (DWIDTH " + std::to_string(kAdvance) + " 0)");
    }
    if (encoding < 0) return;  // unencoded: not a character of the font
    auto [seen, first] = encodings_.emplace(encoding, encodingLine);
    if (!first) {
      lineNumber_ = encodingLine;
      fail("glyph " + name + ": ENCODING " + std::to_string(encoding) +
           " was given before, on line " + std::to_string(seen->second));
    }
    if (all_) all_->emplace_back(static_cast<char32_t>(encoding), cell);
    for (std::size_t i = 0; i < characters_.size(); ++i) {
      if (characters_[i] == static_cast<char32_t>(encoding)) {
        glyphs_[i] = cell;
        found_[i] = true;
      }
    }
  }

  // One row of hex digits, whose dots go to cell row `row` from column `left` on.
  void bitmapRow(const std::string& name, long long width, long long height, long long left,
                 long long row, CellGlyph& cell) {
    if (at_ >= lines_.size()) {
      lineNumber_ = static_cast<int>(lines_.size()) + 1;
      fail("glyph " + name + ": the font ends inside its bitmap");
    }
    lineNumber_ = static_cast<int>(++at_);
    const std::string_view digits = trimmed(lines_[at_ - 1]);
    if (digits == "ENDCHAR") {
      fail("glyph " + name + ": fewer bitmap rows than its BBX height, " + std::to_string(height));
    }
    const std::size_t wanted = static_cast<std::size_t>((width + 7) / 8 * 2);
    if (digits.size() != wanted) {
      fail("glyph " + name + ": a bitmap row of " + std::to_string(wanted) +
           " hex digits expected (BBX width " + std::to_string(width) + ")");
    }
    for (std::size_t k = 0; k < digits.size(); ++k) {
      const char c = digits[k];
      const int v = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                           : -1;
      if (v < 0) fail("glyph " + name + ": " + std::string(digits) + " is not a row of hex digits");
      for (int b = 0; b < 4; ++b) {
        if (!(v & (8 >> b))) continue;
        const long long x = static_cast<long long>(4 * k) + b;
        if (x >= width) fail("glyph " + name + ": a dot past its BBX width");
        const long long col = left + x;
        if (row < 0 || row >= kCellRows || col < 0 || col >= kCellColumns) {
          fail("glyph " + name + ": a dot outside the cell of " + std::to_string(kCellColumns) +
               " x " + std::to_string(kCellRows) + " dots (" + std::to_string(kAscent) +
               " rows above the baseline)");
        }
        cell[row] |= static_cast<std::uint16_t>(0x8000u >> col);
      }
    }
  }

  std::span<const char32_t> characters_;
  std::span<CellGlyph> glyphs_;
  std::vector<bool> found_;
  std::vector<std::pair<char32_t, CellGlyph>>* all_;  // every encoded glyph, when not null
  std::vector<std::string_view> lines_;
  std::size_t at_ = 0;  // lines read
  int lineNumber_ = 0;  // of the line being read, from 1
  std::vector<std::string_view> words_;
  long long chars_ = 0;
  long long ascent_ = -1, descent_ = -1;
  int ascentLine_ = 0, descentLine_ = 0;
  std::array<long long, 2> fontAdvance_ = {0, 0};
  int fontAdvanceLine_ = 0;                       // 0: no font-wide DWIDTH
  std::unordered_map<long long, int> encodings_;  // the line of each ENCODING
};

}  // namespace

std::string readCellGlyphs(std::string_view text, std::span<const char32_t> characters,
                           std::span<CellGlyph> glyphs) {
  if (glyphs.size() != characters.size()) return "as many glyphs as characters are needed";
  std::vector<CellGlyph> read(characters.size());
  try {
    Parser(text, characters, read).read();
  } catch (const Fault& fault) {
    return fault.line ? "line " + std::to_string(fault.line) + ": " + fault.what : fault.what;
  }
  std::copy(read.begin(), read.end(), glyphs.begin());
  return {};
}

std::string readAllCellGlyphs(std::string_view text,
                              std::vector<std::pair<char32_t, CellGlyph>>& glyphs) {
  std::vector<std::pair<char32_t, CellGlyph>> read;
  try {
    Parser(text, {}, {}, &read).read();
  } catch (const Fault& fault) {
    return fault.line ? "line " + std::to_string(fault.line) + ": " + fault.what : fault.what;
  }
  glyphs.insert(glyphs.end(), read.begin(), read.end());
  return {};
}

}  // namespace glyph_bdf
