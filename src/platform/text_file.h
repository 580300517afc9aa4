// An input text file read the DOS way: carriage returns are dropped, a Ctrl-Z byte ends the
// file, and a line that is UTF-8 becomes code page 437 codes; any other line keeps its bytes.
// A file in a character set named for it is converted to UTF-8 as it is read, so that those rules
// apply to its characters. Reads go through fixed buffers.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/text_encoding.h"
#include "platform/unicode_text.h"

// A decoded symbol whose code the printer would obey as a control (see isPrinterControl) travels
// in the text as three bytes: escape, carriage return, code + 64. The carriage returns of a file
// never reach the text, so this form cannot be mistaken for a file's own bytes, and a raw
// control byte keeps its meaning. The escape in front sends the form down the paths that escapes
// already take, so plain text pays nothing for it.
inline constexpr int kGlyphFormSize = 3;
inline bool isGlyphForm(const char* p) {
  return p[0] == '\x1b' && p[1] == '\r';
}
inline unsigned char glyphFormCode(const char* p) {
  return static_cast<unsigned char>(p[2] - 64);
}

// A decoded character that code page 437 lacks travels in the text as five bytes: escape, Ctrl-Z,
// then its code point in three pieces of 7 bits, first the highest, each with its high bit set
// (so no byte of the form is a NUL, a blank, a tab, a line feed, a formfeed or an escape). A
// Ctrl-Z ends a file, so a file's own bytes never hold this form either.
inline constexpr int kCharFormSize = 5;
inline bool isCharForm(const char* p) {
  return p[0] == '\x1b' && p[1] == '\x1a';
}
inline char32_t charFormCode(const char* p) {
  const auto b = [p](int i) {
    return static_cast<char32_t>(static_cast<unsigned char>(p[i]) & 0x7F);
  };
  return b(2) << 14 | b(3) << 7 | b(4);
}
inline char* putCharForm(char* p, char32_t u) {
  p[0] = '\x1b';
  p[1] = '\x1a';
  p[2] = static_cast<char>(0x80 | (u >> 14));
  p[3] = static_cast<char>(0x80 | ((u >> 7) & 0x7F));
  p[4] = static_cast<char>(0x80 | (u & 0x7F));
  return p + kCharFormSize;
}

// A path that names a regular file (after links): one that a job can read twice.
bool namesRegularFile(const std::string& path);

class TextFile {
 public:
  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile() { close(); }

  // The character set of the files opened from now on, by its name (textEncodingOf): "auto" or
  // none, each line is UTF-8 when it wholly is and code page 437 otherwise. With a name that
  // iconv does not know, opening fails with EINVAL.
  void setEncoding(std::string_view name);

  // Opens a regular file (or anything readable that is not a directory) for reading.
  bool open(const std::string& path);
  // Reads the process's standard input, from where it stands; closing leaves it open.
  bool openStandardInput();
  void close();
  bool isOpen() const { return fd_ >= 0; }
  dev_t device() const { return device_; }
  ino_t inode() const { return inode_; }
  long long size() const { return size_; }            // at the time it was opened
  long long bytesRead() const { return bytesRead_; }  // taken from the file so far
  std::time_t modified() const { return modified_; }

  // Copies characters up to and including the next line feed, but at most `limit` bytes of them
  // (at least kGlyphFormSize), into dest; when the limit is reached right before a line feed,
  // that line feed is taken too (dest needs limit + 1 bytes). Returns the count; 0 at the end of
  // the file or after a read error.
  std::size_t readPiece(char* dest, std::size_t limit);

  // The last piece ended for want of room, before its line feed: the rest of its line follows.
  bool lastPieceWasFull() const { return full_; }

  // Called before a read that would wait for input (a pipe or a terminal with nothing ready), so
  // that the screen can show what is done so far.
  void onWait(void (*hook)(void*), void* arg) {
    waitHook_ = hook;
    waitArg_ = arg;
  }

  // The last piece holds no byte below 32 except a final line feed.
  bool lastPieceWasPlain() const { return plain_ && !tabs_; }
  // The same, but for tabs, of which it holds at least one.
  bool lastPieceWasPlainWithTabs() const { return plain_ && tabs_; }
  // The last piece holds an escape: the file's own, or the one of a symbol's form.
  bool lastPieceHeldEscape() const { return escape_; }
  // The line of the last piece was read as UTF-8: its codes stand for the characters the file
  // holds, not for the file's bytes.
  bool lineWasDecoded() const { return lineDecoded_; }

  // A regular file opened by its path: it can be opened and read once more from its start. A
  // pipe, a terminal or a descriptor taken over (standard input) cannot.
  bool canBeReadAgain() const { return readAgain_; }

 private:
  bool openDescriptor(int fd);
  bool fill();           // keeps the unread bytes and reads more; false when none came
  bool fillConverted();  // fill() through the converter
  ssize_t readSome(unsigned char* to, std::size_t size);
  bool more();  // fill(), true only when bytes were added
  bool lineIsUtf8();
  // Writes the characters of the run waiting for its normalisation at dest + count; the new count.
  std::size_t flushRun(char* dest, std::size_t count);
  std::size_t putDecoded(char* dest, std::size_t count, char32_t u);

  enum class Encoding { Undecided, Utf8, Cp437 };

  int fd_ = -1;
  bool ended_ = false;  // end of file, read error or Ctrl-Z seen
  bool plain_ = false;
  bool escape_ = false;
  bool tabs_ = false;
  bool full_ = false;
  bool lineDecoded_ = false;
  Encoding encoding_ = Encoding::Undecided;  // of the line being read
  Encoding named_ = Encoding::Undecided;     // of every line, when the file's set is named
  std::string encodingName_;                 // as given to setEncoding
  bool converting_ = false;                  // the bytes go through converter_
  bool inputEnded_ = false;                  // converting: the file has no more bytes
  bool regular_ = true;                      // a regular file never makes a read wait
  bool readAgain_ = false;
  void (*waitHook_)(void*) = nullptr;
  void* waitArg_ = nullptr;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  long long size_ = 0;
  long long bytesRead_ = 0;
  std::time_t modified_ = 0;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  // A decoded line: the characters that wait to be normalised together (a starter and the marks
  // after it), and the last character written while it may still start such a run (its place in
  // the piece, -1 when it may not).
  char32_t run_[kNormaliseRun];
  int runLength_ = 0;
  long starterAt_ = -1;
  char32_t starter_ = 0;
  unsigned char buffer_[1 << 16];
  Utf8Converter converter_;
};
