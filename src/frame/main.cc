// The program's entry point: one run, one print job. Termination arrives as an exception; here
// the terminal is given back, the message is written and the code becomes the exit status.
#include <cstdio>
#include <exception>
#include <string>

#include "frame/job.h"
#include "frame/run.h"
#include "platform/devices.h"
#include "ui/terminal.h"

int main(int argc, char** argv) {
  auto run = makeRun();
  run->programPath = runningExecutablePath();
  run->useTerminal = true;
  try {
    runJob(*run, argc, argv);
  } catch (const Termination& t) {
    terminalStop();
    closePrinterStreams(*run);
    std::string out;
    for (const std::string& line : run->deferredOutput) out += line;
    out += terminationOutput(*run, t);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    return t.code;
  } catch (const std::exception& e) {
    terminalStop();
    std::fprintf(stderr, "tilo: %s\n", e.what());
    return 70;
  }
}
