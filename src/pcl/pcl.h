// The printer command catalogue: every PCL command the program sends, as one table of forms,
// and the operations that send them. Positions and sizes are dots of 1/300 inch; x counts from
// 50 dots right of the left paper edge, y down from the top edge of the sheet.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "base/settings.h"
#include "platform/out_stream.h"

enum class Pcl {
  Reset,
  DuplexLongEdge,
  DuplexShortEdge,
  Orientation,
  PaperExecutive,
  PaperLetter,
  PaperLegal,
  PaperA4,
  TopMarginZero,
  TextLength,
  PerforationSkipOff,
  FormFeed,
  MoveCursor,
  PrintAt,
  SolidRectangle,
  ShadeRectangle,
  TransparentEscape,
  TransparentGlyph,
  UnderlineOn,
  UnderlineOff,
  FontId,
  BuiltinDescriptor,
  CharacterCode,
  CharacterData,
  MakeBuiltinPermanent,
  MakeUserPermanent,
  SelectById,
  SelectBuiltin,
  SelectHeader,
  SelectResident,
  Copies,
  FrontSide,
  BackSide,
};

struct PclCommand {
  Pcl id;
  const char* form;  // bytes as sent; %d a decimal integer, %s a text inserted unchanged
  const char* purpose;
};

extern const PclCommand pclCatalogue[];
extern const int pclCatalogueSize;

// An argument of a command form: a number for %d, a text for %s.
struct PclArg {
  PclArg(int n) : number(n) {}
  PclArg(std::string_view t) : text(t), isText(true) {}
  PclArg(const char* t) : text(t), isText(true) {}
  PclArg(const std::string& t) : text(t), isText(true) {}
  int number = 0;
  std::string_view text;
  bool isText = false;
};

const char* pclForm(Pcl id);
// The bytes of a command with its arguments filled in.
std::string pclCommand(Pcl id, std::initializer_list<PclArg> args = {});
void sendPcl(OutStream& stream, Pcl id, std::initializer_list<PclArg> args = {});

// Bytes of a command made from one or two numbers, kept with the values they were made from.
struct KeptForm {
  long a = 0, b = 0;
  int length = 0;  // 0: none yet
  char bytes[64];
};

// Every text line of a box starts at the same x, and so does its grey bar, whose size changes
// only with the box or the line spacing: those bytes are formatted once.
struct LineForms {
  KeptForm textX;    // Esc*p<x>x
  KeptForm barX;     // Esc*p<x>x
  KeptForm barSize;  // Y Esc*c<w>a<h>B Esc*c5g2P
};

// The operations the rest of the program names.
void printAt(OutStream& stream, int x, int y, std::string_view text);
void moveCursor(OutStream& stream, int x, int y);
// printAt for a text known to hold no line feed.
void printPlainAt(OutStream& stream, int x, int y, std::string_view text);
// The same bytes, for the lines of a box.
void printPlainAt(OutStream& stream, LineForms& forms, int x, int y, std::string_view text);

// The pieces of one justified line, each printPlainAt at its own x on the line's baseline; y
// is formatted once. A piece is a word or two, so it is copied without a call.
class LinePieces {
 public:
  LinePieces(OutStream& stream, int y) : stream_(stream), y_(y) {
    char* end = formatInt(yForm_, y);
    *end++ = 'Y';
    yLength_ = static_cast<int>(end - yForm_);
  }
  void print(int x, std::string_view text) {
    const std::size_t n = text.size();
    if (n > 64) {
      printPlainAt(stream_, x, y_, text);
      return;
    }
    char* p = stream_.reserve(128);
    std::memcpy(p, "\x1b*p", 3);
    p = formatInt(p + 3, x);
    *p++ = 'x';
    std::memcpy(p, yForm_, sizeof yForm_);  // a whole copy: the room after it is scratch
    p += yLength_;
    copyShort(p, text.data(), n);
    stream_.commit(p + n);
  }

 private:
  // n bytes, at most 64, in overlapping copies of fixed sizes.
  static void copyShort(char* to, const char* from, std::size_t n) {
    if (n >= 16) {
      for (std::size_t i = 0; i + 16 < n; i += 16) std::memcpy(to + i, from + i, 16);
      std::memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 8) {
      std::memcpy(to, from, 8);
      std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
      std::memcpy(to, from, 4);
      std::memcpy(to + n - 4, from + n - 4, 4);
    } else {
      for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
    }
  }
  OutStream& stream_;
  int y_;
  int yLength_;
  char yForm_[32];  // <y>Y
};
void solidRectangle(OutStream& stream, int width, int height);
// The four rules of a box, when the settings ask for grid lines.
void drawBoxOutline(OutStream& stream, const Settings& settings, int x, int y, int width,
                    int height, int thickness);
void shadeRectangle(OutStream& stream, int x, int y, int width, int height);
void shadeRectangle(OutStream& stream, LineForms& forms, int x, int y, int width, int height);
void selectBuiltinFont(OutStream& stream, int spacing);
void selectHeaderFont(OutStream& stream, int orientation);
void sendOrientation(OutStream& stream, int orientation);
void sendJobSetup(OutStream& stream, Sides sides, int paperSize);
void sendReset(OutStream& stream);
void sendFormFeed(OutStream& stream);

// 0 portrait (paper sizes 1-4), 1 landscape (5-8).
int orientationOf(int paperSize);

// The bytes that travel inside a line of text.
inline constexpr std::string_view kTransparentEscape = "\x1b&p1X\x1b";
inline constexpr std::string_view kTransparentGlyph = "\x1b&p1X";  // then the one byte

// Appends a code page 437 text as bytes that print its glyphs: a code the printer would obey as
// a control goes as transparent data.
void appendPrintable(std::string& out, std::string_view text);
// The same for a text in the program's form (platform/unicode_text.h): a symbol's glyph form as
// transparent data, a character form kept as it is, for the page fonts to print.
void appendPrintableText(std::string& out, std::string_view text);
inline constexpr std::string_view kUnderlineOnInLine = " \x1b\x1b&d0D";
inline constexpr std::string_view kUnderlineOffInLine = "\x1b\x1b&d@";
