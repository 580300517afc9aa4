// The header editor: the 15 header lines on one screen, in three framed sections of five, edited
// in place in overwrite or insert mode. Screen rows and columns from 0.
#pragma once

struct FrontEnd;

// Runs until F3; F1 shows the help topic. The caller redraws its own screen afterwards.
void editHeaders(FrontEnd& run, int helpTopic);

// The screen row of header line 0-14.
int headerLineRow(int line);
