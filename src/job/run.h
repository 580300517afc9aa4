// The run: one object that lives for the whole print job and holds every shared record of the
// job. It is handed by reference to everything that needs it; tests build a fresh one per case.
// It holds no screen: what a person watching should see goes to its view (base/job_view.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/job_view.h"
#include "base/settings.h"
#include "base/termination.h"
#include "job/input_files.h"
#include "job/printer_device.h"
#include "layout/box_sequence.h"
#include "layout/geometry.h"
#include "layout/headers.h"
#include "layout/page.h"
#include "pcl/user_font.h"
#include "platform/clock.h"
#include "textflow/line_builder.h"
#include "textflow/line_numbers.h"
#include "textflow/line_output.h"
#include "textflow/reader.h"
#include "textflow/source_styles.h"

struct Run {
  Run();

  Settings settings;
  char* block;           // the settings block in memory (the program's own unless a test says)
  char version[4] = {};  // "3.3", from the block

  TextMetrics metrics;
  BodyFont bodyFont;
  BoxLayout box;
  Sequencing seq;
  HeaderState headers;
  PrinterStreams streams;
  InputFiles files;
  ReaderState reader;
  OutputLine line;
  LineOutput output;
  LineNumbers numbering;
  SourceStyles styles;  // highlighted source text, when the command line asks for it

  Clock clock;

  JobView quiet;  // the view until a front end or a test sets another: it shows nothing
  JobView* view;  // never null

  // The shortcuts that take common text in bigger steps. They print what the general rules
  // print; off, every line takes the general rules, so that tests can compare the two.
  bool fastPaths = true;
};

// The shortcuts copy text without the styles of its characters: with styles on they step aside.
inline bool shortcutsApply(const Run& run) {
  return run.fastPaths && !run.styles.tracking;
}

// A run on the heap (it holds the fixed buffers of every file it may read).
std::unique_ptr<Run> makeRun();

// The run's pieces that page layout works on.
PageContext pageOf(Run& run);

// The input line's next character: taking it moves past it, one step of the printing animation.
inline char takeInput(Run& run) {
  run.view->tick(16);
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
