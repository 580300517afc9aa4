// Code page 437, the character set of the print font and of the screen: every character inside
// the program is one code 0-255. Text from Linux arrives as UTF-8 and is mapped here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The Unicode character shown for each code (codes 1-31 and 127 as their PC symbols).
extern const char32_t (&cp437ToUnicode)[256];

// The code page 437 code of a Unicode character, or -1 when the code page has none.
int unicodeToCp437(char32_t u);

// Decodes one UTF-8 sequence at the start of [p, p + n). Returns its length (2-4) and stores the
// character, or returns 0 when the bytes there are not a valid multi-byte sequence (a single
// byte below 128 also gives 0: it stands for itself).
int decodeUtf8(const unsigned char* p, std::size_t n, char32_t* out);

// Needs more bytes than [p, p + n) to decide whether a valid sequence starts at p.
bool utf8Incomplete(const unsigned char* p, std::size_t n);

// The code a decoded character becomes in the program: its code page 437 code, or '?'. The
// symbols of codes 9, 10 and 12 also become '?', since those codes are the tab, the line end and
// the formfeed of the text.
unsigned char cp437FromUnicode(char32_t u);

// Maps a whole text (a file name to show or print) from UTF-8 to code page 437.
std::string toCp437(std::string_view text);

// Appends the UTF-8 form of a code page 437 code.
void appendUtf8(std::string& out, unsigned char code);
