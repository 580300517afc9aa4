// Unicode text inside the program. A line or a name decoded from UTF-8 is normalised to NFC
// (utf8proc), loses the characters that print nothing and take no room (platform/text_classes.h),
// and becomes code page 437 codes where the code page has the character: a code the printer would
// obey as a control as its glyph form, any other character the code page lacks as its character
// form (platform/text_file.h). Such text is the program's own form; it goes back to UTF-8 where
// the file system or a terminal reads it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The most characters normalised together: a starter and the marks that follow it.
inline constexpr int kNormaliseRun = 32;
// Room for the result of normaliseRun: NFC gives at most three characters for one.
inline constexpr int kNormalisedRoom = 3 * kNormaliseRun;

// NFC of the n (at most kNormaliseRun) characters at in, into out (kNormalisedRoom); the count.
// A run that cannot be normalised is copied as it stands.
int normaliseRun(const char32_t* in, int n, char32_t* out);

// The most bytes that putCharacter writes.
inline constexpr int kCharacterMaxBytes = 5;

// Writes the program's form of the character u at p and returns the end: its code page 437 code,
// the glyph form of a code that the printer would obey as a control, or its character form. A
// right arrow (code 26) after an escape byte is written in its glyph form, so that the two never
// read as the start of a character form.
char* putCharacter(char* p, char32_t u, bool afterEscape);

// The program's form of a text (a file name, a user or host name), decoded as UTF-8 when
// isUtf8Text says so, else its bytes as code page 437 codes. A line feed becomes '?', so that a
// name always stays on its line.
std::string toInternal(std::string_view text);

// The UTF-8 form of text in the program's form: every code as its code page 437 character (codes
// below 32 as their symbols, so that a terminal never obeys them; a glyph form as its symbol), a
// character form as its character.
void appendUtf8Text(std::string& out, std::string_view text);

// Text in the program's form for a screen of code page 437 cells: every character form is '?'.
std::string cp437Cells(std::string_view text);
