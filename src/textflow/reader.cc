// The input reader. Each read takes one input line, up to and including its line feed but at
// most 10239 characters; a longer line arrives in pieces, each ended as a line of its own.
#include "textflow/reader.h"

#include "frame/run.h"
#include "textflow/dot_commands.h"

namespace {

constexpr int kPieceLimit = kLineBufferSize - 1;

// Reads the next line of the current input stream; false at its end.
bool readLine(Run& run) {
  ReaderState& r = run.reader;
  std::size_t n = r.inputFile->readPiece(r.lineBuffer, kPieceLimit);
  run.line.blankEndedLine = false;
  if (n == 0) {
    r.scanPos = -1;
    r.lineBuffer[0] = '\0';
    return false;
  }
  // A piece that fills the buffer ends as a line of its own.
  if (n == kPieceLimit && r.lineBuffer[n - 1] != '\n') r.lineBuffer[n++] = '\n';
  r.lineBuffer[n] = '\0';
  r.scanPos = 0;
  return true;
}

char take(Run& run) {
  twinkleTick(run, 16);
  return run.reader.lineBuffer[run.reader.scanPos++];
}

char peek(const Run& run) { return run.reader.lineBuffer[run.reader.scanPos]; }

void scanLine(Run& run) {
  const Settings& s = run.settings;
  while (peek(run) != '\0') {
    char c = take(run);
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
        if (peek(run) == '\n') take(run);
        continue;
      }
      c = ' ';
    }
    if (c == ' ' || c == '\t') {
      if (first) {
        addLeadingBlanks(run, c);
      } else {
        addBlank(run, c);
        if (s.justify && c == ' ') {
          while (peek(run) == ' ') take(run);
        }
      }
    } else if (s.truncate) {
      addTruncating(run, c);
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
  for (;;) {
    bool got = readLine(run);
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
      runDotCommand(run, r.lineBuffer);
      continue;
    }
    scanLine(run);
  }
  if (run.line.len > 0) endLine(run);
}
