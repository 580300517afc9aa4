// The program's entry point: one run, one print job. Termination arrives as an exception; here
// the terminal is given back, the message is written and the code becomes the exit status.
#include <signal.h>

#include <cstdio>
#include <exception>
#include <string>

#include "devices/devices.h"
#include "highlight/highlight.h"
#include "platform/devices.h"
#include "render/picture_device.h"
#include "ui/front_end.h"
#include "ui/modules.h"
#include "ui/terminal.h"

namespace {

// The message goes to standard output, or to standard error when standard output carries the
// job; when standard output is a printer pipe whose reader went away, the user still reads it on
// standard error.
void writeMessage(const std::string& out, bool jobOnStdout) {
  bool written = false;
  if (!jobOnStdout) {
    written = std::fwrite(out.data(), 1, out.size(), stdout) == out.size();
    written = std::fflush(stdout) == 0 && written;
  }
  if (!written) std::fwrite(out.data(), 1, out.size(), stderr);
}

}  // namespace

int main(int argc, char** argv) {
  // A printer whose reader goes away, or a file that reaches the size limit, is a write error
  // that ends the job with its message, not a signal that ends the process with the terminal
  // still taken.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  addPrinterDeviceKinds();
  auto run = makeFrontEnd();
  run->programPath = runningExecutablePath();
  addModuleDeviceKinds(run->programPath);
#ifdef TILO_HIGHLIGHT_MODULE
  // The highlighting module is loaded only when a run highlights.
  std::unique_ptr<Highlighter> highlighter =
      loadSyntaxHighlighter(moduleFile(run->programPath, TILO_HIGHLIGHT_MODULE));
  run->styles.highlighter = highlighter.get();
#endif
  run->useTerminal = true;
  try {
    if (asksToRender(argc, argv)) renderThroughModule(*run, run->programPath, argc, argv);
    runJob(*run, argc, argv);
  } catch (const Termination& t) {
    terminalStop();
    closePrinterStreams(*run);
    for (const std::string& line : run->deferredErrors) std::fputs(line.c_str(), stderr);
    std::string out;
    for (const std::string& line : run->deferredOutput) out += line;
    out += terminationOutput(*run, t);
    writeMessage(out, jobOnStandardOutput(run->settings));
    return t.code;
  } catch (const std::exception& e) {
    terminalStop();
    std::fprintf(stderr, "tilo: %s\n", e.what());
    return 70;
  }
}
