// Sheet geometry: the size and place of the current page box, the width and indent of its text
// lines and their spacing. Dots of 1/300 inch in printer coordinates: x from 50 dots right of the
// left paper edge, y down from the top edge.
#pragma once

struct Run;
struct Settings;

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

void computeBoxGeometry(Run& run);
// The width and indent of the text lines as the next box will have them, applied to the box
// under way without moving its lines: after a font change the next line is built for the
// place where it prints.
void computeTextArea(Run& run);

// The paper's usable size inside the default margins (the paper less 200 dots each way), as the
// sheet is turned.
int usablePaperWidth(const Settings& settings);
int usablePaperHeight(const Settings& settings);
void computeLineSpacing(Run& run);
