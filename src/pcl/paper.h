// The papers a job prints on, one row each with all that the program knows of it: the names the
// menu shows, the printer's command for it and its text length, and the page boxes the default
// margins of 100 dots leave on it. Paper sizes 1-4 are the papers upright, 5-8 the same turned
// (landscape). Lengths are dots of 1/300 inch.
#pragma once

#include "base/settings.h"
#include "pcl/pcl.h"

struct Paper {
  const char* name;        // upright, as the menu shows it
  const char* turnedName;  // turned, as the menu shows it
  const char* ippName;     // the media name of print servers
  Pcl sizeCommand;         // the printer's page size
  int textLength;          // lines of 1/6 inch on the page
  // By the count of boxes sharing a side (kBoxCountRange): their span along the short side and
  // along the long side, the gap between them along the short side, and the characters a line of
  // the built-in fixed font holds in a box of the upright paper and of the turned one. One box is
  // the paper's usable size.
  int shortSpans[kBoxCountRange.high];
  int longSpans[kBoxCountRange.high];
  int shortGaps[kBoxCountRange.high];
  int charsPerLine[kBoxCountRange.high];
  int turnedCharsPerLine[kBoxCountRange.high];
};

inline constexpr int kPaperCount = 4;
extern const Paper kPapers[kPaperCount];  // Letter, Executive, Legal, A4: sizes 1-4 and 5-8

// The paper of a paper size 1-8; any other size is Letter.
inline const Paper& paperOf(int paperSize) {
  return kPapers[paperSize >= 1 && paperSize <= 2 * kPaperCount ? (paperSize - 1) % kPaperCount
                                                                : 0];
}
