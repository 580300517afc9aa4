// Header templates and variables: the top and bottom lines of every sheet and the lines at the
// top of every page box, with their date, time, file and page variables.
#pragma once

#include <ctime>
#include <string>

struct Run;

enum class HeaderKind { SheetTop = 0, BoxTop = 1, SheetBottom = 2 };

// A moment as the variables need it, and for a file its name and size.
struct Stamp {
  int year = 1980, month = 1, day = 1, weekday = 0;  // weekday 0 = Monday
  int hour = 0, minute = 0, second = 0;
  std::string name;  // code page 437, one code a character, as shown
  long long size = 0;
};

// What a sheet header of a sheet needs to know of it: margins, paper and the file variables.
struct SheetSettings {
  int leftMargin = 100, rightMargin = 100, topMargin = 100, bottomMargin = 100;
  int paperSize = 1;
  int usableWidth = 2350, usableHeight = 3100;
  Stamp file;
};

struct HeaderState {
  int counts[3] = {0, 0, 0};  // top, in-box, bottom lines printed
  Stamp printStamp;
  Stamp fileStamp;
  SheetSettings lastBox;  // as the last page box started: the bottom header of its sheet
};

Stamp stampOf(std::time_t moment);

SheetSettings currentSheetSettings(const Run& run);
void noteBoxStarted(Run& run);

void prepareHeaders(Run& run);
void takeFileStamp(Run& run);
// Standard input has no size until it ends: its headers show what has been read of it so far.
void refreshFileSize(Run& run);
void printHeader(Run& run, HeaderKind kind);
std::string partText(const Run& run, HeaderKind kind, int line, int part);
