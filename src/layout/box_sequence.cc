// Which page box and sheet the next line goes into. Boxes fill across (zigzag) or down; a sheet
// ends with a form feed on the stream of that sheet, and the next sheet's stream is chosen anew.
#include "layout/box_sequence.h"

#include <cstdio>

#include "frame/run.h"
#include "layout/pcl.h"
#include "platform/cp437.h"

namespace {

int count(const Run& run, HeaderKind kind) {
  return run.headers.counts[static_cast<int>(kind)];
}

// Moves to the next box position; true when it lies on a new sheet.
bool advance(Run& run) {
  Sequencing& q = run.seq;
  BoxLayout& b = run.box;
  const Settings& s = run.settings;
  if (q.newSheetPending) {
    q.newSheetPending = false;
    b.boxRow = b.boxColumn = 0;
    return true;
  }
  int& first = s.zigzag ? b.boxColumn : b.boxRow;
  int& second = s.zigzag ? b.boxRow : b.boxColumn;
  const int firstLimit = s.zigzag ? s.columns : s.rows;
  const int secondLimit = s.zigzag ? s.rows : s.columns;
  if (++first < firstLimit) return false;
  first = 0;
  if (++second < secondLimit) return false;
  second = 0;
  return true;
}

void showProgress(Run& run) {
  run.view->pageBoxBegins(run.headers.fileStamp.name, run.seq.boxNumber);
}

}  // namespace

void startPageBox(Run& run) {
  Sequencing& q = run.seq;
  // A device that stopped taking bytes ends the job now rather than at its end.
  if (printerStream(run).failed()) printerStopped(run);
  refreshFileSize(run);
  q.boxLineCount = 0;
  q.boxInputLines = 0;
  q.newBoxPending = false;
  if (!q.firstBoxPending && advance(run)) startNewSheet(run);
  computeBoxGeometry(run);
  noteBoxStarted(run);
  if (q.firstBoxPending && count(run, HeaderKind::SheetTop) != 0) {
    printHeader(run, HeaderKind::SheetTop);
  }
  q.firstBoxPending = false;
  ++q.boxNumber;
  showProgress(run);
  const BoxLayout& b = run.box;
  drawBoxOutline(run, b.boxX, b.boxY, b.boxWidth, b.boxHeight, b.ruleThickness);
  printHeader(run, HeaderKind::BoxTop);
  computeLineSpacing(run);
}

void startNewSheet(Run& run) {
  if (count(run, HeaderKind::SheetBottom) != 0) printHeader(run, HeaderKind::SheetBottom);
  sendFormFeed(outputStream(run));
  if (run.streams.output == &run.streams.printer) run.view->sideSent(run.seq.sideNumber);
  ++run.seq.sideNumber;
  selectOutputStream(run);
  if (count(run, HeaderKind::SheetTop) != 0) printHeader(run, HeaderKind::SheetTop);
}

void shadeGreyBar(Run& run) {
  const int n = run.settings.greyBarLines;
  if (n == 0 || (run.seq.boxLineCount / n) % 2 == 0) return;
  const BoxLayout& b = run.box;
  shadeRectangle(outputStream(run), run.output.forms, b.boxX + b.textInset,
                 b.boxY + b.lineY - run.metrics.lineHeight, b.numberWidth + b.lineWidth,
                 b.linePitch);
}

void endOutputLine(Run& run) {
  BoxLayout& b = run.box;
  Sequencing& q = run.seq;
  b.lineY += b.linePitch;
  if (b.lineY > b.boxHeight - 3 * b.ruleThickness) q.newBoxPending = true;
  ++q.boxLineCount;
  if (b.linesPerBox != 0) {
    if (b.linesPerBox == 25 && !run.settings.wrap) {
      if (q.boxLineCount >= 27 || q.boxInputLines >= 24) q.newBoxPending = true;
    } else if (q.boxLineCount >= b.linesPerBox) {
      q.newBoxPending = true;
    }
  }
}
