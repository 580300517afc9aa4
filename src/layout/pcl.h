// The printer command catalogue: every PCL command the program sends, as one table of forms,
// and the operations that send them. Positions and sizes are dots of 1/300 inch; x counts from
// 50 dots right of the left paper edge, y down from the top edge of the sheet.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "frame/settings.h"

class OutStream;
struct Run;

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
// only with the box or the line spacing: those bytes are formatted once, and the pieces of a
// justified line share their y.
struct LineForms {
  KeptForm textX;    // Esc*p<x>x
  KeptForm pieceY;   // <y>Y
  KeptForm barX;     // Esc*p<x>x
  KeptForm barSize;  // Y Esc*c<w>a<h>B Esc*c5g2P
};

// The operations the rest of the program names.
void printAt(OutStream& stream, int x, int y, std::string_view text);
void moveCursor(OutStream& stream, int x, int y);
// printAt for a text known to hold no line feed.
void printPlainAt(OutStream& stream, int x, int y, std::string_view text);
// The same bytes, for the lines of a box and for the pieces of one line (y as the line's).
void printPlainAt(OutStream& stream, LineForms& forms, int x, int y, std::string_view text);
void printPieceAt(OutStream& stream, LineForms& forms, int x, int y, std::string_view text);
void solidRectangle(OutStream& stream, int width, int height);
void drawBoxOutline(Run& run, int x, int y, int width, int height, int thickness);
void shadeRectangle(Run& run, int x, int y, int width, int height);
void shadeRectangle(OutStream& stream, LineForms& forms, int x, int y, int width, int height);
void selectBuiltinFont(OutStream& stream, int spacing);
void selectHeaderFont(OutStream& stream, int orientation);
void selectFontById(OutStream& stream, int fontId);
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
inline constexpr std::string_view kUnderlineOnInLine = " \x1b\x1b&d0D";
inline constexpr std::string_view kUnderlineOffInLine = "\x1b\x1b&d@";
