// A one-line text field with insert and overwrite modes and horizontal scrolling, and the dialog
// that asks for a file name with it. Positions are screen cells; texts are bytes as the file
// system takes them (UTF-8 for typed characters beyond ASCII), each character one cell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct FrontEnd;

// The kinds of the Part, and the device of the printer (a name of any form the program takes).
enum class FileNameKind { ProgramFile = 1, PrintFiles = 2, UserFont = 3, Device = 4 };

// The size of a text that may grow without a limit.
inline constexpr std::size_t kUnlimitedText = SIZE_MAX;

// The field every file-name dialog uses.
inline constexpr int kFileNameColumn = 5;
inline constexpr int kFileNameRow = 23;
inline constexpr int kFileNameWidth = 69;

// Edits text in place in the field of width cells at column x of row y. size is the capacity
// in bytes, a terminator included: a change that would make the text longer than size - 1 bytes
// is refused, and a text that arrives longer is kept whole. Returns the key that ended the edit:
// 13 (Enter), 27 (Esc) or the scan code of Up, Down or F3. The text is kept whatever the key.
int editLine(FrontEnd& run, std::string& text, std::size_t size, int x, int y, int width);
// The same on a NUL-terminated buffer of size bytes.
int editLine(FrontEnd& run, char* text, std::size_t size, int x, int y, int width);

// Explains what to type for the kind and edits the name in the file-name field; returns the key
// that ended the edit. The string form has no capacity limit.
int fileNameDialog(FrontEnd& run, std::string& text, FileNameKind kind);
int fileNameDialog(FrontEnd& run, char* text, std::size_t size, FileNameKind kind);
