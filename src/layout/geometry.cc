// Box sizes come from fixed tables per paper and box count, made for the default margins of 100
// dots; wider margins, header bands and user fonts cut them down. All values are dots.
#include "layout/geometry.h"

#include "pcl/text_metrics.h"

namespace {

// Rows: Letter, Executive, Legal, A4. Columns: the number of boxes sharing the side, 1-5.
constexpr int kShortSideSpans[4][5] = {{2350, 1150, 750, 573, 438},
                                       {1975, 970, 625, 479, 363},
                                       {2350, 1150, 750, 573, 438},
                                       {2288, 1127, 729, 557, 426}};
constexpr int kLongSideSpans[4][5] = {{3100, 1525, 1000, 760, 588},
                                      {2950, 1450, 950, 723, 558},
                                      {4000, 1975, 1300, 985, 768},
                                      {3307, 1629, 1069, 812, 629}};
constexpr int kShortSideGaps[4][5] = {
    {40, 50, 50, 20, 40}, {40, 35, 50, 20, 40}, {40, 50, 50, 20, 40}, {40, 35, 50, 20, 40}};
constexpr int kLongSideGaps[5] = {30, 50, 50, 20, 40};

// Characters per line with the default side margins and the built-in fixed font, per paper
// size 1-8 and column count 1-5.
constexpr int kCharsPerLine[8][5] = {
    {160, 80, 50, 40, 30},  {140, 66, 44, 33, 25},  {160, 80, 50, 40, 30},  {160, 80, 50, 39, 30},
    {236, 110, 76, 56, 45}, {210, 100, 60, 50, 40}, {280, 140, 90, 70, 50}, {230, 110, 70, 50, 40},
};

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
  int paper = (s.paperSize - 1) % 4;
  return landscapePaper(s) ? kLongSideSpans[paper][0] : kShortSideSpans[paper][0];
}

int usablePaperHeight(const Settings& s) {
  int paper = (s.paperSize - 1) % 4;
  return landscapePaper(s) ? kShortSideSpans[paper][0] : kLongSideSpans[paper][0];
}

namespace {

void computeGeometry(BoxLayout& b, const Settings& s, const TextMetrics& metrics,
                     const BodyFont& bodyFont, const HeaderState& headers) {
  const int p = s.paperSize, R = s.rows, C = s.columns;
  const int paper = (p - 1) % 4;
  int columnGap, rowGap;
  if (!landscapePaper(s)) {
    b.boxWidth = kShortSideSpans[paper][C - 1];
    columnGap = kShortSideGaps[paper][C - 1];
    b.boxHeight = kLongSideSpans[paper][R - 1];
    rowGap = kLongSideGaps[R - 1];
  } else {
    b.boxWidth = kLongSideSpans[paper][C - 1];
    columnGap = kLongSideGaps[C - 1];
    b.boxHeight = kShortSideSpans[paper][R - 1];
    rowGap = kShortSideGaps[paper][R - 1];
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
    b.lineWidth = kCharsPerLine[p - 1][C - 1] * metrics.charWidth;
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
