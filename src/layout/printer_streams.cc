// The choice of stream per sheet side, and the end of a job whose printer stopped.
#include "layout/printer_streams.h"

#include "base/termination.h"
#include "platform/device.h"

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
