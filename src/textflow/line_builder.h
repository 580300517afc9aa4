// The word and line builder: characters become one output line measured in dots of the font in
// use; a finished line goes to line output. Widths are dots of 1/300 inch.
#pragma once

#include "pcl/text_metrics.h"

struct TextFlow;
class PageFonts;

inline constexpr int kOutLineSize = 512;  // at most 511 characters and a NUL

struct OutputLine {
  char text[kOutLineSize + 16];  // the slack lets short words be copied sixteen bytes at a time
  int len = 0;                   // characters in text
  int width = 0;                 // dots
  int words = 0;                 // words begun on the line
  int commandChars = 0;          // bytes of printer commands among the characters
  bool blankEndedLine = false;   // a blank found no room and ended the line just now
};

void endLine(TextFlow& flow);
void addLeadingBlanks(TextFlow& flow, char c);
void addBlank(TextFlow& flow, char c);
void addWord(TextFlow& flow);
// addWord, then the single blanks and the words that follow while they end nothing, placed as
// addBlank and addWord place them; for a line without escapes in uniform widths. It stops before
// anything else, for the reader to take.
void addWords(TextFlow& flow);
// A blank placed now neither finds the line without room for one more character, nor fills the
// output line, nor reaches the line width: it ends nothing.
bool blankFitsInLine(const TextFlow& flow);
void addTruncating(TextFlow& flow, char c);

// The width in dots of a text (up to its NUL or n characters), as the font advances it; with the
// page fonts, a printable text that selects them by their IDs, as they advance its codes.
int textWidth(const TextMetrics& metrics, const char* text, int n,
              const PageFonts* fonts = nullptr);
int textWidth(const TextMetrics& metrics, const char* text);
