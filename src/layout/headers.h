// Header templates and variables: the top and bottom lines of every sheet and the lines at the
// top of every page box, with their date, time, file and page variables.
#pragma once

#include <ctime>
#include <string>

#include "frame/settings.h"
#include "layout/header_parts.h"

struct Run;

enum class HeaderKind { SheetTop = 0, BoxTop = 1, SheetBottom = 2 };

// A moment as the variables need it, and for a file its name and size.
struct Stamp {
  int year = 1980, month = 1, day = 1, weekday = 0;  // weekday 0 = Monday
  int hour = 0, minute = 0, second = 0;
  std::string name;  // code page 437, one code a character, as shown
  long long size = 0;
  int serial = 0;  // which file's stamp: 1, 2, ... in the order of the job; 0 for none
};

// What a sheet header of a sheet needs to know of it: margins, paper and the file variables.
struct SheetSettings {
  int leftMargin = 100, rightMargin = 100, topMargin = 100, bottomMargin = 100;
  int paperSize = 1;
  int usableWidth = 2350, usableHeight = 3100;
  Stamp file;
};

// A header part's text as made for the file of stamp `serial`.
struct MadePart {
  std::string text;
  int serial = 0;
  bool perPage = false;  // holds a page number: made for every box or sheet
};

struct HeaderState {
  int counts[3] = {0, 0, 0};  // top, in-box, bottom lines printed
  Stamp printStamp;
  Stamp fileStamp;
  SheetSettings lastBox;  // as the last page box started: the bottom header of its sheet
  int filesStamped = 0;
  // Every box and sheet prints its header lines: what stays the same within a file is made once,
  // and the parts being placed keep their room from line to line.
  MadePart made[kHeaderLineCount][3];
  PlacedPart placed[3];
  SheetSettings sheet;  // the settings of the sheet whose top header prints
};

Stamp stampOf(std::time_t moment);

SheetSettings currentSheetSettings(const Run& run);
void fillSheetSettings(const Run& run, SheetSettings& sheet);
void noteBoxStarted(Run& run);

void prepareHeaders(Run& run);
void takeFileStamp(Run& run);
void printHeader(Run& run, HeaderKind kind);
std::string partText(const Run& run, HeaderKind kind, int line, int part);
// partText into out, which keeps its room.
void makePartText(const Run& run, HeaderKind kind, int line, int part, std::string& out);
