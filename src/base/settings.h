// The one record of every print option of a run, and the fixed tables that belong to it.
// Lengths are dots of 1/300 inch; counts are boxes, lines or characters.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

enum class Sides : int {
  DuplexSideEdge = 0,
  DuplexTopEdge = 1,
  OddOnly = 2,
  EvenOnly = 3,
  Both = 4
};

inline constexpr int kDeviceCount = 6;
extern const char* const deviceTable[kDeviceCount];  // LPT1 LPT2 LPT3 COM1 COM2 PRINTER

// The range of a whole-number setting, as the command line, the text's dot commands, the stored
// block and the menus all hold it.
struct SettingRange {
  int low;
  int high;
  constexpr bool holds(long long value) const { return value >= low && value <= high; }
};

// Page boxes across a sheet (columns) and down it (rows): the tables of box sizes have an entry
// for each count.
inline constexpr SettingRange kBoxCountRange{1, 5};

inline constexpr int kHeaderLineCount = 15;
inline constexpr int kHeaderLineLength = 80;
inline constexpr int kHeaderPartSize = 128;  // a prepared part: at most 127 characters and a NUL

// One header line: its 80-character text and the three parts (left, centre, right) that header
// preparation splits it into.
struct HeaderLine {
  char text[kHeaderLineLength + 1];
  char parts[3][kHeaderPartSize];
};

struct HeaderSet {
  HeaderLine line[kHeaderLineCount];
};

// Of the paper sizes, 1-4 are portrait and 5-8 their landscape twins.
enum class PaperTurn { AsSized, Portrait, Landscape };

inline constexpr int kUserFontFileSize = 127;  // at most 126 characters and a NUL

struct Settings {
  bool breakOnNewFile = false;
  int columns = 2;
  int deviceIndex = 0;
  std::string deviceName = "LPT1";
  Sides sides = Sides::Both;
  int fontId = 16384;
  int leading = 6;
  bool permanentFont = false;
  bool residentFont = false;
  int rows = 2;
  int paperSize = 1;
  int tabSize = 8;
  bool wrap = false;
  bool zigzag = false;
  bool justify = false;
  bool respectFormfeeds = true;
  int leftMargin = 100;
  int rightMargin = 100;
  int topMargin = 100;
  int bottomMargin = 100;
  bool gridLines = true;
  bool showMenu = true;
  bool doubleSpaced = false;
  int greyBarLines = 5;
  bool truncate = false;
  bool proportional = false;
  bool dotCommands = false;
  const char* title = "";  // points into the settings block; used in place
  int copies = 1;          // of every page; never stored: a print server's job asks for them
  char userFontFile[kUserFontFileSize] = {};
  HeaderSet headerLines = {};
  // Set for the run only (the stored block has no room for it); the menu leaves it alone.
  bool numbers = false;  // each input line's number at the left of its first output line
  // The character set of the input files, by name (platform/text_encoding.h); empty or "auto":
  // each line is UTF-8 when it wholly is, else code page 437. Not in the stored block either, which
  // has no room for a name: the command line and the settings files set it, the menu for the run.
  std::string encoding;
  // Whether the text's own commands may open files (.IN, and .DN or .FN with a font file). Set
  // for the run only: a print server's filter clears it, since the text of its jobs comes from
  // whoever may print, and the files are those of the server.
  bool textOpensFiles = true;
  // The sides that print, as ranges of side numbers (1 the first side of the job); empty: all.
  // Set for the run only, by a print server's job; the others go to the discard stream.
  std::vector<std::pair<int, int>> sideRanges;
  // The orientation the command line asked for (--portrait, --landscape): -Sn then gives the
  // paper in that orientation too. Set for the run only.
  PaperTurn paperTurn = PaperTurn::AsSized;
  bool quiet = false;  // no line after the job that says what was sent; for the run only
};

// A user soft font is in use when the name's first character is not a blank.
inline bool userFontInUse(const Settings& s) {
  return s.userFontFile[0] != ' ';
}

// Paper sizes 5-8 turn the page and the built-in fonts to landscape.
inline bool landscapePaper(const Settings& s) {
  return s.paperSize >= 5;
}

// The paper size 1-4 or 5-8 of the same paper turned as asked; AsSized keeps it.
inline int turnedPaper(int paperSize, PaperTurn turn) {
  const int portrait = paperSize >= 5 ? paperSize - 4 : paperSize;
  switch (turn) {
    case PaperTurn::Portrait:
      return portrait;
    case PaperTurn::Landscape:
      return portrait + 4;
    case PaperTurn::AsSized:
      break;
  }
  return paperSize;
}
