// The run: one object that lives for the whole print job and holds every shared record. It is
// handed by reference to everything that needs it; tests build a fresh one per case.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "frame/input_files.h"
#include "frame/printer_device.h"
#include "frame/settings.h"
#include "frame/termination.h"
#include "layout/box_sequence.h"
#include "layout/geometry.h"
#include "layout/headers.h"
#include "layout/user_font.h"
#include "platform/clock.h"
#include "textflow/line_builder.h"
#include "textflow/line_output.h"
#include "textflow/reader.h"
#include "ui/banner.h"
#include "ui/main_menu.h"
#include "ui/text_page.h"

struct Run {
  Run();

  Settings settings;
  char* block;           // the settings block in memory (the program's own unless a test says)
  char version[4] = {};  // "3.3", from the block
  char currentArg[kCurrentArgSize] = " ";
  std::string terminationNote;  // a line under currentArg that says what to do, when there is one

  TextMetrics metrics;
  bool userFontLoaded = false;  // a font of a .DN or .FN command prints now
  BodyFont bodyFont;
  BoxLayout box;
  Sequencing seq;
  HeaderState headers;
  PrinterStreams streams;
  InputFiles files;
  ReaderState reader;
  OutputLine line;
  LineOutput output;

  Screen screen;
  Banner banner;
  MenuState menu;
  Clock clock;

  // Lines meant for standard output while the full screen is up; written at the end, in order.
  std::vector<std::string> deferredOutput;
  std::string programPath;   // the running executable, for saving the settings
  bool useTerminal = false;  // the run may take the terminal for its full screen
};

// A run on the heap (it holds the fixed buffers of every file it may read).
std::unique_ptr<Run> makeRun();

inline void twinkleTick(Run& run, int period) {
  if (run.banner.tickCounter < period) {
    ++run.banner.tickCounter;
    return;
  }
  twinkleAct(run);
}

// The animation steps of the printing loops: as twinkleTick, except that it does not act while
// many changes still wait to be shown. Printing passes characters far faster than the terminal
// shows changes, and the screen would show only the last of them anyway.
inline void printingTick(Run& run, int period) {
  if (run.banner.tickCounter < period) {
    ++run.banner.tickCounter;
    return;
  }
  if (run.screen.changes < 64) {
    twinkleAct(run);
  } else {
    run.banner.tickCounter = 0;
  }
}

// n printing steps at once, for a line of n characters printed in one piece; it acts at most once.
inline void printingTicks(Run& run, int period, int n) {
  int& counter = run.banner.tickCounter;
  counter += n;
  if (counter <= period) return;
  int left = counter % (period + 1);
  if (run.screen.changes < 64) twinkleAct(run);
  counter = left;
}

// The input line's next character: taking it moves past it, one step of the printing animation.
inline char takeInput(Run& run) {
  printingTick(run, 16);
  return run.reader.lineBuffer[run.reader.scanPos++];
}
inline char peekInput(const Run& run) {
  return run.reader.lineBuffer[run.reader.scanPos];
}

// The printer stream and the stream that receives page output now.
inline OutStream& outputStream(Run& run) {
  return *run.streams.output;
}
inline OutStream& printerStream(Run& run) {
  return run.streams.printer;
}
