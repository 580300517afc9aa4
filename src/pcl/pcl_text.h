// Printer commands inside a line of text. A doubled escape in the input sends one real escape,
// and the PCL command that follows it travels in the line without width.
#pragma once

#include "platform/text_file.h"

// The length of the PCL command whose escape byte is at p (the escape included): 2 for a
// two-character command, more for a parameterized one (a text of lower-case letters after
// "Esc(s" reads as one long command; the line builder leaves out whole a command longer than an
// output line holds); 1 when no valid command follows the escape. Never reads past a NUL.
int pclCommandLength(const char* p);

// The number of bytes of a doubled escape and the command after it that start at p in the
// input form of a line (two escapes then the command), or 0 when p holds no doubled escape. An
// escape before a decoded symbol's form is a single escape: the form's escape is not the file's.
inline int inlineCommandLength(const char* p) {
  if (p[0] != 27 || p[1] != 27 || isGlyphForm(p + 1) || isCharForm(p + 1)) return 0;
  return 1 + pclCommandLength(p + 1);
}
