// Opening the printer, the job set-up, the choice of stream per sheet, and the job end.
#include "frame/printer_device.h"

#include <sys/stat.h>

#include "frame/run.h"
#include "layout/builtin_font.h"
#include "layout/pcl.h"
#include "layout/user_font.h"
#include "platform/devices.h"

namespace {

[[noreturn]] void printerFailed(Run& run) {
  setCurrentArg(run, run.settings.deviceName.c_str());
  terminate(run, 5);
}

}  // namespace

void openPrinter(Run& run) {
  PrinterStreams& streams = run.streams;
  streams.discard.attachDiscard();
  int fd = openDevice(devicePath(run.settings.deviceName));
  if (fd < 0) printerFailed(run);
  streams.printer.attachFd(fd, run.settings.deviceName);
  streams.output = &streams.printer;
  struct stat st;
  streams.identified = fstat(fd, &st) == 0;
  streams.device = st.st_dev;
  streams.inode = st.st_ino;
  setRawMode(fd);
  sendJobSetup(streams.printer, run.settings.sides, run.settings.paperSize);
  loadSoftFont(run);
  streams.printer.setTextMode(true);
  if (!userFontInUse(run.settings)) {
    selectBuiltinFont(streams.printer, run.settings.proportional ? 1 : 0);
  }
  selectOutputStream(run);
}

void loadSoftFont(Run& run) {
  const Settings& s = run.settings;
  if (userFontInUse(s)) {
    loadUserFont(run, s.fontId, s.userFontFile, s.permanentFont || !s.residentFont);
    return;
  }
  if (s.permanentFont) {
    loadBuiltinFont(run, 0, s.fontId, true);
    loadBuiltinFont(run, 1, (s.fontId + 1) % 32768, true);
  } else if (s.residentFont) {
    if (s.proportional) loadBuiltinFont(run, 1, s.fontId, false);
  } else {
    loadBuiltinFont(run, s.proportional ? 1 : 0, s.fontId, true);
  }
  // The widths always describe the font that prints; the fixed-space one advances 14 dots.
  if (!s.proportional) setAllWidths(run.metrics, 14);
}

void selectOutputStream(Run& run) {
  Sides sides = run.settings.sides;
  bool even = run.seq.sideNumber % 2 == 0;
  bool skip = (sides == Sides::OddOnly && even) || (sides == Sides::EvenOnly && !even);
  run.streams.output = skip ? &run.streams.discard : &run.streams.printer;
}

void endJob(Run& run) {
  // A job that printed no line has no sheet to close with a bottom header.
  if (run.headers.counts[static_cast<int>(HeaderKind::SheetBottom)] != 0 &&
      !run.seq.firstBoxPending) {
    printHeader(run, HeaderKind::SheetBottom);
  }
  // The reset ends the job on the printer even when the last sheet was one that is skipped.
  sendReset(printerStream(run));
  if (!closePrinterStreams(run)) printerFailed(run);
}

bool closePrinterStreams(Run& run) {
  bool ok = run.streams.printer.close();
  run.streams.discard.close();
  return ok;
}
