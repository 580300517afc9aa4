// Opening the printer, the job set-up, the choice of stream per sheet, and the job end.
#include "frame/printer_device.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "frame/run.h"
#include "layout/builtin_font.h"
#include "layout/pcl.h"
#include "layout/user_font.h"
#include "platform/devices.h"

namespace {

[[noreturn]] void printerFailed(Run& run, const std::string& note = {}) {
  setCurrentArg(run, run.settings.deviceName.c_str());
  // The note shows names from outside: their control bytes are no commands to the terminal.
  run.terminationNote = note;
  for (char& c : run.terminationNote) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  }
  terminate(run, 5);
}

bool sameFile(const struct stat& a, const std::string& path) {
  struct stat b;
  return stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opening the device for writing would empty a file that the job is still to read: one named
// exactly among the files to print, or the user's font. A character device (a port, a terminal,
// /dev/null) is not changed by what is written to it. A wildcard match of the device is only
// skipped when it comes (the printer's own output is never read back).
void refuseInputAsDevice(Run& run, const std::string& path) {
  struct stat device;
  if (stat(path.c_str(), &device) != 0 || S_ISCHR(device.st_mode) || S_ISDIR(device.st_mode)) {
    return;  // a directory is refused by the opening itself
  }
  std::vector<std::string> inputs = exactFileSpecs(run.files.fileSpecList);
  if (userFontInUse(run.settings)) {
    std::string font = run.settings.userFontFile;
    font.erase(font.find_last_not_of(' ') + 1);
    inputs.push_back(font);
  }
  for (const std::string& input : inputs) {
    if (sameFile(device, input)) {
      printerFailed(run, input + " is also an input file; name another printer with -D");
    }
  }
}

}  // namespace

bool jobOnStandardOutput(const Settings& settings) {
  // The printer there, or a PDF of the job.
  return settings.deviceName == "-" || settings.deviceName == "pdf:-";
}

void openPrinter(Run& run) {
  PrinterStreams& streams = run.streams;
  streams.discard.attachDiscard();
  std::unique_ptr<Device> device =
      streams.discardAll ? std::make_unique<DiscardDevice>() : makeDevice(run.settings.deviceName);
  device->setJobTitle(firstFileName(run.files));
  if (std::string path = device->filePath(); !path.empty()) refuseInputAsDevice(run, path);
  // Opening a port may wait (a printer that is off line, a pipe without reader): what is done so
  // far shows first.
  run.view->beforeWait();
  if (!device->open()) printerFailed(run, device->note());
  streams.identified = device->identity(&streams.device, &streams.inode);
  streams.printer.attach(std::move(device));
  streams.output = &streams.printer;
  sendJobSetup(streams.printer, run.settings.sides, run.settings.paperSize);
  if (run.settings.copies > 1) sendPcl(streams.printer, Pcl::Copies, {run.settings.copies});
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
  const bool arrived = closePrinterStreams(run);
  Device* device = printerStream(run).device();
  if (!arrived) printerStopped(run);
  if (device && !device->receipt().empty()) reportToUser(run, device->receipt());
}

void printerStopped(Run& run) {
  Device* device = printerStream(run).device();
  printerFailed(run, device ? device->note() : std::string());
}

bool closePrinterStreams(Run& run) {
  bool ok = run.streams.printer.close();
  run.streams.discard.close();
  return ok;
}

PrinterJobGuard::~PrinterJobGuard() {
  run_.streams.printer.abandon();
}
