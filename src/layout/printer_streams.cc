// The choice of stream per sheet side, and the end of a job whose printer stopped.
#include "layout/printer_streams.h"

#include "base/termination.h"
#include "pcl/pcl.h"
#include "platform/device.h"

namespace {

bool twoSided(Sides sides) {
  return sides == Sides::DuplexSideEdge || sides == Sides::DuplexTopEdge;
}

// Side n of a two-sided job is the front (n odd) or the back (n even) of sheet (n + 1) / 2. The
// printer takes the sides it gets as fronts and backs in turn; after skipped sides it is sent to
// the next side's face: to the front of a new sheet (its last side was a front whose back stays
// blank), then, for a back, past that front, which stays blank.
void turnToFace(PrinterStreams& streams, int side) {
  const int last = streams.lastSideSent;
  if (side == last + 1) return;
  if (last % 2 == 1) sendPcl(streams.printer, Pcl::FrontSide);
  if (side % 2 == 0) sendPcl(streams.printer, Pcl::BackSide);
}

}  // namespace

void selectOutputStream(PrinterStreams& streams, const Settings& settings, int sideNumber) {
  const Sides sides = settings.sides;
  const bool even = sideNumber % 2 == 0;
  bool skip = (sides == Sides::OddOnly && even) || (sides == Sides::EvenOnly && !even);
  if (!settings.sideRanges.empty()) {
    bool listed = false;
    for (const auto& [first, last] : settings.sideRanges) {
      listed = listed || (sideNumber >= first && sideNumber <= last);
    }
    skip = skip || !listed;
  }
  streams.output = skip ? &streams.discard : &streams.printer;
  if (skip) return;
  if (twoSided(sides)) turnToFace(streams, sideNumber);
  streams.lastSideSent = sideNumber;
}

void countPageBox(PrinterStreams& streams, int fileSerial) {
  if (streams.output != &streams.printer) return;
  ++streams.sent.pages;
  if (fileSerial != streams.lastFileSent) ++streams.sent.files;
  streams.lastFileSent = fileSerial;
}

void countSideSent(PrinterStreams& streams, const Settings& settings, int sideNumber) {
  ++streams.sent.sides;
  const int paper = twoSided(settings.sides) ? (sideNumber + 1) / 2 : sideNumber;
  if (paper != streams.lastPaperSent) ++streams.sent.sheets;
  streams.lastPaperSent = paper;
}

void printerFailed(const std::string& deviceName, std::string note) {
  // The note shows names from outside: their control bytes are no commands to the terminal.
  for (char& c : note) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  }
  terminate(5, deviceName.c_str(), std::move(note));
}

void printerStopped(const PrinterStreams& streams, const Settings& settings) {
  const Device* device = streams.printer.device();
  printerFailed(settings.deviceName, device ? device->note() : std::string());
}

bool closePrinterStreams(PrinterStreams& streams) {
  bool ok = streams.printer.close();
  streams.discard.close();
  return ok;
}

PrinterJobGuard::~PrinterJobGuard() {
  streams_.printer.abandon();
}
