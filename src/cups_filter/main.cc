// tilo-cups: text/plain (and the server's banner pages) in, PCL or PDF out, for a CUPS queue
// (cups_filter/filter.h).
#include <signal.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "cups_filter/filter.h"
#include "highlight/highlight.h"
#include "platform/devices.h"
#include "platform/modules.h"
#include "render/picture_device.h"

int main(int argc, char** argv) {
  // A job canceled while it prints closes the pipe: that is a write error with its message,
  // not a signal.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  addStandardOutputKind();
  addPictureDeviceKinds();
  std::unique_ptr<Highlighter> highlighter;
#ifdef TILO_HIGHLIGHT_MODULE
  // Found as the program finds it, by the filter's own path; loaded only when a job highlights.
  highlighter = loadSyntaxHighlighter(
      moduleFile(runningExecutablePath(), kFilterModules, TILO_HIGHLIGHT_MODULE));
#endif
  FilterLog log(stderr);
  try {
    return runFilter(argc, argv, log, highlighter.get());
  } catch (const std::exception& e) {
    logLines(stderr, "ERROR", std::string("tilo-cups: ") + e.what());
    return 1;
  }
}
