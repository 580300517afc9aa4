// Helpers shared by the front end's tests: a fresh front end with the delivered settings and
// its printer in memory, and readers of the screen.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "tests/test_support.h"
#include "ui/front_end.h"

struct TestFrontEnd {
  std::string printed;  // what reached the printer stream (outlives the run that writes it)
  std::array<char, kStoredBlockSize> block;
  std::unique_ptr<Run> job;       // the run the front end belongs to
  std::unique_ptr<FrontEnd> run;  // the front end

  TestFrontEnd();
  FrontEnd& operator*() { return *run; }
  FrontEnd* operator->() { return run.get(); }
  // Flushes the printer stream into `printed` and returns it.
  const std::string& bytes();
};

struct Screen;

// The help window of the topic is on the screen: every line of its text (markers taking no cell)
// in its row of the window.
bool helpShown(const Screen& screen, int topic);

// Cells of a screen row as UTF-8 text with trailing blanks removed.
std::string trimmedRow(const Screen& screen, int row, int from = 0, int to = 80);

// Some row of the screen holds the text (UTF-8, line-drawing characters as their Unicode forms).
bool screenShows(const Screen& screen, const std::string& text);
