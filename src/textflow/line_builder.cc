// The word and line builder. Widths are running sums in dots of the font in use; a word is
// measured once before it is placed. A printer command carried in the text (a doubled escape and
// the command after it) has no width and takes no tab column; a decoded symbol's three-byte form
// is one character of its code's width, and a character form takes its cells (0, 1 or 2 tab
// columns) and the width that the page fonts advance it (pcl/page_fonts.h).
#include "textflow/line_builder.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstring>

#include "pcl/page_fonts.h"
#include "pcl/pcl_text.h"
#include "textflow/line_output.h"
#include "textflow/text_flow.h"

namespace {

// The characters that end a word: blank, tab, line feed, formfeed and NUL.
constexpr auto kEndsWord = [] {
  std::array<bool, 256> table{};
  for (unsigned char c : {' ', '\t', '\n', '\f', '\0'}) table[c] = true;
  return table;
}();

bool endsWord(char c) {
  return kEndsWord[static_cast<unsigned char>(c)];
}

int widthOf(const TextMetrics& metrics, char c) {
  return metrics.charWidths[static_cast<unsigned char>(c)];
}

int blankWidth(const TextFlow& flow) {
  return flow.metrics.charWidths[static_cast<unsigned char>(' ')];
}

// The column of the next character: characters placed, less the bytes of printer commands.
int column(const OutputLine& line) {
  return line.len - line.commandChars;
}

// Room for n more characters in the output line; a full line ends first, so nothing is lost.
void makeRoom(TextFlow& flow, int n) {
  if (flow.line.len + n > kOutLineSize - 1) endLine(flow);
}

void append(TextFlow& flow, char c, int width) {
  makeRoom(flow, 1);
  OutputLine& line = flow.line;
  line.text[line.len++] = c;
  line.width += width;
  line.blankEndedLine = false;
}

// Places the bytes of an inline command without width. A command longer than an output line
// holds cannot travel in one, and cut it would be another command: it is left out whole.
void appendCommand(TextFlow& flow, const char* p, int n) {
  if (n > kOutLineSize - 1) return;
  makeRoom(flow, n);
  OutputLine& line = flow.line;
  std::memcpy(line.text + line.len, p, n);
  line.len += n;
  line.commandChars += n;
  line.blankEndedLine = false;
}

// Highlighted text: the styles of the n characters just placed, taken from `from` in the input
// line, follow them into the output line.
void noteStyles(TextFlow& flow, const char* from, int n) {
  SourceStyles& st = flow.styles;
  if (!st.tracking) return;
  std::memcpy(st.output + flow.line.len - n, st.input + (from - flow.reader.lineBuffer), n);
}

// Places a decoded symbol's form: one character of its code's width, in one column.
void appendGlyphForm(TextFlow& flow, const char* p) {
  makeRoom(flow, kGlyphFormSize);
  OutputLine& line = flow.line;
  std::memcpy(line.text + line.len, p, kGlyphFormSize);
  line.len += kGlyphFormSize;
  noteStyles(flow, p, kGlyphFormSize);
  line.commandChars += kGlyphFormSize - 1;
  line.width += widthOf(flow.metrics, static_cast<char>(glyphFormCode(p)));
  line.blankEndedLine = false;
}

// Places a character form: its cells in as many columns, its width in the font in use.
void appendCharForm(TextFlow& flow, const char* p) {
  makeRoom(flow, kCharFormSize);
  OutputLine& line = flow.line;
  std::memcpy(line.text + line.len, p, kCharFormSize);
  line.len += kCharFormSize;
  noteStyles(flow, p, kCharFormSize);
  const FormCell c = formCell(flow.metrics.forms, charFormCode(p));
  line.commandChars += kCharFormSize - c.cells;
  line.width += c.width;
  line.blankEndedLine = false;
}

// Bytes at p that go into a line as one piece: a decoded symbol's form, a character form or an
// inline command.
bool startsUnit(const char* p) {
  return p[0] == 27 && (isGlyphForm(p) || isCharForm(p) || inlineCommandLength(p) > 0);
}

// One blank for a blank or tab; ends the line when it is full.
void placeBlank(TextFlow& flow) {
  append(flow, ' ', blankWidth(flow));
  if (flow.line.width >= flow.box.lineWidth) endLine(flow);
}

bool atTabStop(const TextFlow& flow) {
  return column(flow.line) % flow.settings.tabSize == 0;
}

}  // namespace

void endLine(TextFlow& flow) {
  flow.tick(4);
  OutputLine& line = flow.line;
  line.text[line.len] = '\0';
  emitLine(flow, line.text);
  line.len = 0;
  line.width = 0;
  line.words = 0;
  line.commandChars = 0;
}

void addLeadingBlanks(TextFlow& flow, char c) {
  if (flow.line.len > 0) endLine(flow);
  for (;;) {
    if (c == ' ') {
      placeBlank(flow);
    } else {
      do placeBlank(flow);
      while (!atTabStop(flow));
    }
    if (peekInput(flow) != c) return;
    takeInput(flow);
  }
}

void addBlank(TextFlow& flow, char c) {
  OutputLine& line = flow.line;
  if (flow.box.lineWidth - line.width <= flow.metrics.charWidth) {
    endLine(flow);
    line.blankEndedLine = true;
    return;
  }
  if (c == ' ') {
    placeBlank(flow);
    return;
  }
  do placeBlank(flow);
  while (!atTabStop(flow));
}

namespace {

// The length of the word at p from n on: the characters up to the next blank, tab, line feed,
// formfeed or NUL.
int wordEnd(const char* p, int n) {
  while (!endsWord(p[n])) ++n;
  return n;
}

// wordEnd(p, 0) sixteen bytes at a time. The line buffer has sixteen bytes of room after the NUL
// that ends its text, and the first end in memory order is the one that counts.
int wordLength(const char* p) {
#if defined(__SSE2__)
  const __m128i blank = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t'),
                lineFeed = _mm_set1_epi8('\n'), formFeed = _mm_set1_epi8('\f'),
                nul = _mm_setzero_si128();
  for (int n = 0;; n += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n));
    const __m128i ends = _mm_or_si128(
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, blank), _mm_cmpeq_epi8(v, tab)),
                     _mm_or_si128(_mm_cmpeq_epi8(v, lineFeed), _mm_cmpeq_epi8(v, formFeed))),
        _mm_cmpeq_epi8(v, nul));
    if (int mask = _mm_movemask_epi8(ends)) {
      return n + __builtin_ctz(static_cast<unsigned>(mask));
    }
  }
#else
  return wordEnd(p, 0);
#endif
}

// How many of the n plain characters at p the line still takes: each goes in while the line's
// width is below the line width.
int charactersThatFit(const TextFlow& flow, const char* p, int n, int width) {
  const int lineWidth = flow.box.lineWidth;
  const int uniform = flow.metrics.uniformWidth;
  if (uniform > 0) {
    int room = width < lineWidth ? (lineWidth - width + uniform - 1) / uniform : 0;
    return room < n ? room : n;
  }
  int k = 0;
  for (; k < n && width < lineWidth; ++k)
    width += flow.metrics.charWidths[static_cast<unsigned char>(p[k])];
  return k;
}

}  // namespace

namespace {

// A place in a word where the line may break: the soft hyphen (which then prints as "-") or the
// zero-width space, found while the word is measured.
struct BreakPlace {
  int at = -1;    // the offset of its form in the word; -1: none that fits
  int width = 0;  // the width of the word before it, with the hyphen that it prints
  bool hyphen = false;
};

// Places the characters of word[0, n), placed as a word broken over lines places them.
void placeUnits(TextFlow& flow, const char* word, int n, bool units);

}  // namespace

void addWord(TextFlow& flow) {
  const char* word = flow.reader.lineBuffer + flow.reader.scanPos - 1;
  const int* widths = flow.metrics.charWidths;
  OutputLine& line = flow.line;
  const int lineWidth = flow.box.lineWidth;
  const int uniform = flow.metrics.uniformWidth;
  // Measure the word; once it is wider than a line, only its end is still wanted. A word wider
  // than the line takes the same turns below whatever width past the line it is given, so a
  // line without escapes in uniform widths needs only the word's length.
  int length = 0;
  int width = 0;
  bool escapes = false;
  const bool fast = shortcutsApply(flow);
  if (fast && flow.reader.noEscapes && uniform >= 0) {
    length = wordLength(word);  // the loop below then finds nothing more to measure
    width = length * uniform;
  }
  // The last break place where the line could end with what is before it.
  BreakPlace place;
  const int room = lineWidth - line.width - (line.len > 0 ? blankWidth(flow) : 0);
  bool commands = false;  // an inline command: the word's bytes go in unit by unit
  int formBytes = 0;      // bytes of the forms of decoded characters beyond their columns
  for (char c; !endsWord(c = word[length]);) {
    if (c == 27) {
      int command = inlineCommandLength(word + length);
      if (command > 0) {
        length += command;
        escapes = true;
        commands = true;
        continue;
      }
      if (isGlyphForm(word + length)) {
        width += widths[glyphFormCode(word + length)];
        length += kGlyphFormSize;
        escapes = true;
        formBytes += kGlyphFormSize - 1;
        if (width >= lineWidth) {
          length = wordEnd(word, length);
          break;
        }
        continue;
      }
      if (isCharForm(word + length)) {
        const char32_t u = charFormCode(word + length);
        if (breakOnly(u) && length > 0) {
          const bool hyphen = u == 0xAD;
          const int before = width + (hyphen ? widths[static_cast<unsigned char>('-')] : 0);
          if (before < room) place = {length, before, hyphen};
        }
        const FormCell cell = formCell(flow.metrics.forms, u);
        width += cell.width;
        length += kCharFormSize;
        escapes = true;
        formBytes += kCharFormSize - cell.cells;
        if (width >= lineWidth) {
          length = wordEnd(word, length);
          break;
        }
        continue;
      }
    }
    width += widths[static_cast<unsigned char>(c)];
    ++length;
    if (width >= lineWidth) {
      length = wordEnd(word, length);
      escapes = escapes || std::memchr(word, 27, length) != nullptr;
      break;
    }
  }
  // A word that does not fit where the line stands ends the line at its last break place that
  // fits; the rest of it is a word of its own on the next line.
  if (place.at > 0 && width >= room) {
    ++line.words;
    placeUnits(flow, word, place.at, true);
    if (place.hyphen) append(flow, '-', widths[static_cast<unsigned char>('-')]);
    endLine(flow);
    flow.reader.scanPos += place.at + kCharFormSize - 1;
    if (!endsWord(peekInput(flow))) {
      takeInput(flow);
      addWord(flow);
    }
    return;
  }
  if (line.len > 0 && line.width + width + blankWidth(flow) >= lineWidth) endLine(flow);
  ++line.words;
  flow.reader.scanPos += length - 1;
  // A word that fits whole goes in at once, with the forms of its decoded characters.
  if (!commands && line.width + width < lineWidth && line.len + length <= kOutLineSize - 1) {
    line.commandChars += formBytes;
    if (length <= 16) {
      std::memcpy(line.text + line.len, word, 16);  // both buffers have the slack for it
    } else {
      std::memcpy(line.text + line.len, word, length);
    }
    line.len += length;
    line.width += width;
    line.blankEndedLine = false;
    noteStyles(flow, word, length);
    return;
  }
  // A word broken over lines: each character goes in while the line is not yet full. A word
  // without escapes holds no command or symbol to look for.
  placeUnits(flow, word, length, escapes || !fast);
}

namespace {

void placeUnits(TextFlow& flow, const char* word, int length, bool units) {
  const int* widths = flow.metrics.charWidths;
  OutputLine& line = flow.line;
  const int lineWidth = flow.box.lineWidth;
  const int uniform = flow.metrics.uniformWidth;
  const bool fast = shortcutsApply(flow);
  for (int i = 0; i < length;) {
    if (line.width >= lineWidth || line.len == kOutLineSize - 1) endLine(flow);
    if (units) {
      int command = inlineCommandLength(word + i);
      if (command > 0) {
        appendCommand(flow, word + i, command);
        i += command;
        continue;
      }
      if (isGlyphForm(word + i)) {
        appendGlyphForm(flow, word + i);
        i += kGlyphFormSize;
        continue;
      }
      if (isCharForm(word + i)) {
        appendCharForm(flow, word + i);
        i += kCharFormSize;
        continue;
      }
    }
    // The run of plain characters that this line still takes, copied at once.
    const int most = std::min(length - i, kOutLineSize - 1 - line.len);
    int n = charactersThatFit(flow, word + i, most, line.width);
    for (int k = 1; units && k < n; ++k) {
      if (startsUnit(word + i + k)) n = k;  // a command or a symbol goes in by itself
    }
    if (n == 0) n = 1;  // the line is not full, so one more goes in
    if (fast && uniform >= 0) {
      line.width += n * uniform;
    } else {
      for (int k = 0; k < n; ++k) line.width += widths[static_cast<unsigned char>(word[i + k])];
    }
    std::memcpy(line.text + line.len, word + i, n);
    line.len += n;
    noteStyles(flow, word + i, n);
    line.blankEndedLine = false;
    i += n;
  }
}

}  // namespace

bool blankFitsInLine(const TextFlow& flow) {
  const OutputLine& line = flow.line;
  const int lineWidth = flow.box.lineWidth;
  return lineWidth - line.width > flow.metrics.charWidth && line.len < kOutLineSize - 1 &&
         line.width + blankWidth(flow) < lineWidth;
}

void addWords(TextFlow& flow) {
  ReaderState& r = flow.reader;
  OutputLine& line = flow.line;
  const int lineWidth = flow.box.lineWidth;
  const int uniform = flow.metrics.uniformWidth;
  const int blank = blankWidth(flow);
  for (;;) {
    const char* word = r.lineBuffer + r.scanPos - 1;
    const int length = wordLength(word);
    const int width = length * uniform;
    // Only a word that goes in whole, on the line as it is, is placed here.
    if ((line.len > 0 && line.width + width + blank >= lineWidth) ||
        line.width + width >= lineWidth || line.len + length > kOutLineSize - 1) {
      addWord(flow);
      return;
    }
    ++line.words;
    if (length <= 16) {
      std::memcpy(line.text + line.len, word, 16);  // both buffers have the slack for it
    } else {
      std::memcpy(line.text + line.len, word, length);
    }
    line.len += length;
    line.width += width;
    line.blankEndedLine = false;
    r.scanPos += length - 1;
    // A blank, and a word after it, as the reader's loop takes them.
    if (r.lineBuffer[r.scanPos] != ' ' || !blankFitsInLine(flow)) return;
    takeInput(flow);
    line.text[line.len++] = ' ';
    line.width += blank;
    if (flow.settings.justify) {
      while (peekInput(flow) == ' ') takeInput(flow);
    }
    if (endsWord(peekInput(flow))) return;
    takeInput(flow);
  }
}

void addTruncating(TextFlow& flow, char c) {
  OutputLine& line = flow.line;
  ReaderState& r = flow.reader;
  ++line.words;
  for (;;) {
    const char* at = r.lineBuffer + r.scanPos - 1;
    int command = inlineCommandLength(at);
    if (command > 0) {
      appendCommand(flow, at, command);
      r.scanPos += command - 1;
    } else if (isGlyphForm(at)) {
      const int w = widthOf(flow.metrics, static_cast<char>(glyphFormCode(at)));
      if (line.len > 0 && line.width + w >= flow.box.lineWidth) endLine(flow);
      appendGlyphForm(flow, at);
      r.scanPos += kGlyphFormSize - 1;
    } else if (isCharForm(at)) {
      const int w = formWidth(flow.metrics, charFormCode(at));
      if (line.len > 0 && w > 0 && line.width + w >= flow.box.lineWidth) endLine(flow);
      appendCharForm(flow, at);
      r.scanPos += kCharFormSize - 1;
    } else {
      int w = widthOf(flow.metrics, c);
      if (line.len > 0 && line.width + w >= flow.box.lineWidth) endLine(flow);
      append(flow, c, w);
      noteStyles(flow, at, 1);
    }
    if (endsWord(peekInput(flow))) return;
    c = takeInput(flow);
  }
}

int textWidth(const TextMetrics& metrics, const char* text, int n, const PageFonts* fonts) {
  int width = 0;
  int page = -1;  // the page font selected, -1 for the text's own font
  const auto widthOfCode = [&](char c) {
    return page < 0 ? widthOf(metrics, c)
                    : formWidth(metrics,
                                static_cast<char32_t>(page) << 8 | static_cast<unsigned char>(c));
  };
  for (int i = 0; i < n && text[i] != '\0';) {
    if (text[i] != 27) {
      width += widthOfCode(text[i++]);
      continue;
    }
    int command = pclCommandLength(text + i);
    if (command == 1) {  // an escape that starts no command prints as itself
      width += widthOfCode(text[i++]);
      continue;
    }
    // Transparent print: the bytes that "&p<n>X" announces print as glyphs.
    int data = 0;
    if (command >= 5 && text[i + 1] == '&' && text[i + 2] == 'p' && text[i + command - 1] == 'X') {
      for (int k = i + 3; k < i + command - 1 && data < 100000; ++k) {
        if (text[k] >= '0' && text[k] <= '9') data = data * 10 + (text[k] - '0');
      }
    } else if (fonts && command >= 4 && text[i + 1] == '(' && text[i + command - 1] == 'X') {
      int id = 0;  // a font selected by its ID: a page font or another
      for (int k = i + 2; k < i + command - 1 && id < 100000; ++k) {
        if (text[k] >= '0' && text[k] <= '9') id = id * 10 + (text[k] - '0');
      }
      page = fonts->pageOfId(id);
    } else if (fonts && command >= 3 && (text[i + 1] == '(' || text[i + 1] == ')')) {
      page = -1;  // any other selection is the text's own font again
    }
    i += command;
    for (; data > 0 && i < n; --data) width += widthOfCode(text[i++]);  // a NUL too
  }
  return width;
}

int textWidth(const TextMetrics& metrics, const char* text) {
  return textWidth(metrics, text, static_cast<int>(std::strlen(text)));
}
