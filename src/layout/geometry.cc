// Box sizes come from the paper's table of spans per box count (pcl/paper.h), made for the
// default margins of 100 dots; wider margins, header bands and user fonts cut them down. All
// values are dots.
#include "layout/geometry.h"

#include "pcl/paper.h"
#include "pcl/text_metrics.h"

namespace {

// The gap between boxes along the long side, by their count: the same on every paper.
constexpr int kLongSideGaps[kBoxCountRange.high] = {30, 50, 50, 20, 40};

constexpr int kSheetHeaderLine = 50;

}  // namespace

int numberColumnWidth(const TextMetrics& metrics) {
  int digit = 0;
  for (unsigned char c = '0'; c <= '9'; ++c) {
    if (metrics.charWidths[c] > digit) digit = metrics.charWidths[c];
  }
  return 5 * digit + metrics.charWidths[static_cast<unsigned char>(' ')];
}

int usablePaperWidth(const Settings& s) {
  const Paper& paper = paperOf(s.paperSize);
  return landscapePaper(s) ? paper.longSpans[0] : paper.shortSpans[0];
}

int usablePaperHeight(const Settings& s) {
  const Paper& paper = paperOf(s.paperSize);
  return landscapePaper(s) ? paper.shortSpans[0] : paper.longSpans[0];
}

namespace {

void computeGeometry(BoxLayout& b, const Settings& s, const TextMetrics& metrics,
                     const BodyFont& bodyFont, const HeaderState& headers) {
  const int R = s.rows, C = s.columns;
  const Paper& paper = paperOf(s.paperSize);
  const bool turned = landscapePaper(s);
  int columnGap, rowGap;
  if (!turned) {
    b.boxWidth = paper.shortSpans[C - 1];
    columnGap = paper.shortGaps[C - 1];
    b.boxHeight = paper.longSpans[R - 1];
    rowGap = kLongSideGaps[R - 1];
  } else {
    b.boxWidth = paper.longSpans[C - 1];
    columnGap = kLongSideGaps[C - 1];
    b.boxHeight = paper.shortSpans[R - 1];
    rowGap = paper.shortGaps[R - 1];
  }
  const int topCount = headers.counts[static_cast<int>(HeaderKind::SheetTop)];
  const int bottomCount = headers.counts[static_cast<int>(HeaderKind::SheetBottom)];
  const int topBand = topCount * kSheetHeaderLine + (topCount != 0 ? rowGap : 0);
  const int bottomBand = bottomCount * kSheetHeaderLine + (bottomCount != 0 ? rowGap : 0);
  const bool userFont = bodyFont.fromText || userFontInUse(s);
  const int L = s.leftMargin, Rm = s.rightMargin, T = s.topMargin, B = s.bottomMargin;
  if (L != 100 || Rm != 100 || userFont) b.boxWidth -= (L + Rm - 200 + C - 1) / C;
  if (T != 100 || B != 100 || topBand != 0 || bottomBand != 0 || userFont) {
    b.boxHeight -= (T + B - 200 + topBand + bottomBand + R - 1) / R;
  }
  b.ruleThickness = 3;
  if (L == 100 && Rm == 100 && !userFont) {
    const int chars = turned ? paper.turnedCharsPerLine[C - 1] : paper.charsPerLine[C - 1];
    b.lineWidth = chars * metrics.charWidth;
  } else {
    b.lineWidth = b.boxWidth - 100;
  }
  b.boxX = (b.boxWidth + columnGap) * b.boxColumn + L - 50;
  b.textInset = (b.boxWidth - b.lineWidth) / 2;
  // Line numbers take the left of the text area; the text keeps the rest of it.
  b.numberWidth = s.numbers ? numberColumnWidth(metrics) : 0;
  b.lineWidth -= b.numberWidth;
  b.boxY = (b.boxHeight + rowGap) * b.boxRow + topBand + T;
  b.linePitch = metrics.lineHeight;
  b.lineY = metrics.lineHeight + 2;
}

}  // namespace

void computeBoxGeometry(BoxLayout& box, const Settings& settings, const TextMetrics& metrics,
                        const BodyFont& bodyFont, const HeaderState& headers) {
  computeGeometry(box, settings, metrics, bodyFont, headers);
}

void computeTextArea(BoxLayout& box, const Settings& settings, const TextMetrics& metrics,
                     const BodyFont& bodyFont, const HeaderState& headers) {
  BoxLayout next = box;
  computeGeometry(next, settings, metrics, bodyFont, headers);
  box.lineWidth = next.lineWidth;
  box.textInset = next.textInset;
  box.numberWidth = next.numberWidth;
}

void computeLineSpacing(BoxLayout& b, const Settings& settings, const TextMetrics& metrics) {
  const int v = settings.leading;
  const int lineHeight = metrics.lineHeight;
  if (v <= 24) {
    b.linesPerBox = 0;
    b.extraLeading = v;
  } else {
    b.linesPerBox = v;
    int room = b.boxHeight - b.lineY + lineHeight;
    int q = (v == 25 && !settings.wrap) ? room / 27 : room / v;
    b.extraLeading = q >= lineHeight ? q - lineHeight : 0;
  }
  b.linePitch = lineHeight + b.extraLeading;
}
