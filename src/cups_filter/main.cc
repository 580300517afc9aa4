// tilo-cups: text/plain in, PCL out, for a CUPS queue (cups_filter/filter.h).
#include <signal.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "base/termination.h"
#include "cups_filter/filter.h"
#include "job/job.h"
#include "job/printer_device.h"
#include "job/run.h"
#include "render/picture_device.h"

int main(int argc, char** argv) {
  // A job canceled while it prints closes the pipe: that is a write error with its message,
  // not a signal.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  addStandardOutputKind();
  addPictureDeviceKinds();
  auto run = makeRun();
  FilterLog log(stderr);
  run->view = &log;
  try {
    std::string error;
    std::vector<std::string> warnings;
    const bool ready = prepareFilterRun(*run, argc, argv, &error, &warnings);
    for (const std::string& w : warnings) logLines(stderr, "WARNING", w);
    if (!ready) {
      logLines(stderr, "ERROR", error);
      return 1;
    }
    printFiles(*run);
  } catch (const Termination& t) {
    run->view->runEnds(t.code);
    closePrinterStreams(run->streams);
    return finishFilterRun(t, stderr);
  } catch (const std::exception& e) {
    logLines(stderr, "ERROR", std::string("tilo-cups: ") + e.what());
    return 1;
  }
  return 1;
}
