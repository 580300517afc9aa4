// Opening the printer, the job set-up, the choice of stream per sheet, and the job end.
#include "frame/printer_device.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "frame/input_files.h"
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

// The file PRINTER of the current directory, as the table gives it: the program's own output.
bool isOwnOutputFile(const std::string& deviceName) {
  const DeviceTarget target = deviceTarget(deviceName);
  return target.tableName && std::string(target.tableName) == "PRINTER" && target.path == "PRINTER";
}

// Before anything is opened for writing: opening the device would empty a file that the job is
// still to read, one named among the files to print, one a wildcard matches, standard input, or
// the user's font. Only the program's own file PRINTER may be matched by a wildcard: that match
// is skipped when it comes, as the printer's output is never read back. A character device (a
// port, a terminal, /dev/null) is not changed by what is written to it.
void refuseInputAsDevice(Run& run, const std::string& path, const InputSurvey& survey) {
  struct stat device;
  if (stat(path.c_str(), &device) != 0 || S_ISCHR(device.st_mode) || S_ISDIR(device.st_mode)) {
    return;  // a directory is refused by the opening itself
  }
  const bool ownOutput = isOwnOutputFile(run.settings.deviceName);
  for (const InputSurvey::Input& input : survey.readable) {
    if (input.device == device.st_dev && input.inode == device.st_ino &&
        (input.exact || !ownOutput)) {
      const std::string shown = input.path == kStandardInputSpec ? "standard input" : input.path;
      printerFailed(run, shown + " is also an input file; name another printer with -D");
    }
  }
  if (userFontInUse(run.settings)) {
    std::string font = run.settings.userFontFile;
    font.erase(font.find_last_not_of(' ') + 1);
    if (sameFile(device, font)) {
      printerFailed(run, font + " is also an input file; name another printer with -D");
    }
  }
}

// The files to print, looked at before the device is opened: each that cannot be printed is
// told with its reason; when files were asked for and none can be printed, the device is never
// opened (a file would be created or emptied for nothing) and the run ends.
void checkInputs(Run& run, const std::string& devicePath) {
  const InputSurvey survey = surveyInputs(run.files);
  if (!devicePath.empty()) refuseInputAsDevice(run, devicePath, survey);
  for (const auto& [name, reason] : survey.problems) tellProblem(run, name, reason);
  if (survey.anySpecification && survey.readable.empty()) terminate(run, kNoFileToPrint);
}

}  // namespace

bool jobOnStandardOutput(const Settings& settings) {
  // The printer there, or a PDF of the job; also where a TILO_ variable sends a table name.
  const std::string name = replacedDeviceName(settings.deviceName);
  return name == "-" || name == "pdf:-";
}

void openPrinter(Run& run) {
  PrinterStreams& streams = run.streams;
  streams.discard.attachDiscard();
  std::unique_ptr<Device> device =
      streams.discardAll ? std::make_unique<DiscardDevice>() : makeDevice(run.settings.deviceName);
  device->setJobTitle(firstFileName(run.files));
  if (!streams.discardAll) checkInputs(run, device->filePath());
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
  if (!run.settings.sideRanges.empty()) {
    bool listed = false;
    for (const auto& [first, last] : run.settings.sideRanges) {
      listed = listed || (run.seq.sideNumber >= first && run.seq.sideNumber <= last);
    }
    skip = skip || !listed;
  }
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
  if (!run.seq.firstBoxPending && run.streams.output == &run.streams.printer) {
    run.view->sideSent(run.seq.sideNumber);
  }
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
