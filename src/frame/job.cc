// The job driver.
#include "frame/job.h"

#include <cstring>

#include "frame/command_line.h"
#include "frame/run.h"
#include "frame/settings_block.h"

void resetBuiltinMetrics(Run& run) {
  run.metrics.charWidth = landscapePaper(run.settings) ? 13 : 14;
  run.metrics.lineHeight = 16;
  setAllWidths(run.metrics, run.metrics.charWidth);
}

void runJob(Run& run, int argc, const char* const* argv) {
  clearCurrentArg(run);
  run.metrics.charWidth = 14;
  run.metrics.lineHeight = 16;
  setAllWidths(run.metrics, 14);
  run.seq.sideNumber = 1;
  run.files.searchDone = true;
  decodeSettings(run.block, run.settings);
  parseCommandLine(run, argc, argv);
  std::memcpy(run.version, run.block + block_offset::kVersion, 3);
  run.version[3] = '\0';
  if (!userFontInUse(run.settings)) resetBuiltinMetrics(run);
  openPrinter(run);
  endJob(run);
  terminate(run, 0);
}
