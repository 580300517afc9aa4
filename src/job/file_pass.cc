// The file loop: the search gives each file in turn, its headers and styles begin, the reader
// flows it, and the next one starts on a new box.
#include "job/file_pass.h"

#include "job/input_files.h"
#include "job/printer_device.h"
#include "job/run.h"

namespace {

// The first box of the job is pending, the file search starts from the first specification.
void beginFileLoop(Run& run) {
  run.box.boxRow = 0;
  run.box.boxColumn = 0;
  computeBoxGeometry(run.box, run.settings, run.metrics, run.bodyFont, run.headers);
  run.seq.newBoxPending = true;
  run.seq.newSheetPending = false;
  run.seq.firstBoxPending = true;
  run.reader.includeDepth = 0;
  run.files.specCursor = 0;
  // The files and those they include are read in the character set named for the job.
  for (TextFile& file : run.reader.files) file.setEncoding(run.settings.encoding);
}

}  // namespace

bool passFiles(Run& run, PageTotals* totals) {
  beginFileLoop(run);
  bool whole = true;
  for (;;) {
    if (!run.files.firstFile && run.settings.breakOnNewFile) run.seq.newSheetPending = true;
    run.files.firstFile = false;
    run.seq.boxNumber = 0;
    TextFile* file = nextInputFile(run.files, run.reader, run.streams, *run.view);
    if (!file) break;
    if (totals) totals->files.push_back({run.files.inputPath, -1});
    if (totals && !file->canBeReadAgain()) {
      file->close();
      whole = false;
      // Unread dot commands may change the layout of all that follows.
      if (run.settings.dotCommands) break;
    } else {
      startFileHeaders(run.headers, fileStamp(run.files), run.files.inputPath,
                       run.files.standardInput ? &run.reader.files[0] : nullptr);
      // A spooled document's language shows in its own name, not in that of the spooler's copy.
      startFileStyles(run, run.files.shownName.empty() ? run.files.inputPath : run.files.shownName);
      flowInputFile(run);
      file->close();
      if (totals) totals->files.back().boxes = run.seq.boxNumber;
    }
    run.seq.newBoxPending = true;
  }
  endJob(run);
  return whole;
}
