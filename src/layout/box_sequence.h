// Box sequencing and sheet control: which page box and sheet the next output line goes into,
// box outlines, grey bars, and the sheets that odd-only or even-only printing discards.
#pragma once

struct LineForms;
struct PageContext;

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
void startPageBox(PageContext& page);
// The sheet ends (its bottom header, the form feed) and the next begins on its stream.
void startNewSheet(PageContext& page);
// The grey bar under the line about to print, when the box's line count calls for one.
void shadeGreyBar(PageContext& page, LineForms& forms);
// A line printed: the box moves to the next line place, and a full box asks for the next.
void endOutputLine(PageContext& page);
