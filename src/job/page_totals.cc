// The pass that counts pages before the job prints. It shares nothing with the printing run but
// what it copies, so nothing it does shows or reaches the printer.
#include "job/page_totals.h"

#include <cstring>

#include "base/termination.h"
#include "job/file_pass.h"
#include "job/printer_device.h"
#include "job/run.h"
#include "pcl/builtin_font.h"

std::unique_ptr<Run> makeCountingRun(const Run& run) {
  std::unique_ptr<Run> pass = makeRun();
  pass->block = run.block;
  pass->settings = run.settings;
  std::memcpy(pass->version, run.version, sizeof pass->version);
  pass->files.fileSpecList = run.files.fileSpecList;
  pass->clock = run.clock;
  pass->headers.owner = run.headers.owner;
  pass->reader.regularFilesOnly = true;
  pass->streams.discardAll = true;
  return pass;
}

void countPages(Run& run, Run& p) {
  PageTotals& totals = run.headers.totals;
  totals = PageTotals{};
  bool whole = true;
  try {
    if (!userFontInUse(p.settings)) resetBuiltinMetrics(p.metrics, p.settings);
    prepareHeaders(p.headers, p.settings.headerLines, p.clock.now());
    openPrinter(p, p.files);
    // The printer's own output file is skipped as the printing run skips it.
    p.streams.identified = run.streams.identified;
    p.streams.device = run.streams.device;
    p.streams.inode = run.streams.inode;
    whole = passFiles(p, &totals);
  } catch (const Termination&) {
    whole = false;
  }
  if (whole) totals.sheets = p.seq.firstBoxPending ? 0 : p.seq.sideNumber;
}
