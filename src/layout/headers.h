// Header templates and variables: the top and bottom lines of every sheet and the lines at the
// top of every page box, with their date, time, file and page variables.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/settings.h"
#include "layout/header_parts.h"
#include "pcl/text_metrics.h"

class TextFile;
struct PageLayout;
struct Sequencing;

enum class HeaderKind { SheetTop = 0, BoxTop = 1, SheetBottom = 2 };

// A moment as the variables need it, and for a file its name and size.
struct Stamp {
  int year = 1980, month = 1, day = 1, weekday = 0;  // weekday 0 = Monday
  int hour = 0, minute = 0, second = 0;
  std::string name;  // code page 437, one code a character, as shown
  std::string path;  // the same, with the directory part as the file was found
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

// The totals of pages, as a pass that laid the job out before printing found them; -1 where it
// could not know (a file it could not read twice, and what came after it).
struct PageTotals {
  // A file by a hash of its path as the search found it, so that a job of tens of thousands of
  // files keeps little for them.
  struct File {
    std::uint32_t path = 0;
    int boxes = -1;
  };
  std::vector<File> files;  // in the order the pass met them
  std::size_t next = 0;     // the first entry that no printed file has taken yet
  int sheets = -1;
};

// The hash a file's path is known by in the totals.
inline std::uint32_t pathHash(const std::string& path) {
  const std::uint64_t h = std::hash<std::string>{}(path);
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

// A header part's text as made for the file of stamp `serial`.
struct MadePart {
  std::string text;
  int serial = 0;
  bool perPage = false;  // changes within a file (a page number): made for every box or sheet
};

struct HeaderState {
  int counts[3] = {0, 0, 0};  // top, in-box, bottom lines printed
  Stamp printStamp;
  Stamp fileStamp;
  SheetSettings lastBox;  // as the last page box started: the bottom header of its sheet
  PageTotals totals;
  int fileBoxes = -1;    // the page boxes of the file printing now, -1 when not known
  std::string userName;  // looked up only when a header line shows it
  // Whose job this is when it is not the process's own user's (a print server's job, as the
  // server names its user, UTF-8): %us shows it; empty for the process's user.
  std::string owner;
  std::string hostName;
  int filesStamped = 0;
  // Every box and sheet prints its header lines: what stays the same within a file is made once,
  // and the parts being placed keep their room from line to line.
  MadePart made[kHeaderLineCount][3];
  PlacedPart placed[3];
  std::string printable;  // a part with characters of the page fonts, as it prints
  SheetSettings sheet;    // the settings of the sheet whose top header prints
  // Standard input, while it is the file that prints: its size is what has been read of it.
  const TextFile* growingFile = nullptr;
};

Stamp stampOf(std::time_t moment);

// A page box begins: the sheet it is on keeps its settings for the bottom header.
void noteBoxStarted(HeaderState& headers, const Settings& settings);

// Counts the lines of each kind that print: up to the last line of the kind that is not blank.
void countHeaderLines(HeaderState& headers, const HeaderSet& lines);
// How far the in-box header moves a box's first baseline down (printHeader, HeaderKind::BoxTop):
// its lines, the rule under them and the gap to the text.
int boxHeaderDepth(const HeaderState& headers, const TextMetrics& metrics);
// Counts the lines of each kind, splits every line into its parts and puts the print-time
// variables of `now` in; looks the user and the host up when a line shows them.
void prepareHeaders(HeaderState& headers, HeaderSet& lines, std::time_t now);
// Whether a header line that prints holds the variable (such as "%pt"), in any case.
bool headersShow(const HeaderState& headers, const HeaderSet& lines, std::string_view variable);
// A file begins to print: the stamp its variables show, its path as the search found it (for its
// total of boxes), and standard input when it is that.
void startFileHeaders(HeaderState& headers, const Stamp& stamp, const std::string& path,
                      const TextFile* growingFile);
// Standard input has no size until it ends: its headers show what has been read of it so far.
void refreshFileSize(HeaderState& headers);
void printHeader(PageLayout& page, HeaderKind kind);
// The text of one part, as the line's kind makes it for the sheet or box under way; out keeps
// its room.
void makePartText(const HeaderState& headers, const HeaderSet& lines, const Sequencing& seq,
                  HeaderKind kind, int line, int part, std::string& out);
