// Highlighted source listings in the text flow: the style of every character travels from the
// highlighter, beside the reader's line and the output line, to line output, which switches
// between the regular, bold and oblique forms of the built-in font by runs. The styled forms
// advance as the regular one does, so a styled line is laid out exactly as the plain one.
#pragma once

#include <string>

#include "highlight/highlight.h"
#include "textflow/line_builder.h"
#include "textflow/reader.h"

struct TextFlow;
struct PageRun;
struct Settings;

inline constexpr int kMaxStyleSelection = 32;  // the longest font selection of a style switch
// Room for the printable form of a full output line whose every character switches style and
// prints as a six-byte escape glyph.
// A character form (five bytes) takes at most a style switch, its page font's bytes and the
// selection of the style's font again.
inline constexpr int kStyledPrintSize = (kOutLineSize - 1) * (6 + kMaxStyleSelection) +
                                        kMaxStyleSelection + 1 + (kOutLineSize / 5 + 1) * (96 + 60);

struct SourceStyles {
  // Asked for on the command line; never stored with the settings.
  bool requested = false;
  std::string language;                // named with --highlight=LANG; empty: from each file name
  Highlighter* highlighter = nullptr;  // what the program offers; null in a build without one

  bool started = false;   // the job's first file has decided whether styles are tracked
  bool tracking = false;  // characters carry styles from the reader to the printed line
  bool formsSent = false;
  bool noteGiven = false;
  bool known[kIncludeLimit] = {};  // the file at each include depth has a known language
  std::string select[3];           // the font selection of each style, by TextStyle

  TextStyle input[kLineBufferSize + 1 + 16];  // per byte of the reader's line buffer
  TextStyle output[kOutLineSize + 16];        // per byte of the output line
  char16_t text[kLineBufferSize];             // the reader's line as the highlighter reads it
  TextStyle textStyles[kLineBufferSize];
  char printable[kStyledPrintSize];
};

// --highlight and --highlight=LANG, which ask the styles for the run; false for any other
// argument. Ends the run with code 4 (the argument as its context) when highlighting cannot be
// had or no language has that name.
bool highlightOption(SourceStyles& styles, const char* arg);

// The font IDs of the bold and oblique forms: the two after the IDs the job's regular fonts use
// (one of them, or two when they are permanent or resident from a permanent job).
int boldFontId(const Settings& settings);
int obliqueFontId(const Settings& settings);

// A file that the user named begins; an .IN file was opened (name as the command gave it).
void startFileStyles(TextFlow& flow, const std::string& path);
void includeStyles(TextFlow& flow, const std::string& name);

// Styles the reader's line of `length` bytes. True when any character of it is not regular.
bool styleInputLine(TextFlow& flow, int length);

// Prints the output line `text` by its styles when some character of it is styled; false, with
// nothing done, when none is.
bool emitStyledLine(TextFlow& flow, const char* text);

// The printable form of an output line with its styles (as makePrintable makes it, with the
// font selections where the style changes and the regular one after a styled last character).
// Returns its length, or -1 when no character is styled.
int makeStyledPrintable(const SourceStyles& styles, const char* text, const TextStyle* style,
                        char* target, PageRun* run = nullptr);
