// The input reader. Each read takes one input line, up to and including its line feed but at
// most 10239 characters; a longer line arrives in pieces, each ended as a line of its own.
#include "textflow/reader.h"

#include <array>
#include <cstring>

#include "textflow/dot_commands.h"
#include "textflow/line_numbers.h"
#include "textflow/source_styles.h"
#include "textflow/text_flow.h"

namespace {

constexpr int kPieceLimit = kLineBufferSize - 1;

// Reads the next line of the current input stream; its length, 0 at its end.
int readLine(ReaderState& r, OutputLine& line, LineNumbers& numbering, const Settings& settings) {
  std::size_t n = r.inputFile->readPiece(r.lineBuffer, kPieceLimit);
  r.noEscapes = !r.inputFile->lastPieceHeldEscape();
  line.blankEndedLine = false;
  if (n == 0) {
    r.scanPos = -1;
    r.lineBuffer[0] = '\0';
    return 0;
  }
  // A piece that fills the buffer (or stopped before a character that would not fit) ends as a
  // line of its own.
  if (r.inputFile->lastPieceWasFull()) {
    r.lineBuffer[n++] = '\n';
  }
  r.lineBuffer[n] = '\0';
  r.scanPos = 0;
  if (settings.numbers) countInputPiece(numbering, r.includeDepth, r.inputFile->lastPieceWasFull());
  return static_cast<int>(n);
}

// Characters after which a line is no longer plain text: tab, line feed, formfeed, NUL, escape.
constexpr auto kNotPlain = [] {
  std::array<bool, 256> table{};
  for (unsigned char c : {'\t', '\n', '\f', '\0', '\x1b'}) table[c] = true;
  return table;
}();

// A plain line that holds tabs, each a run of blanks up to the next tab stop (at least one), as
// addLeadingBlanks and addBlank place them; the column is the index, for a plain line holds no
// printer command. Under the test of printPlainLine the word path would end no line early, since
// every width it tests on the way is at most the width of the whole line.
bool printTabbedLine(TextFlow& flow, int n) {
  const char* p = flow.reader.lineBuffer;
  const char* const end = p + n;
  char* out = flow.line.text;
  const int tabSize = flow.settings.tabSize;
  int column = 0;
  for (;;) {
    const char* tab = static_cast<const char*>(std::memchr(p, '\t', end - p));
    const int length = static_cast<int>((tab ? tab : end) - p);
    if (column + length > kOutLineSize - 1) return false;
    std::memcpy(out + column, p, length);
    column += length;
    if (!tab) break;
    const int stop = (column / tabSize + 1) * tabSize;
    if (stop > kOutLineSize - 1) return false;
    std::memset(out + column, ' ', stop - column);
    column = stop;
    p = tab + 1;
  }
  const TextMetrics& m = flow.metrics;
  int width = 0;
  if (m.uniformWidth >= 0) {
    width = column * m.uniformWidth;
  } else {
    for (int i = 0; i < column; ++i) width += m.charWidths[static_cast<unsigned char>(out[i])];
  }
  const int blank = m.charWidths[static_cast<unsigned char>(' ')];
  if (width + (m.charWidth > blank ? m.charWidth : blank) >= flow.box.lineWidth) return false;
  out[column] = '\0';
  flow.ticks(16, n + 1);
  flow.tick(4);  // as the end of the line would
  emitPlainLine(flow, out, column);
  return true;
}

// Most input lines are plain text that fits the box line: with wrap, truncation and
// justification off and an empty output line, the rules below would only copy such a line, so
// it is printed as it stands. True when it was.
bool printPlainLine(TextFlow& flow, int length) {
  const Settings& s = flow.settings;
  if (s.wrap || s.truncate || s.justify || flow.line.len != 0) return false;
  const TextFile& file = *flow.reader.inputFile;
  char* text = flow.reader.lineBuffer;
  const int n = length - 1;  // the line feed is last
  if (n > kOutLineSize - 1 || text[n] != '\n') return false;
  if (shortcutsApply(flow) && file.lastPieceWasPlainWithTabs()) return printTabbedLine(flow, n);
  const TextMetrics& m = flow.metrics;
  int width;
  bool forms = false;  // decoded characters in their forms, which the line prints as they stand
  if (file.lastPieceWasPlain() && m.uniformWidth >= 0) {
    width = n * m.uniformWidth;
  } else {
    width = 0;
    const bool decoded = shortcutsApply(flow) && file.lineWasDecoded();
    for (int i = 0; i < n; ++i) {
      unsigned char c = static_cast<unsigned char>(text[i]);
      if (kNotPlain[c]) {
        if (!decoded || c != 27) return false;
        if (i + kCharFormSize <= n && isCharForm(text + i)) {
          width += formWidth(m, charFormCode(text + i));
          i += kCharFormSize - 1;
        } else if (i + kGlyphFormSize <= n && isGlyphForm(text + i)) {
          width += m.charWidths[glyphFormCode(text + i)];
          i += kGlyphFormSize - 1;
        } else {
          return false;
        }
        forms = true;
        continue;
      }
      width += m.charWidths[c];
    }
  }
  const int blank = m.charWidths[static_cast<unsigned char>(' ')];
  if (width + (m.charWidth > blank ? m.charWidth : blank) >= flow.box.lineWidth) return false;
  text[n] = '\0';
  flow.ticks(16, n + 1);
  flow.tick(4);  // as the end of the line would
  if (forms) {
    emitLine(flow, text);
  } else {
    emitPlainLine(flow, text, n);
  }
  return true;
}

void scanLine(TextFlow& flow) {
  const Settings& s = flow.settings;
  while (peekInput(flow) != '\0') {
    char c = takeInput(flow);
    const bool first = flow.reader.scanPos == 1;
    if (c == '\n') {
      if (!s.wrap) {
        // A line that a blank without room has just ended does not end again here.
        if (flow.line.len > 0 || !flow.line.blankEndedLine) endLine(flow);
        continue;
      }
      if (first) {
        if (flow.line.len > 0) endLine(flow);
        endLine(flow);
        continue;
      }
      c = ' ';
    } else if (c == '\f') {
      if (s.respectFormfeeds) {
        if (flow.line.width > 0) endLine(flow);
        flow.seq.newBoxPending = true;
        if (peekInput(flow) == '\n') takeInput(flow);
        continue;
      }
      c = ' ';
    }
    if (c == ' ' || c == '\t') {
      if (first) {
        addLeadingBlanks(flow, c);
      } else if (c == ' ' && shortcutsApply(flow) && blankFitsInLine(flow)) {
        // A blank between words, where it ends nothing: placed here, as addBlank places it.
        OutputLine& line = flow.line;
        line.text[line.len++] = ' ';
        line.width += flow.metrics.charWidths[static_cast<unsigned char>(' ')];
        line.blankEndedLine = false;
        if (s.justify) {
          while (peekInput(flow) == ' ') takeInput(flow);
        }
      } else {
        addBlank(flow, c);
        if (s.justify && c == ' ') {
          while (peekInput(flow) == ' ') takeInput(flow);
        }
      }
    } else if (s.truncate) {
      addTruncating(flow, c);
    } else if (shortcutsApply(flow) && flow.reader.noEscapes && flow.metrics.uniformWidth >= 0) {
      addWords(flow);
    } else {
      addWord(flow);
    }
  }
}

}  // namespace

bool isBlankLine(const char* text) {
  if (!text) return false;
  for (; *text != '\0'; ++text) {
    if (*text != ' ' && *text != '\n') return false;
  }
  return true;
}

void flowInputFile(TextFlow& flow) {
  // The pieces every line takes, bound once: the loop runs for every line of the file.
  ReaderState& r = flow.reader;
  OutputLine& line = flow.line;
  LineNumbers& numbering = flow.numbering;
  const Settings& s = flow.settings;
  Sequencing& seq = flow.seq;
  const SourceStyles& styles = flow.styles;
  line.len = line.width = line.words = line.commandChars = 0;
  restartLineCount(numbering, 0);
  for (;;) {
    int got = readLine(r, line, numbering, s);
    if (s.doubleSpaced && isBlankLine(got ? r.lineBuffer : nullptr)) {
      got = readLine(r, line, numbering, s);
    }
    ++seq.boxInputLines;
    if (!got) {
      if (r.includeDepth == 0) break;
      r.inputFile->close();
      --r.includeDepth;
      r.inputFile = r.includeStack[r.includeDepth];
      continue;
    }
    if (s.dotCommands && r.lineBuffer[0] == '.') {
      const int depth = r.includeDepth;
      runDotCommand(flow, r.lineBuffer);
      if (r.includeDepth > depth) restartLineCount(numbering, r.includeDepth);
      continue;
    }
    if (s.numbers) beginNumberedLine(numbering, r.lineBuffer, line.len);
    // A line with styled characters is never printed as it stands: its styles go through the
    // builder with it.
    const bool styled = styles.tracking && styleInputLine(flow, got);
    if (styled || !printPlainLine(flow, got)) scanLine(flow);
  }
  if (line.len > 0) endLine(flow);
}
