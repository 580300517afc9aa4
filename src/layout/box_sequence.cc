// Which page box and sheet the next line goes into. Boxes fill across (zigzag) or down; a sheet
// ends with a form feed on the stream of that sheet, and the next sheet's stream is chosen anew.
#include "layout/box_sequence.h"

#include <cstdio>

#include "layout/page.h"
#include "pcl/pcl.h"

namespace {

int count(const HeaderState& headers, HeaderKind kind) {
  return headers.counts[static_cast<int>(kind)];
}

// Moves to the next box position; true when it lies on a new sheet.
bool advance(Sequencing& q, BoxLayout& b, const Settings& s) {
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

}  // namespace

void startPageBox(PageLayout& page) {
  Sequencing& q = page.seq;
  // A device that stopped taking bytes ends the job now rather than at its end.
  if (page.printerStream().failed()) printerStopped(page.streams, page.settings);
  refreshFileSize(page.headers);
  q.boxLineCount = 0;
  q.boxInputLines = 0;
  q.newBoxPending = false;
  if (!q.firstBoxPending && advance(q, page.box, page.settings)) startNewSheet(page);
  computeBoxGeometry(page.box, page.settings, page.metrics, page.bodyFont, page.headers);
  noteBoxStarted(page.headers, page.settings);
  if (q.firstBoxPending && count(page.headers, HeaderKind::SheetTop) != 0) {
    printHeader(page, HeaderKind::SheetTop);
  }
  q.firstBoxPending = false;
  countPageBox(page.streams, page.headers.fileStamp.serial);
  ++q.boxNumber;
  // The view shows code page 437: a character beyond it as '?'.
  page.view->pageBoxBegins(page.headers.fileStamp.name, q.boxNumber);
  const BoxLayout& b = page.box;
  if (!page.streams.discardAll) {
    drawBoxOutline(page.outputStream(), page.settings, b.boxX, b.boxY, b.boxWidth, b.boxHeight,
                   b.ruleThickness);
  }
  printHeader(page, HeaderKind::BoxTop);
  computeLineSpacing(page.box, page.settings, page.metrics);
}

void startNewSheet(PageLayout& page) {
  if (count(page.headers, HeaderKind::SheetBottom) != 0) {
    printHeader(page, HeaderKind::SheetBottom);
  }
  if (!page.streams.discardAll) sendFormFeed(page.outputStream());
  if (page.streams.output == &page.streams.printer) {
    countSideSent(page.streams, page.settings, page.seq.sideNumber);
    page.view->sideSent(page.seq.sideNumber);
  }
  ++page.seq.sideNumber;
  selectOutputStream(page.streams, page.settings, page.seq.sideNumber);
  if (count(page.headers, HeaderKind::SheetTop) != 0) printHeader(page, HeaderKind::SheetTop);
}
