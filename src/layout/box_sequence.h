// Box sequencing and sheet control: which page box and sheet the next output line goes into,
// box outlines, grey bars, and the sheets that odd-only or even-only printing discards.
#pragma once

struct Run;

struct Sequencing {
  bool newBoxPending = false;
  bool newSheetPending = false;
  bool firstBoxPending = false;
  int boxLineCount = 0;   // output lines printed in the current box
  int boxInputLines = 0;  // reader passes since the current box began
  int boxNumber = 0;      // page box within the current input file, from 1
  int sideNumber = 1;     // sheet side of the job, from 1
};

void startPageBox(Run& run);
void startNewSheet(Run& run);
void shadeGreyBar(Run& run);
void endOutputLine(Run& run);
