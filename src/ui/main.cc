// The program's entry point: one run, one print job. Termination arrives as an exception; here
// the terminal is given back, the message is written and the code becomes the exit status.
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "base/termination.h"
#include "devices/devices.h"
#include "highlight/highlight.h"
#include "job/printer_device.h"
#include "platform/devices.h"
#include "platform/modules.h"
#include "render/picture_device.h"
#include "ui/front_end.h"
#include "ui/modules.h"
#include "ui/terminal.h"

namespace {

// Writes the text to standard output; 0, or the reason of the write that failed.
int writeToStandardOutput(const std::string& out) {
  errno = 0;
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
    return errno != 0 ? errno : EIO;
  }
  return 0;
}

// The message goes to standard output, or to standard error when standard output carries the
// job or the menu could not start; when standard output is a printer pipe whose reader went away,
// the user still reads it on standard error. A text that the run was asked for (the usage, the
// version) is the run's whole work: when it cannot be written, the run fails with the reason, and
// the exit status becomes 1.
int writeMessage(const Termination& t, const std::string& out, bool toStandardError) {
  if (!toStandardError) {
    const int error = writeToStandardOutput(out);
    if (error == 0) return t.code;
    if (t.code == 0 && !t.text.empty()) {
      std::fprintf(stderr, "tilo: standard output: %s\n", std::strerror(error));
      return 1;
    }
  }
  std::fwrite(out.data(), 1, out.size(), stderr);
  return t.code;
}

}  // namespace

int main(int argc, char** argv) {
  // A printer whose reader goes away, or a file that reaches the size limit, is a write error
  // that ends the job with its message, not a signal that ends the process with the terminal
  // still taken.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  addPrinterDeviceKinds();
  auto run = makeRun();
  auto fe = makeFrontEnd(*run);
  fe->programPath = runningExecutablePath();
  addModuleDeviceKinds(fe->programPath);
#ifdef TILO_HIGHLIGHT_MODULE
  // The highlighting module is loaded only when a run highlights.
  std::unique_ptr<Highlighter> highlighter =
      loadSyntaxHighlighter(moduleFile(fe->programPath, kProgramModules, TILO_HIGHLIGHT_MODULE));
  run->styles.highlighter = highlighter.get();
#endif
  fe->useTerminal = true;
  try {
    if (asksToRender(argc, argv)) {
      renderThroughModule(run->settings, *run->view, fe->programPath, argc, argv);
    }
    runJob(*fe, *run, argc, argv);
  } catch (Termination& t) {
    // The screen's end first, while the terminal is still the run's.
    tellView(*run->view, t);
    terminalStop();
    closePrinterStreams(run->streams);
    for (const std::string& line : fe->deferredErrors) std::fputs(line.c_str(), stderr);
    std::string out;
    for (const std::string& line : fe->deferredOutput) out += line;
    out += terminationOutput(t);
    // The messages of a run that failed are errors; "Completed" goes to standard output unless
    // the job does.
    return writeMessage(
        t, out, t.code != 0 || jobOnStandardOutput(run->settings) || fe->messageToStandardError);
  } catch (const std::exception& e) {
    terminalStop();
    std::fprintf(stderr, "tilo: %s\n", e.what());
    return 70;
  }
}
