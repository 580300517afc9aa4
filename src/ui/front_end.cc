// The front end's part of a run: the terminal and the menu before the job, and the screen while
// it prints.
#include "ui/front_end.h"

#include <cstdio>
#include <string>

#include "base/termination.h"
#include "job/job.h"
#include "job/printer_device.h"
#include "platform/unicode_text.h"
#include "ui/screen.h"
#include "ui/screen_backend.h"
#include "ui/terminal.h"

namespace {

void showRow(Screen& screen, unsigned char attr, int row, const std::string& text) {
  writeRow(screen, attr, row, toInternal(text).c_str());
}

// The full screen, when standard input and output are a terminal that can show it and standard
// input is not read as a file; when standard output carries the job, the controlling terminal is
// the screen. A run that needs the menu cannot go on without one.
void startScreen(FrontEnd& fe) {
  TerminalStatus status = TerminalStatus::NotATerminal;
  fe.jobMayUseStandardOutput = jobOnStandardOutput(fe.settings);
  if (fe.useTerminal) {
    const TerminalPlace place = jobOnStandardOutput(fe.settings) ? TerminalPlace::Controlling
                                                                 : TerminalPlace::StandardStreams;
    // Text typed for "-" comes line by line as the terminal gives it, up to end of file (Ctrl-D);
    // a full screen would take those keys for itself.
    const bool typing = readsStandardInput(fe.files.fileSpecList) && inputIsTerminal();
    status = typing ? TerminalStatus::InputIsText : terminalStart(fe.screen, place);
  }
  detectDisplay(fe.screen);
  clearScreen(fe.screen);
  if (fe.settings.showMenu && status != TerminalStatus::Started) {
    fe.messageToStandardError = true;
    finishWithText(std::string(terminalProblem(status)) +
                       ".\nTo print without the menu, name the files and add -NoM.\n",
                   1);
  }
}

}  // namespace

void ScreenView::specificationBegins(std::string_view spec) {
  showRow(fe_.screen, fe_.screen.itemAttr, 10,
          "File specification: " + std::string(spec) + std::string(20, ' '));
}

void ScreenView::noMatchingFiles() {
  writeRow(fe_.screen, fe_.screen.hotKeyAttr, 11, "   Warning: No matching files.              ");
}

void ScreenView::fileBegins(std::string_view path) {
  showRow(fe_.screen, fe_.screen.itemAttr, 11,
          "Printing File: " + std::string(path) + std::string(27, ' '));
}

void ScreenView::pageBoxBegins(std::string_view fileName, int boxNumber) {
  std::string text =
      "File: " + std::string(fileName) + "    Page box: " + std::to_string(boxNumber) + " ";
  writeRow(fe_.screen, fe_.screen.itemAttr, 11, text.c_str());
}

void ScreenView::fontDownload(std::string_view status) {
  writeRow(fe_.screen, fe_.screen.itemAttr, 10, std::string(status).c_str());
}

// Printing passes characters far faster than the terminal shows changes, and the screen would
// show only the last of them anyway: the animation waits while many changes are still unshown.
void ScreenView::workStep() {
  if (fe_.screen.changes < 64) twinkleAct(fe_);
}

void ScreenView::beforeWait() {
  Screen& screen = fe_.screen;
  if (screen.backend && screen.changes != 0) screen.backend->refresh(screen);
}

void ScreenView::userLine(const std::string& line) {
  if (fe_.screen.backend) {
    showOutputLine(fe_, line);
    return;
  }
  std::FILE* out = jobOnStandardOutput(fe_.settings) ? stderr : stdout;
  std::fwrite(line.data(), 1, line.size(), out);
  std::fputc('\n', out);
  std::fflush(out);
}

void ScreenView::inputProblem(std::string_view name, std::string_view reason) {
  // The name comes from outside: its control bytes are no commands to the terminal.
  std::string line = "tilo: ";
  for (char c : name) {
    line += static_cast<unsigned char>(c) < 32 || c == 127 ? '?' : c;
  }
  line += ": " + std::string(reason) + "\n";
  if (fe_.screen.backend) {
    fe_.deferredErrors.push_back(line);
    return;
  }
  std::fputs(line.c_str(), stderr);
}

// After the job, on standard error, where it never mixes with a job on standard output.
void ScreenView::jobSent(const JobSummary& summary) {
  if (fe_.settings.quiet) return;
  const std::string line = summaryLine(summary) + "\n";
  if (fe_.screen.backend) {
    fe_.deferredErrors.push_back(line);
    return;
  }
  std::fputs(line.c_str(), stderr);
}

void ScreenView::runEnds(int code) {
  if (!fe_.screen.backend) return;
  if (code != 0) {
    for (int i = 0; i < 5000; ++i) twinkleTick(fe_, 1);
  }
  paintBanner(fe_, true);
  clearScreen(fe_.screen);
}

FrontEnd::FrontEnd(Run& run)
    : settings(run.settings),
      styles(run.styles),
      files(run.files),
      block(run.block),
      layers(run.layers),
      version(run.version),
      clock(run.clock) {
  run.view = &screenView;
}

std::string summaryLine(const JobSummary& s) {
  auto count = [](int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  std::string line = count(s.files, "file", "files") + ", " + count(s.pages, "page", "pages") +
                     " on " + count(s.sheets, "sheet", "sheets") + ", " +
                     count(s.sides, "side", "sides");
  if (s.copies > 1) line += ", " + std::to_string(s.copies) + " copies of each";
  return line;
}

std::unique_ptr<FrontEnd> makeFrontEnd(Run& run) {
  return std::make_unique<FrontEnd>(run);
}

void runJob(FrontEnd& fe, Run& run, int argc, const char* const* argv) {
  loadSettings(run, argc, argv, SettingsFiles::SystemAndUser);
  startScreen(fe);
  if (fe.settings.showMenu) runMainMenu(fe);

  clearScreen(fe.screen);
  buildBanner(fe, (std::string("TILO ") + fe.version).substr(0, 8).c_str());
  writeRow(fe.screen, fe.screen.normalAttr, 8, fe.settings.title);
  printFiles(run);
}
