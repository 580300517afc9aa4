// What the text flow works on: the page it lays its lines out on (with the settings, which dot
// commands change, and the font that prints, which .DN and .FN load anew), and its own records:
// the reader, the output line, line output, line numbers and the styles of highlighted text.
#pragma once

#include "layout/page.h"
#include "textflow/line_builder.h"
#include "textflow/line_numbers.h"
#include "textflow/line_output.h"
#include "textflow/reader.h"
#include "textflow/source_styles.h"

struct TextFlow : PageLayout {
  ReaderState reader;
  OutputLine line;
  LineOutput output;
  LineNumbers numbering;
  SourceStyles styles;  // highlighted source text, when the command line asks for it

  // The shortcuts that take common text in bigger steps. They print what the general rules
  // print; off, every line takes the general rules, so that tests can compare the two.
  bool fastPaths = true;
};

// The input line's next character: taking it moves past it, one step of the printing animation.
inline char takeInput(TextFlow& flow) {
  flow.tick(16);
  return flow.reader.lineBuffer[flow.reader.scanPos++];
}
inline char peekInput(const TextFlow& flow) {
  return flow.reader.lineBuffer[flow.reader.scanPos];
}

// The shortcuts copy text without the styles of its characters: with styles on they step aside.
inline bool shortcutsApply(const TextFlow& flow) {
  return flow.fastPaths && !flow.styles.tracking;
}
