// The PCL interpreter: a byte-at-a-time state machine (a chunk may end anywhere, inside a
// command or its data) over the state of a PCL 5 printer: the page format, the cursor in units
// of 1/7200 inch on the logical page, the fonts, underline, rectangles, the copies of each sheet.
// Sides go to a Canvas, and each copy that the printer makes of them.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "render/canvas.h"
#include "render/glyph_store.h"

class PclInterpreter {
 public:
  PclInterpreter(GlyphStore& store, Canvas& canvas);

  void feed(const unsigned char* data, std::size_t size);
  // The end of the job: a side in progress is printed.
  void finish();

  int sides() const { return sides_; }
  const std::vector<std::string>& notes() const { return notes_; }

 private:
  enum class Parse { Text, Escape, Lead, Group, Value, Data, Pjl, PjlLine };
  enum class DataUse { Skip, FontHeader, Character, Transparent };

  struct Selection {
    FontAttributes want;
    int byId = -1;  // the font asked for by ID, -1 when chosen by attributes
  };
  // What a code prints as in the font in use: glyph number (or -1) and advance in units.
  struct ActiveFont {
    std::int32_t glyph[256];
    std::int32_t advance[256];
    std::uint8_t printable[256];
    int fontId = -1;  // the soft font, -1 for the built-in stand-in
    int serial = -1;  // SoftFont::serial, or the built-in set's
    bool proportional = false;
    double height = 0;  // dots: the font's size
    int underlineDistance = 5, underlineHeight = 3;
    bool standIn = false;  // a font the job never downloaded
    bool notable = false;  // a stand-in the user is told about
  };

  // Parsing.
  void textByte(unsigned char c);
  void printableRun(const unsigned char* p, std::size_t n);
  void escapeByte(unsigned char c);
  void endParameter(unsigned char letter);
  void command(unsigned char lead, unsigned char group, unsigned char letter);
  void dataDone();

  // Printer actions.
  void reset();
  void twoCharacter(unsigned char c);
  void setPageFormat(int paperCode, int orientation);
  void homeCursor();
  void printCode(unsigned char code);
  void lineFeed();
  void carriageReturn();
  void moveTo(long long x, long long y);
  void fillRectangle(int kind);
  void fontHeader();
  void characterData();
  void fontControl(int op);
  void selectionChanged(bool secondary);
  void selectById(bool secondary, int id);
  void resolveFont();
  void side(int which);

  // Pages and text runs.
  bool ensurePage();
  void ejectPage(bool always);
  void endSheet();
  void flushRun();
  void closeUnderline();
  int dotX(long long units) const;
  int dotY(long long units) const;

  GlyphStore& store_;
  Canvas& canvas_;

  // Parser state; the value field of a parameter as read so far.
  Parse parse_ = Parse::Text;
  unsigned char lead_ = 0, group_ = 0;
  bool negative_ = false, relative_ = false, digits_ = false, fraction_ = false;
  bool reprocess_ = false;    // the byte that ended a command is text
  bool resumeValue_ = false;  // more parameters follow the data of this one
  double value_ = 0, scale_ = 1;
  long long dataLeft_ = 0;
  DataUse dataUse_ = DataUse::Skip;
  std::vector<std::uint8_t> data_;  // kept bytes of a descriptor or character, capacity fixed
  bool hpgl_ = false;

  // Page format and cursor (units of 1/7200 inch; y from the top of the logical page).
  int paper_ = 2, orientation_ = 0;
  PaperFrame frame_;
  int offsetX_ = 0;  // dots from the paper's left edge to the logical page
  int logicalWidth_ = 0;
  long long x_ = 0, y_ = 0;
  long long topMargin_ = 0, vmi_ = 0, hmi_ = 0;
  long long lastAdvance_ = 0;
  std::vector<std::pair<long long, long long>> cursorStack_;
  bool duplex_ = false;
  int copies_ = 1;      // of each sheet, as the job asked last
  int sheetSides_ = 0;  // sides of the sheet in progress that are done: a front waits for its back
  PaperFrame sheetFrame_;  // of the last side done

  // Rectangles, fonts and underline.
  long long rectWidth_ = 0, rectHeight_ = 0;
  int shade_ = 0;
  int downloadId_ = 0, charCode_ = 0;
  int lastDef_ = -1;
  Selection primary_, secondary_;
  bool useSecondary_ = false;
  bool fontDirty_ = true;
  ActiveFont active_;
  int underline_ = 0;  // 0 off, else the mode of &d#D
  bool underlineOpen_ = false;
  long long underlineStart_ = 0, underlineY_ = 0;

  // The side in progress and the run of glyphs not yet drawn.
  bool pageOpen_ = false;
  bool failed_ = false;
  int sides_ = 0;
  static constexpr int kRunGlyphs = 2048;
  cairo_glyph_t glyphs_[kRunGlyphs];
  int runCount_ = 0;
  RunFont runFont_;
  std::vector<std::string> notes_;
  bool standInNoted_ = false;
};
