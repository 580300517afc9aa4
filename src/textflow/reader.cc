// The input reader. Each read takes one input line, up to and including its line feed but at
// most 10239 characters; a longer line arrives in pieces, each ended as a line of its own.
#include "textflow/reader.h"

#include <array>
#include <cstring>

#include "job/run.h"
#include "textflow/dot_commands.h"
#include "textflow/line_numbers.h"
#include "textflow/source_styles.h"

namespace {

constexpr int kPieceLimit = kLineBufferSize - 1;

// Reads the next line of the current input stream; its length, 0 at its end.
int readLine(Run& run) {
  ReaderState& r = run.reader;
  std::size_t n = r.inputFile->readPiece(r.lineBuffer, kPieceLimit);
  r.noEscapes = !r.inputFile->lastPieceHeldEscape();
  run.line.blankEndedLine = false;
  if (n == 0) {
    r.scanPos = -1;
    r.lineBuffer[0] = '\0';
    return 0;
  }
  // A piece that fills the buffer ends as a line of its own (one that stopped before a symbol
  // that would not fit is within the symbol's size of the limit).
  if (n + kGlyphFormSize > kPieceLimit && r.inputFile->lastPieceWasFull()) {
    r.lineBuffer[n++] = '\n';
  }
  r.lineBuffer[n] = '\0';
  r.scanPos = 0;
  if (run.settings.numbers) {
    countInputPiece(run.numbering, r.includeDepth, r.inputFile->lastPieceWasFull());
  }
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
bool printTabbedLine(Run& run, int n) {
  const char* p = run.reader.lineBuffer;
  const char* const end = p + n;
  char* out = run.line.text;
  const int tabSize = run.settings.tabSize;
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
  const TextMetrics& m = run.metrics;
  int width = 0;
  if (m.uniformWidth >= 0) {
    width = column * m.uniformWidth;
  } else {
    for (int i = 0; i < column; ++i) width += m.charWidths[static_cast<unsigned char>(out[i])];
  }
  const int blank = m.charWidths[static_cast<unsigned char>(' ')];
  if (width + (m.charWidth > blank ? m.charWidth : blank) >= run.box.lineWidth) return false;
  out[column] = '\0';
  run.view->ticks(16, n + 1);
  run.view->tick(4);  // as the end of the line would
  emitPlainLine(run, out, column);
  return true;
}

// Most input lines are plain text that fits the box line: with wrap, truncation and
// justification off and an empty output line, the rules below would only copy such a line, so
// it is printed as it stands. True when it was.
bool printPlainLine(Run& run, int length) {
  const Settings& s = run.settings;
  if (s.wrap || s.truncate || s.justify || run.line.len != 0) return false;
  char* text = run.reader.lineBuffer;
  const int n = length - 1;  // the line feed is last
  if (n > kOutLineSize - 1 || text[n] != '\n') return false;
  if (shortcutsApply(run) && run.reader.inputFile->lastPieceWasPlainWithTabs()) {
    return printTabbedLine(run, n);
  }
  const TextMetrics& m = run.metrics;
  int width;
  if (run.reader.inputFile->lastPieceWasPlain() && m.uniformWidth >= 0) {
    width = n * m.uniformWidth;
  } else {
    width = 0;
    for (int i = 0; i < n; ++i) {
      unsigned char c = static_cast<unsigned char>(text[i]);
      if (kNotPlain[c]) return false;
      width += m.charWidths[c];
    }
  }
  const int blank = m.charWidths[static_cast<unsigned char>(' ')];
  if (width + (m.charWidth > blank ? m.charWidth : blank) >= run.box.lineWidth) return false;
  text[n] = '\0';
  run.view->ticks(16, n + 1);
  run.view->tick(4);  // as the end of the line would
  emitPlainLine(run, text, n);
  return true;
}

void scanLine(Run& run) {
  const Settings& s = run.settings;
  while (peekInput(run) != '\0') {
    char c = takeInput(run);
    const bool first = run.reader.scanPos == 1;
    if (c == '\n') {
      if (!s.wrap) {
        // A line that a blank without room has just ended does not end again here.
        if (run.line.len > 0 || !run.line.blankEndedLine) endLine(run);
        continue;
      }
      if (first) {
        if (run.line.len > 0) endLine(run);
        endLine(run);
        continue;
      }
      c = ' ';
    } else if (c == '\f') {
      if (s.respectFormfeeds) {
        if (run.line.width > 0) endLine(run);
        run.seq.newBoxPending = true;
        if (peekInput(run) == '\n') takeInput(run);
        continue;
      }
      c = ' ';
    }
    if (c == ' ' || c == '\t') {
      if (first) {
        addLeadingBlanks(run, c);
      } else if (c == ' ' && shortcutsApply(run) && blankFitsInLine(run)) {
        // A blank between words, where it ends nothing: placed here, as addBlank places it.
        OutputLine& line = run.line;
        line.text[line.len++] = ' ';
        line.width += run.metrics.charWidths[static_cast<unsigned char>(' ')];
        line.blankEndedLine = false;
        if (s.justify) {
          while (peekInput(run) == ' ') takeInput(run);
        }
      } else {
        addBlank(run, c);
        if (s.justify && c == ' ') {
          while (peekInput(run) == ' ') takeInput(run);
        }
      }
    } else if (s.truncate) {
      addTruncating(run, c);
    } else if (shortcutsApply(run) && run.reader.noEscapes && run.metrics.uniformWidth >= 0) {
      addWords(run);
    } else {
      addWord(run);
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

void flowInputFile(Run& run) {
  ReaderState& r = run.reader;
  run.line.len = run.line.width = run.line.words = run.line.commandChars = 0;
  restartLineCount(run.numbering, 0);
  for (;;) {
    int got = readLine(run);
    if (run.settings.doubleSpaced && isBlankLine(got ? r.lineBuffer : nullptr)) got = readLine(run);
    ++run.seq.boxInputLines;
    if (!got) {
      if (r.includeDepth == 0) break;
      r.inputFile->close();
      --r.includeDepth;
      r.inputFile = r.includeStack[r.includeDepth];
      continue;
    }
    if (run.settings.dotCommands && r.lineBuffer[0] == '.') {
      const int depth = r.includeDepth;
      runDotCommand(run, r.lineBuffer);
      if (r.includeDepth > depth) restartLineCount(run.numbering, r.includeDepth);
      continue;
    }
    if (run.settings.numbers) beginNumberedLine(run.numbering, r.lineBuffer, run.line.len);
    // A line with styled characters is never printed as it stands: its styles go through the
    // builder with it.
    const bool styled = run.styles.tracking && styleInputLine(run, got);
    if (styled || !printPlainLine(run, got)) scanLine(run);
  }
  if (run.line.len > 0) endLine(run);
}
