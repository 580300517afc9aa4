// The job driver: start-up, the optional menu, job preparation, the file loop and the job end,
// in this order. Every run ends through terminate.
#include "frame/job.h"

#include <cstring>
#include <string>

#include "frame/command_line.h"
#include "frame/run.h"
#include "frame/settings_block.h"
#include "ui/banner.h"
#include "ui/main_menu.h"
#include "ui/screen.h"
#include "ui/terminal.h"

void resetBuiltinMetrics(Run& run) {
  run.metrics.charWidth = landscapePaper(run.settings) ? 13 : 14;
  run.metrics.lineHeight = 16;
  setAllWidths(run.metrics, run.metrics.charWidth);
}

namespace {

// The full screen, when standard input and output are a terminal that can show it. A run that
// needs the menu cannot go on without one.
void startScreen(Run& run) {
  TerminalStatus status =
      run.useTerminal ? terminalStart(run.screen) : TerminalStatus::NotATerminal;
  detectDisplay(run.screen);
  clearScreen(run.screen);
  if (run.settings.showMenu && status != TerminalStatus::Started) {
    throw Termination{1, std::string(terminalProblem(status)) +
                             ".\nTo print without the menu, name the files and add -NoM.\n"};
  }
}

}  // namespace

void runJob(Run& run, int argc, const char* const* argv) {
  clearCurrentArg(run);
  run.metrics.charWidth = 14;
  run.metrics.lineHeight = 16;
  setAllWidths(run.metrics, 14);
  run.seq.sideNumber = 1;
  run.files.searchDone = true;
  decodeSettings(run.block, run.settings);
  parseCommandLine(run, argc, argv);
  std::memcpy(run.version, run.block + blockField(BlockFieldId::Version).offset, 3);
  run.version[3] = '\0';
  startScreen(run);
  if (run.settings.showMenu) runMainMenu(run);

  clearScreen(run.screen);
  buildBanner(run, (std::string("TILO ") + run.version).substr(0, 8).c_str());
  writeRow(run.screen, run.screen.normalAttr, 8, run.settings.title);
  if (!userFontInUse(run.settings)) resetBuiltinMetrics(run);
  prepareHeaders(run);
  openPrinter(run);

  run.box.boxRow = 0;
  run.box.boxColumn = 0;
  computeBoxGeometry(run);
  run.seq.newBoxPending = true;
  run.seq.newSheetPending = false;
  run.seq.firstBoxPending = true;
  run.reader.includeDepth = 0;
  run.files.specCursor = 0;
  while (TextFile* file = nextInputFile(run)) {
    takeFileStamp(run);
    flowInputFile(run);
    file->close();
    run.seq.newBoxPending = true;
  }
  endJob(run);
  terminate(run, 0);
}
