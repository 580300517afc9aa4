// The page fonts: the characters that code page 437 lacks print from soft fonts of their own, one
// for each page of 256 characters (U+0400-04FF is page 4), each style and each form of the
// glyphs. The character U is in the page font of U >> 8 at code U & 0xFF. A page font goes to the
// printer the first time that one of its characters prints, its header first, each character's
// glyph the first time that character prints; it is selected by its own ID.
//
// A form is how the glyphs are made: the built-in font's own cell of 14 x 18 dots, fixed or
// proportional, or the glyphs scaled to the cell of another font (a user font, the printer's face
// of the sheet headers). Every page font is proportional to the printer, whatever its form: a
// wide character advances two cells and a combining mark advances none, which only a
// proportional font can say. A narrow character of a fixed form advances one cell; a mark's glyph
// stands over the cell before it, so that it prints over its letter without a move.
//
// IDs: the job's font ID F and the IDs after it that the job's fonts take (F + 1 for the second
// permanent font, the bold and oblique forms at most F + 3) stay theirs; the page fonts take
// F + 4, F + 5, ... (modulo 32768) in the order the job needs them, leaving out the IDs that the
// job's user fonts take. The header names the page ("TILO U+04xx"), so that a reader of the
// printer's language can give each code back its character.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/settings.h"
#include "pcl/char_glyphs.h"
#include "pcl/text_metrics.h"
#include "platform/out_stream.h"

// The symbol set of every page font ("1Q"): one that no selection of the job names, so that the
// printer never takes a page font for a font selected by its attributes.
inline constexpr int kPageFontSymbolSet = 1 * 32 + ('Q' - 64);

// The ink of a narrow glyph of the built-in font as the proportional font measures it: width and
// left shift (as measureGlyph does for the code page), and the advance.
struct CharMeasure {
  int width, shift, advance;
};
CharMeasure measureCharGlyph(char32_t u, const CharGlyph& glyph);

// The dots a character beyond the code page advances in the font that prints: its cells times
// the cell width, or, in a proportional form, a narrow character as its regular glyph measures
// (scaled to the form's cell). The characters of no cells (combining marks, the soft hyphen, the
// zero-width space) advance none.
struct FormCell {
  int cells, width;
};
inline FormCell formCell(const FormMetrics& f, char32_t u) {
  const CharGlyph g = charGlyph(u, GlyphStyle::Regular);
  if (!f.measured || g.cells != 1) return {g.cells, g.cells * f.cell};
  const int advance = measureCharGlyph(u, g).advance;
  return {1, f.cell == 14 ? advance : (advance * f.cell + 7) / 14};
}
inline int formWidth(const FormMetrics& f, char32_t u) {
  return formCell(f, u).width;
}
inline int formWidth(const TextMetrics& metrics, char32_t u) {
  return formWidth(metrics.forms, u);
}

// The cells of a character beyond the code page: 0 (a mark over the character before it, or a
// character that prints nothing), 1 or 2.
inline int charCells(char32_t u) {
  return charGlyph(u, GlyphStyle::Regular).cells;
}

// A character that prints nothing and takes no room where no line breaks at it: the soft hyphen
// and the zero-width space.
inline bool breakOnly(char32_t u) {
  return u == 0xAD || u == 0x200B;
}

struct PageForm {
  bool landscape = false;
  FormMetrics metrics;
  bool operator==(const PageForm&) const = default;
};

class PageFonts {
 public:
  // A job begins: IDs from the job's font ID on, permanent when the settings say; no page font
  // has been sent yet.
  void start(const Settings& settings);
  // The selection of the built-in font, fixed or proportional (made once by start).
  std::string_view builtinSelection(bool proportional) const { return builtin_[proportional]; }
  // The form of the glyphs for a font of these metrics on this paper: its number in the job.
  int form(const TextMetrics& metrics, bool landscape);
  // A font of the job's own took this ID (.DN, .FN): a page font there is gone from the printer,
  // and the page fonts leave the ID alone.
  void userFontLoaded(int id);

  // The ID of the page font that holds u in the form and style, after sending the printer what
  // it lacks of it (binary, straight to the printer, also while a skipped sheet goes to the
  // discard stream: later sheets need the font); -1 when the job has no ID left for a new one.
  int fontFor(OutStream& printer, int form, GlyphStyle style, char32_t u) {
    const int slot = slots_[form]->of[static_cast<int>(style)][u >> 8];
    if (slot >= 0) {
      Font& f = fonts_[slot];
      if (f.sent[(u & 0xFF) >> 6] >> (u & 63) & 1) return f.id;
    }
    return send(printer, form, style, u);
  }

  int fontsSent() const { return static_cast<int>(fonts_.size()); }
  // The page font (its index) of u in the form and style, -1 for none yet.
  int fontIndex(int form, GlyphStyle style, char32_t u) const {
    return slots_[form]->of[static_cast<int>(style)][u >> 8];
  }
  // The code was sent to the font of that index and prints as its one byte, without a move.
  bool printsAsByte(int index, unsigned code) const {
    return fonts_[index].plain[code >> 6] >> (code & 63) & 1;
  }
  // The selection of the font of that index.
  std::string_view selection(int index) const {
    return {fonts_[index].select, static_cast<std::size_t>(fonts_[index].selectLength)};
  }
  const PageForm& formOf(int form) const { return forms_[form]; }
  // The page whose characters the page font of this ID holds, -1 for any other ID.
  int pageOfId(int id) const {
    return id >= 0 && id < static_cast<int>(pageById_.size()) ? pageById_[id] : -1;
  }

 private:
  struct Font {
    int id;
    int form, style, page;
    std::uint64_t sent[4];
    std::uint64_t plain[4];  // the codes sent that print as their byte alone
    char select[16];         // the bytes that select it
    int selectLength;
  };
  struct Slots {
    std::int32_t of[3][0x1100];  // by style and page: the font's index, -1 for none
  };

  int send(OutStream& printer, int form, GlyphStyle style, char32_t u);
  int nextId();

  int fontId_ = 1;
  bool permanent_ = false;
  int issued_ = 0;  // IDs handed out after F + 3
  std::vector<PageForm> forms_;
  std::vector<std::unique_ptr<Slots>> slots_;
  std::vector<Font> fonts_;
  std::vector<int> userIds_;
  std::vector<std::int32_t> pageById_;
  std::vector<std::uint8_t> scratch_;  // a glyph as it is made
  std::string builtin_[2];
};

// The printable form of the characters of a text that print from page fonts, as it is made:
// where the text's own font stands, and what selects it again.
struct PageRun {
  PageRun(PageFonts& pageFonts, OutStream& printerStream, int formNumber, std::string_view own)
      : fonts(pageFonts), printer(printerStream), form(formNumber), ownFont(own) {}

  PageFonts& fonts;
  OutStream& printer;
  int form;
  std::string_view ownFont;  // the selection of the text's own font
  int selected = -1;         // the page font selected now, -1: the text's own font

  // Appends the bytes that print u (beyond the code page) from its page font, selecting it first
  // when another font is selected; a code that the printer would obey as a control goes as
  // transparent data. A combining mark in a proportional form goes over the middle of the
  // character before it, `before` dots wide, moved there and back. Nothing for a character that
  // prints nothing; '?' in the text's own font when the job has no font ID left. At most
  // kMostBytes a character.
  char* put(char* target, char32_t u, GlyphStyle style, int before) {
    // Most characters follow one of the same page font, selected now: the byte alone.
    if (selected >= 0 && fastFont >= 0 && u >> 8 == fastPage && style == fastStyle &&
        fonts.printsAsByte(fastFont, u & 0xFF)) {
      *target = static_cast<char>(u & 0xFF);
      return target + 1;
    }
    return putAny(target, u, style, before);
  }
  // The text's own font again, when a page font is selected.
  char* end(char* target);

  static constexpr int kMostBytes = 96;

 private:
  char* putAny(char* target, char32_t u, GlyphStyle style, int before);
  int fastFont = -1;  // the page font that put selected last, its page and style
  char32_t fastPage = 0;
  GlyphStyle fastStyle = GlyphStyle::Regular;
};

// The largest selection of a text's own font that a PageRun takes.
inline constexpr int kMostOwnFontBytes = 60;
