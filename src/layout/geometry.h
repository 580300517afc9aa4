// Sheet geometry: the size and place of the current page box, the width and indent of its text
// lines and their spacing. Dots of 1/300 inch in printer coordinates: x from 50 dots right of the
// left paper edge, y down from the top edge.
#pragma once

#include "base/settings.h"
#include "layout/headers.h"
#include "pcl/text_metrics.h"
#include "pcl/user_font.h"

struct BoxLayout {
  int boxRow = 0;
  int boxColumn = 0;
  int boxWidth = 0;
  int boxHeight = 0;
  int boxX = 0;
  int boxY = 0;
  int lineWidth = 0;    // of the text, after the number column
  int textInset = 0;    // from boxX to the number column, or to the text when there is none
  int numberWidth = 0;  // the column of line numbers at the left of the text, 0 without them
  int ruleThickness = 3;
  int lineY = 0;      // next baseline, from boxY
  int linePitch = 0;  // baseline to baseline
  int extraLeading = 0;
  int linesPerBox = 0;  // 0: no fixed number
};

// The box at the box's row and column, as the settings, the font that prints and the sheet's
// header bands make it.
void computeBoxGeometry(BoxLayout& box, const Settings& settings, const TextMetrics& metrics,
                        const BodyFont& bodyFont, const HeaderState& headers);
// The width and indent of the text lines as the next box will have them, applied to the box
// under way without moving its lines: after a font change the next line is built for the
// place where it prints.
void computeTextArea(BoxLayout& box, const Settings& settings, const TextMetrics& metrics,
                     const BodyFont& bodyFont, const HeaderState& headers);

// The width of the column of line numbers at the left of the text, when the settings ask for
// them: five of the widest digit and a blank.
int numberColumnWidth(const TextMetrics& metrics);

// The paper's usable size inside the default margins (the paper less 200 dots each way), as the
// sheet is turned.
int usablePaperWidth(const Settings& settings);
int usablePaperHeight(const Settings& settings);
// The pitch of the box's lines by the settings' leading: extra dots, or lines per box.
void computeLineSpacing(BoxLayout& box, const Settings& settings, const TextMetrics& metrics);
