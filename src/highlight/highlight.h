// Syntax highlighting of source listings: the one door of the highlighting subsystem. Plain C++,
// so that the core can hold and call a highlighter without any of the library behind it. Text
// arrives one line at a time as UTF-16 units; a style comes back for every unit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// How a character prints: keywords, control flow and types bold, comments oblique.
enum class TextStyle : std::uint8_t { Regular = 0, Bold = 1, Oblique = 2 };

// A tokeniser that keeps each file's state from one line to the next. Files are kept per
// include depth (0 the file the user named, 1-9 the files that .IN opens), so that an including
// file goes on in the state it had when its include ends.
class Highlighter {
 public:
  virtual ~Highlighter() = default;

  // Makes the library ready (it is loaded on first use). False, with the reason for the user in
  // *why, when it cannot be had; then nothing else may be called.
  virtual bool ready(std::string* why) = 0;

  // A language of this name exists (the library's names, in any case: "C", "c++", "Python").
  virtual bool hasLanguage(std::string_view name) = 0;

  // A file begins at `depth`, in the named language or, when language is empty, the one its
  // name shows. False when no language is known for it: its lines are then left regular. The
  // files at lower depths keep their state.
  virtual bool beginFile(int depth, std::string_view fileName, std::string_view language) = 0;

  // Styles one line of the file at `depth`, without its line end: styles[i] for text[i]. With
  // goesOn the line continues in the next call (a piece of a line too long for one read), so
  // the state within the line carries on.
  virtual void styleLine(int depth, std::u16string_view text, bool goesOn, TextStyle* styles) = 0;
};

// The library's highlighter, for programs linked with tilo_highlight.
std::unique_ptr<Highlighter> makeSyntaxHighlighter();

// A highlighter that loads the module `modulePath` (tilo_highlight built as a shared module,
// behind the door of platform/module_door.h) when it is first made ready, so that a run which
// does not highlight never loads the library and what it needs. A failure of the module while
// it styles is thrown as a std::runtime_error with its reason.
std::unique_ptr<Highlighter> loadSyntaxHighlighter(const std::string& modulePath);
