// Box sequencing and sheet control: which page box and sheet the next output line goes into,
// box outlines, grey bars, and the sheets that odd-only or even-only printing discards.
#pragma once

#include "base/settings.h"
#include "layout/geometry.h"
#include "pcl/pcl.h"
#include "pcl/text_metrics.h"

struct PageLayout;

struct Sequencing {
  bool newBoxPending = false;
  bool newSheetPending = false;
  bool firstBoxPending = false;
  int boxLineCount = 0;   // output lines printed in the current box
  int boxInputLines = 0;  // reader passes since the current box began
  int boxNumber = 0;      // page box within the current input file, from 1
  int sideNumber = 1;     // sheet side of the job, from 1
};

// The next page box: a new sheet when the box is its first, the box's headers and outline, its
// line spacing. Ends the run with code 5 when the printer stopped taking the job.
void startPageBox(PageLayout& page);
// The sheet ends (its bottom header, the form feed) and the next begins on its stream.
void startNewSheet(PageLayout& page);

// The grey bar under the line about to print, when the box's line count calls for one. Every
// line passes here and through endOutputLine: both take only what they use, inline.
inline void shadeGreyBar(const Settings& settings, const Sequencing& q, const BoxLayout& b,
                         const TextMetrics& metrics, OutStream& out, LineForms& forms) {
  const int n = settings.greyBarLines;
  if (n == 0 || (q.boxLineCount / n) % 2 == 0) return;
  shadeRectangle(out, forms, b.boxX + b.textInset, b.boxY + b.lineY - metrics.lineHeight,
                 b.numberWidth + b.lineWidth, b.linePitch);
}

// A line printed: the box moves to the next line place, and a full box asks for the next.
inline void endOutputLine(BoxLayout& b, Sequencing& q, const Settings& settings) {
  b.lineY += b.linePitch;
  if (b.lineY > b.boxHeight - 3 * b.ruleThickness) q.newBoxPending = true;
  ++q.boxLineCount;
  if (b.linesPerBox != 0) {
    if (b.linesPerBox == 25 && !settings.wrap) {
      if (q.boxLineCount >= 27 || q.boxInputLines >= 24) q.newBoxPending = true;
    } else if (q.boxLineCount >= b.linesPerBox) {
      q.newBoxPending = true;
    }
  }
}
