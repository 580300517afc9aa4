// The input reader: one input file, and the files it includes, become calls on the word and line
// builder, with the DOS text rules, double spacing, formfeeds and dot-command lines.
#pragma once

#include "platform/text_file.h"

struct TextFlow;

inline constexpr int kLineBufferSize = 10240;
inline constexpr int kIncludeLimit = 10;

struct ReaderState {
  // The extra byte keeps a full piece terminated; the slack after it lets short words be copied
  // sixteen bytes at a time.
  char lineBuffer[kLineBufferSize + 1 + 16];
  int scanPos = -1;               // -1: the last read found the end of the file
  bool noEscapes = false;         // the line in lineBuffer is known to hold no escape
  TextFile files[kIncludeLimit];  // the main file (0) and the included ones
  TextFile* includeStack[kIncludeLimit] = {};
  int includeDepth = 0;
  TextFile* inputFile = nullptr;
  // A pass that only measures the job before it prints opens regular files only: a pipe, a
  // terminal or a device read now would not give its text again to the pass that prints.
  bool regularFilesOnly = false;
};

// Flows the file open at include depth 0, and the files it includes, to its end.
void flowInputFile(TextFlow& flow);

// True when text holds only blanks and line feeds, or nothing; false for no text (nullptr).
bool isBlankLine(const char* text);
