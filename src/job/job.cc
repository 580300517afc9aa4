// The job driver: the settings of a run, then job preparation, the file loop and the job end,
// in this order. Every run ends through terminate.
#include "job/job.h"

#include <cstring>

#include "base/settings_block.h"
#include "base/termination.h"
#include "job/command_line.h"
#include "job/page_totals.h"
#include "job/printer_device.h"
#include "job/run.h"
#include "pcl/builtin_font.h"
#include "textflow/source_styles.h"

void loadSettings(Run& run, int argc, const char* const* argv) {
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
  computeBoxGeometry(run.box, run.settings, run.metrics, run.bodyFont, run.headers);
  run.seq.newBoxPending = true;
  run.seq.newSheetPending = false;
  run.seq.firstBoxPending = true;
  run.reader.includeDepth = 0;
  run.files.specCursor = 0;
}

void printFiles(Run& run) {
  const PrinterJobGuard unfinished(run.streams);  // a run that ends before endJob abandons the job
  if (!userFontInUse(run.settings)) resetBuiltinMetrics(run.metrics, run.settings);
  prepareHeaders(run.headers, run.settings.headerLines, run.clock.now());
  std::unique_ptr<Run> pass =
      headersShow(run.headers, run.settings.headerLines, "%pt") ? makeCountingRun(run) : nullptr;
  openPrinter(run);
  if (pass) {
    countPages(run, *pass);
    pass.reset();
  }

  beginFileLoop(run);
  while (TextFile* file = nextInputFile(run)) {
    startFileHeaders(run.headers, fileStamp(run.files), run.files.inputPath,
                     run.files.standardInput ? &run.reader.files[0] : nullptr);
    startFileStyles(run, run.files.inputPath);
    flowInputFile(run);
    file->close();
    run.seq.newBoxPending = true;
  }
  endJob(run);
  terminate(0);
}
