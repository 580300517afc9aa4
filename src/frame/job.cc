// The job driver: the settings of a run, then job preparation, the file loop and the job end,
// in this order. Every run ends through terminate.
#include "frame/job.h"

#include <cstring>

#include "frame/command_line.h"
#include "frame/page_totals.h"
#include "frame/run.h"
#include "frame/settings_block.h"
#include "textflow/source_styles.h"

void resetBuiltinMetrics(Run& run) {
  run.metrics.charWidth = landscapePaper(run.settings) ? 13 : 14;
  run.metrics.lineHeight = 16;
  setAllWidths(run.metrics, run.metrics.charWidth);
}

void loadSettings(Run& run, int argc, const char* const* argv) {
  clearCurrentArg(run);
  run.metrics.charWidth = 14;
  run.metrics.lineHeight = 16;
  setAllWidths(run.metrics, 14);
  run.seq.sideNumber = 1;
  run.files.searchDone = true;
  run.files.started = run.clock.now();
  decodeSettings(run.block, run.settings);
  parseCommandLine(run, argc, argv);
  std::memcpy(run.version, run.block + blockField(BlockFieldId::Version).offset, 3);
  run.version[3] = '\0';
}

void beginFileLoop(Run& run) {
  run.box.boxRow = 0;
  run.box.boxColumn = 0;
  computeBoxGeometry(run);
  run.seq.newBoxPending = true;
  run.seq.newSheetPending = false;
  run.seq.firstBoxPending = true;
  run.reader.includeDepth = 0;
  run.files.specCursor = 0;
}

void printFiles(Run& run) {
  const PrinterJobGuard unfinished(run);  // a run that ends before endJob abandons the job
  if (!userFontInUse(run.settings)) resetBuiltinMetrics(run);
  prepareHeaders(run);
  std::unique_ptr<Run> pass = headersShow(run, "%pt") ? makeCountingRun(run) : nullptr;
  openPrinter(run);
  if (pass) {
    countPages(run, *pass);
    pass.reset();
  }

  beginFileLoop(run);
  while (TextFile* file = nextInputFile(run)) {
    takeFileStamp(run);
    startFileStyles(run);
    flowInputFile(run);
    file->close();
    run.seq.newBoxPending = true;
  }
  endJob(run);
  terminate(run, 0);
}
