// A reader of the PCL that the program writes, for tests: the stream becomes sheets of text runs
// and rectangles at their printer positions, plus the job's font downloads and selections.
#pragma once

#include <string>
#include <vector>

struct PclText {
  int x, y;
  std::string text;  // bytes as sent (escape glyphs resolved to byte 27)
  int font;          // index into PclJob::selections at the time, -1 before any selection; a
                     // selection between two texts at one place makes them two runs
};

struct PclRect {
  int x, y, width, height;
  bool shaded;  // 5 % grey, else solid black
};

struct PclSheet {
  std::vector<PclText> texts;
  std::vector<PclRect> rects;
  std::string commands;  // every command of the sheet, escape written as '~', data skipped
};

struct PclCharacter {
  int fontId, code;
  std::string data;  // descriptor and raster
};

struct PclJob {
  std::vector<PclSheet> sheets;  // sheets that hold anything; a form feed starts the next
  std::string setup;             // commands before the first font download or text
  std::string commands;          // every command of the job, escape written as '~'
  std::vector<int> fontIds;      // ids given to downloads, in order
  std::vector<std::string> descriptors;
  std::vector<PclCharacter> characters;
  std::vector<std::string> selections;  // font selection commands, '~' for escape
  int formFeeds = 0;
  bool endsWithReset = false;
};

PclJob readPcl(const std::string& bytes);

// The texts of a sheet as "x,y:text" lines, for readable expectations.
std::string describeTexts(const PclSheet& sheet);

// The page of Unicode whose characters a text run prints (the run's font is selected by an ID
// whose download is named "TILO U+04xx": code c is U+04cc), or -1 for a font of code page 437.
int unicodePageOf(const PclJob& job, const PclText& text);
