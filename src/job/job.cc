// The job driver: the settings of a run, then job preparation, the file loop and the job end,
// in this order. Every run ends through terminate.
#include "job/job.h"

#include <cstring>

#include "base/settings_block.h"
#include "base/termination.h"
#include "job/command_line.h"
#include "job/file_pass.h"
#include "job/page_totals.h"
#include "job/printer_device.h"
#include "job/run.h"
#include "pcl/builtin_font.h"
#include "textflow/source_styles.h"

namespace {

// --save: the settings of this run become the user's, and nothing prints.
[[noreturn]] void saveAndEnd(Run& run) {
  if (!run.files.fileSpecList.empty()) {
    terminate(4, kSaveOption.data(),
              "--save stores the settings and prints nothing: name no files with it");
  }
  std::string report;
  const bool saved = saveUserSettings(run.settings, run.styles, run.layers, &report);
  finishWithText(report + "\n", saved ? 0 : kSettingsNotSaved);
}

}  // namespace

void loadSettings(Run& run, int argc, const char* const* argv, SettingsFiles files) {
  run.metrics.charWidth = 14;
  run.metrics.lineHeight = 16;
  setAllWidths(run.metrics, 14);
  run.seq.sideNumber = 1;
  run.files.searchDone = true;
  run.files.started = run.clock.now();
  decodeSettings(run.block, run.settings);
  try {
    applySettingsFiles(run.settings, run.styles, files, run.layers);
  } catch (Termination&) {
    takeCommandLineDevice(run.settings, argc, argv);  // the message goes where that device says
    throw;
  }
  bool save = false;
  parseCommandLine(run.settings, run.files, run.styles, run.progress(), storedVersion(run.block),
                   argc, argv, files == SettingsFiles::SystemAndUser ? &save : nullptr);
  std::memcpy(run.version, run.block + blockField(BlockFieldId::Version).offset, 3);
  run.version[3] = '\0';
  if (save) saveAndEnd(run);
}

void printFiles(Run& run) {
  const PrinterJobGuard unfinished(run.streams);  // a run that ends before endJob abandons the job
  try {
    if (!userFontInUse(run.settings)) resetBuiltinMetrics(run.metrics, run.settings);
    prepareHeaders(run.headers, run.settings.headerLines, run.clock.now());
    std::unique_ptr<Run> pass =
        headersShow(run.headers, run.settings.headerLines, "%pt") ? makeCountingRun(run) : nullptr;
    openPrinter(run, run.files);
    if (pass) {
      countPages(run, *pass);
      pass.reset();
    }
    passFiles(run, nullptr);
    terminate(0);
  } catch (Termination& end) {
    // The screen's end comes before the job is abandoned on the printer.
    tellView(*run.view, end);
    throw;
  }
}
