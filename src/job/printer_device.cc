// Opening the printer, the job set-up, the choice of stream per sheet, and the job end.
#include "job/printer_device.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "base/termination.h"
#include "job/input_files.h"
#include "pcl/builtin_font.h"
#include "pcl/pcl.h"
#include "pcl/user_font.h"
#include "platform/devices.h"

namespace {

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
// port, a terminal, /dev/null) is not changed by what is written to it. The device is looked at
// before the survey, each input as the survey finds it, the font after it.

// The device's file, when opening it could empty one.
bool deviceToGuard(const std::string& path, struct stat& device) {
  // A directory is refused by the opening itself.
  return stat(path.c_str(), &device) == 0 && !S_ISCHR(device.st_mode) && !S_ISDIR(device.st_mode);
}

void refuseInputAsDevice(const Settings& settings, const struct stat& device,
                         const InputSurvey::Input& input) {
  if (input.device == device.st_dev && input.inode == device.st_ino &&
      (input.exact || !isOwnOutputFile(settings.deviceName))) {
    const std::string shown = input.path == kStandardInputSpec ? "standard input" : input.path;
    printerFailed(settings.deviceName,
                  shown + " is also an input file; name another printer with -D");
  }
}

void refuseFontAsDevice(const Settings& settings, const struct stat& device) {
  if (userFontInUse(settings)) {
    std::string font = settings.userFontFile;
    font.erase(font.find_last_not_of(' ') + 1);
    if (sameFile(device, font)) {
      printerFailed(settings.deviceName,
                    font + " is also an input file; name another printer with -D");
    }
  }
}

// The files to print, looked at before the device is opened: each that cannot be printed is
// told with its reason; when files were asked for and none can be printed, the device is never
// opened (a file would be created or emptied for nothing) and the run ends. The number of files
// that can be printed.
std::size_t checkInputs(const Settings& settings, InputFiles& files, JobView& view,
                        const std::string& devicePath) {
  struct stat device;
  const bool guard = !devicePath.empty() && deviceToGuard(devicePath, device);
  const InputSurvey survey = surveyInputs(files, [&](const InputSurvey::Input& input) {
    if (guard) refuseInputAsDevice(settings, device, input);
  });
  if (guard) refuseFontAsDevice(settings, device);
  for (const auto& [name, reason] : survey.problems) tellProblem(files, view, name, reason);
  if (survey.anySpecification && survey.readable == 0) terminate(kNoFileToPrint);
  return survey.readable;
}

// What the job is called where it is listed (a queue, a PDF reader): its first file's name, and
// how many files there are when there are more.
std::string jobTitle(const InputFiles& files, std::size_t count) {
  std::string title = firstFileName(files);
  if (count > 1 && !title.empty()) title += " (" + std::to_string(count) + " files)";
  return title;
}

}  // namespace

bool jobOnStandardOutput(const Settings& settings) {
  // Also where a TILO_ variable sends a table name.
  return writesStandardOutput(replacedDeviceName(settings.deviceName));
}

void openPrinter(PageLayout& page, InputFiles& files) {
  PrinterStreams& streams = page.streams;
  streams.discard.attachDiscard();
  std::unique_ptr<Device> device =
      streams.discardAll ? std::make_unique<DiscardDevice>() : makeDevice(page.settings.deviceName);
  if (!streams.discardAll) {
    const std::size_t count = checkInputs(page.settings, files, *page.view, device->filePath());
    device->setJobTitle(jobTitle(files, count));
    device->setJobOwner(page.headers.owner);
  }
  // A spooler makes the copies itself, and counts them; a printer is asked by the job.
  const int copies = page.settings.copies;
  const bool printerCopies = copies > 1 && !device->takeCopies(copies);
  // Opening a port may wait (a printer that is off line, a pipe without reader): what is done so
  // far shows first.
  page.view->beforeWait();
  if (!device->open()) printerFailed(page.settings.deviceName, device->note());
  streams.identified = device->identity(&streams.device, &streams.inode);
  streams.printer.attach(std::move(device));
  streams.output = &streams.printer;
  sendJobSetup(streams.printer, page.settings.sides, page.settings.paperSize);
  if (printerCopies) sendPcl(streams.printer, Pcl::Copies, {copies});
  page.pageFonts.start(page.settings);
  loadSoftFont(page);
  streams.printer.setTextMode(true);
  if (!userFontInUse(page.settings)) {
    selectBuiltinFont(streams.printer, page.settings.proportional ? 1 : 0);
  }
  selectOutputStream(streams, page.settings, page.seq.sideNumber);
}

void loadSoftFont(PageLayout& page) {
  const Settings& s = page.settings;
  if (userFontInUse(s)) {
    loadUserFont(page.streams.printer, page.metrics, page.bodyFont, page.settings, page.progress(),
                 s.fontId, s.userFontFile, s.permanentFont || !s.residentFont);
    return;
  }
  OutStream& out = page.outputStream();
  if (s.permanentFont) {
    loadBuiltinFont(out, page.metrics, page.progress(), s, 0, s.fontId, true);
    loadBuiltinFont(out, page.metrics, page.progress(), s, 1, (s.fontId + 1) % 32768, true);
  } else if (s.residentFont) {
    if (s.proportional) loadBuiltinFont(out, page.metrics, page.progress(), s, 1, s.fontId, false);
  } else {
    loadBuiltinFont(out, page.metrics, page.progress(), s, s.proportional ? 1 : 0, s.fontId, true);
  }
  // The widths always describe the font that prints; the fixed-space one advances 14 dots.
  if (!s.proportional) setAllWidths(page.metrics, 14);
}

void endJob(PageLayout& page) {
  // A job that printed no line has no sheet to close with a bottom header.
  if (page.headers.counts[static_cast<int>(HeaderKind::SheetBottom)] != 0 &&
      !page.seq.firstBoxPending) {
    printHeader(page, HeaderKind::SheetBottom);
  }
  // The reset ends the job on the printer even when the last sheet was one that is skipped.
  sendReset(page.printerStream());
  if (!page.seq.firstBoxPending && page.streams.output == &page.streams.printer) {
    countSideSent(page.streams, page.settings, page.seq.sideNumber);
    page.view->sideSent(page.seq.sideNumber);
  }
  const bool arrived = closePrinterStreams(page.streams);
  Device* device = page.printerStream().device();
  if (!arrived) printerStopped(page.streams, page.settings);
  if (device && !device->receipt().empty()) page.view->userLine(device->receipt());
  JobSummary sent = page.streams.sent;
  sent.copies = page.settings.copies;
  page.view->jobSent(sent);
}
