// The word and line builder. Widths are running sums in dots of the font in use; a word is
// measured once before it is placed. A printer command carried in the text (a doubled escape and
// the command after it) has no width and takes no tab column; a decoded symbol's three-byte form
// is one character of its code's width.
#include "textflow/line_builder.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstring>

#include "job/run.h"
#include "pcl/pcl_text.h"
#include "textflow/line_output.h"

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

int widthOf(const Run& run, char c) {
  return run.metrics.charWidths[static_cast<unsigned char>(c)];
}

int blankWidth(const Run& run) {
  return run.metrics.charWidths[static_cast<unsigned char>(' ')];
}

// The column of the next character: characters placed, less the bytes of printer commands.
int column(const OutputLine& line) {
  return line.len - line.commandChars;
}

// Room for n more characters in the output line; a full line ends first, so nothing is lost.
void makeRoom(Run& run, int n) {
  if (run.line.len + n > kOutLineSize - 1) endLine(run);
}

void append(Run& run, char c, int width) {
  makeRoom(run, 1);
  OutputLine& line = run.line;
  line.text[line.len++] = c;
  line.width += width;
  line.blankEndedLine = false;
}

// Places the bytes of an inline command without width. A command longer than an output line
// holds cannot travel in one, and cut it would be another command: it is left out whole.
void appendCommand(Run& run, const char* p, int n) {
  if (n > kOutLineSize - 1) return;
  makeRoom(run, n);
  OutputLine& line = run.line;
  std::memcpy(line.text + line.len, p, n);
  line.len += n;
  line.commandChars += n;
  line.blankEndedLine = false;
}

// Highlighted text: the styles of the n characters just placed, taken from `from` in the input
// line, follow them into the output line.
void noteStyles(Run& run, const char* from, int n) {
  SourceStyles& st = run.styles;
  if (!st.tracking) return;
  std::memcpy(st.output + run.line.len - n, st.input + (from - run.reader.lineBuffer), n);
}

// Places a decoded symbol's form: one character of its code's width, in one column.
void appendGlyphForm(Run& run, const char* p) {
  makeRoom(run, kGlyphFormSize);
  OutputLine& line = run.line;
  std::memcpy(line.text + line.len, p, kGlyphFormSize);
  line.len += kGlyphFormSize;
  noteStyles(run, p, kGlyphFormSize);
  line.commandChars += kGlyphFormSize - 1;
  line.width += widthOf(run, static_cast<char>(glyphFormCode(p)));
  line.blankEndedLine = false;
}

// Bytes at p that go into a line as one piece: a decoded symbol's form or an inline command.
bool startsUnit(const char* p) {
  return p[0] == 27 && (isGlyphForm(p) || inlineCommandLength(p) > 0);
}

// One blank for a blank or tab; ends the line when it is full.
void placeBlank(Run& run) {
  append(run, ' ', blankWidth(run));
  if (run.line.width >= run.box.lineWidth) endLine(run);
}

bool atTabStop(const Run& run) {
  return column(run.line) % run.settings.tabSize == 0;
}

}  // namespace

void endLine(Run& run) {
  run.view->tick(4);
  OutputLine& line = run.line;
  line.text[line.len] = '\0';
  emitLine(run, line.text);
  line.len = 0;
  line.width = 0;
  line.words = 0;
  line.commandChars = 0;
}

void addLeadingBlanks(Run& run, char c) {
  if (run.line.len > 0) endLine(run);
  for (;;) {
    if (c == ' ') {
      placeBlank(run);
    } else {
      do placeBlank(run);
      while (!atTabStop(run));
    }
    if (peekInput(run) != c) return;
    takeInput(run);
  }
}

void addBlank(Run& run, char c) {
  OutputLine& line = run.line;
  if (run.box.lineWidth - line.width <= run.metrics.charWidth) {
    endLine(run);
    line.blankEndedLine = true;
    return;
  }
  if (c == ' ') {
    placeBlank(run);
    return;
  }
  do placeBlank(run);
  while (!atTabStop(run));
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
int charactersThatFit(const Run& run, const char* p, int n, int width) {
  const int lineWidth = run.box.lineWidth;
  const int uniform = run.metrics.uniformWidth;
  if (uniform > 0) {
    int room = width < lineWidth ? (lineWidth - width + uniform - 1) / uniform : 0;
    return room < n ? room : n;
  }
  int k = 0;
  for (; k < n && width < lineWidth; ++k)
    width += run.metrics.charWidths[static_cast<unsigned char>(p[k])];
  return k;
}

}  // namespace

void addWord(Run& run) {
  const char* word = run.reader.lineBuffer + run.reader.scanPos - 1;
  const int* widths = run.metrics.charWidths;
  OutputLine& line = run.line;
  const int lineWidth = run.box.lineWidth;
  const int uniform = run.metrics.uniformWidth;
  // Measure the word; once it is wider than a line, only its end is still wanted. A word wider
  // than the line takes the same turns below whatever width past the line it is given, so a
  // line without escapes in uniform widths needs only the word's length.
  int length = 0;
  int width = 0;
  bool escapes = false;
  const bool fast = shortcutsApply(run);
  if (fast && run.reader.noEscapes && uniform >= 0) {
    length = wordLength(word);  // the loop below then finds nothing more to measure
    width = length * uniform;
  }
  for (char c; !endsWord(c = word[length]);) {
    if (c == 27) {
      int command = inlineCommandLength(word + length);
      if (command > 0) {
        length += command;
        escapes = true;
        continue;
      }
      if (isGlyphForm(word + length)) {
        width += widths[glyphFormCode(word + length)];
        length += kGlyphFormSize;
        escapes = true;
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
  if (line.len > 0 && line.width + width + blankWidth(run) >= lineWidth) endLine(run);
  ++line.words;
  run.reader.scanPos += length - 1;
  // A word that fits whole goes in at once.
  if (!escapes && line.width + width < lineWidth && line.len + length <= kOutLineSize - 1) {
    if (length <= 16) {
      std::memcpy(line.text + line.len, word, 16);  // both buffers have the slack for it
    } else {
      std::memcpy(line.text + line.len, word, length);
    }
    line.len += length;
    line.width += width;
    line.blankEndedLine = false;
    noteStyles(run, word, length);
    return;
  }
  // A word broken over lines: each character goes in while the line is not yet full. A word
  // without escapes holds no command or symbol to look for.
  const bool units = escapes || !fast;
  for (int i = 0; i < length;) {
    if (line.width >= lineWidth || line.len == kOutLineSize - 1) endLine(run);
    if (units) {
      int command = inlineCommandLength(word + i);
      if (command > 0) {
        appendCommand(run, word + i, command);
        i += command;
        continue;
      }
      if (isGlyphForm(word + i)) {
        appendGlyphForm(run, word + i);
        i += kGlyphFormSize;
        continue;
      }
    }
    // The run of plain characters that this line still takes, copied at once.
    const int most = std::min(length - i, kOutLineSize - 1 - line.len);
    int n = charactersThatFit(run, word + i, most, line.width);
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
    noteStyles(run, word + i, n);
    line.blankEndedLine = false;
    i += n;
  }
}

bool blankFitsInLine(const Run& run) {
  const OutputLine& line = run.line;
  const int lineWidth = run.box.lineWidth;
  return lineWidth - line.width > run.metrics.charWidth && line.len < kOutLineSize - 1 &&
         line.width + blankWidth(run) < lineWidth;
}

void addWords(Run& run) {
  ReaderState& r = run.reader;
  OutputLine& line = run.line;
  const int lineWidth = run.box.lineWidth;
  const int uniform = run.metrics.uniformWidth;
  const int blank = blankWidth(run);
  for (;;) {
    const char* word = r.lineBuffer + r.scanPos - 1;
    const int length = wordLength(word);
    const int width = length * uniform;
    // Only a word that goes in whole, on the line as it is, is placed here.
    if ((line.len > 0 && line.width + width + blank >= lineWidth) ||
        line.width + width >= lineWidth || line.len + length > kOutLineSize - 1) {
      addWord(run);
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
    if (r.lineBuffer[r.scanPos] != ' ' || !blankFitsInLine(run)) return;
    takeInput(run);
    line.text[line.len++] = ' ';
    line.width += blank;
    if (run.settings.justify) {
      while (peekInput(run) == ' ') takeInput(run);
    }
    if (endsWord(peekInput(run))) return;
    takeInput(run);
  }
}

void addTruncating(Run& run, char c) {
  OutputLine& line = run.line;
  ++line.words;
  for (;;) {
    const char* at = run.reader.lineBuffer + run.reader.scanPos - 1;
    int command = inlineCommandLength(at);
    if (command > 0) {
      appendCommand(run, at, command);
      run.reader.scanPos += command - 1;
    } else if (isGlyphForm(at)) {
      const int w = widthOf(run, static_cast<char>(glyphFormCode(at)));
      if (line.len > 0 && line.width + w >= run.box.lineWidth) endLine(run);
      appendGlyphForm(run, at);
      run.reader.scanPos += kGlyphFormSize - 1;
    } else {
      int w = widthOf(run, c);
      if (line.len > 0 && line.width + w >= run.box.lineWidth) endLine(run);
      append(run, c, w);
      noteStyles(run, at, 1);
    }
    if (endsWord(peekInput(run))) return;
    c = takeInput(run);
  }
}

int textWidth(const Run& run, const char* text, int n) {
  int width = 0;
  for (int i = 0; i < n && text[i] != '\0';) {
    if (text[i] != 27) {
      width += widthOf(run, text[i++]);
      continue;
    }
    int command = pclCommandLength(text + i);
    if (command == 1) {  // an escape that starts no command prints as itself
      width += widthOf(run, text[i++]);
      continue;
    }
    // Transparent print: the bytes that "&p<n>X" announces print as glyphs.
    int data = 0;
    if (command >= 5 && text[i + 1] == '&' && text[i + 2] == 'p' && text[i + command - 1] == 'X') {
      for (int k = i + 3; k < i + command - 1 && data < 100000; ++k) {
        if (text[k] >= '0' && text[k] <= '9') data = data * 10 + (text[k] - '0');
      }
    }
    i += command;
    for (; data > 0 && i < n && text[i] != '\0'; --data) width += widthOf(run, text[i++]);
  }
  return width;
}

int textWidth(const Run& run, const char* text) {
  return textWidth(run, text, static_cast<int>(std::strlen(text)));
}
