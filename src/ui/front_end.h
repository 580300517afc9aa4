// The terminal front end: the screen, banner and menu of a run. It takes the command line, the
// terminal and the menu, and shows the job as it prints (the banner twinkling, the status rows);
// the job itself is the core's (job/job.h), and of the run the front end holds only the pieces it
// shows and changes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "job/run.h"
#include "ui/banner.h"
#include "ui/main_menu.h"
#include "ui/text_page.h"

struct FrontEnd;

// The job as the screen shows it: the status rows, the banner animation, the lines for the user
// on row 0 (kept for the normal screen), or on standard output when nothing shows the screen.
class ScreenView : public JobView {
 public:
  explicit ScreenView(FrontEnd& fe) : fe_(fe) {}
  void specificationBegins(std::string_view spec) override;
  void noMatchingFiles() override;
  void fileBegins(std::string_view path) override;
  void pageBoxBegins(std::string_view fileName, int boxNumber) override;
  void fontDownload(std::string_view status) override;
  void workStep() override;
  void beforeWait() override;
  void userLine(const std::string& line) override;
  void inputProblem(std::string_view name, std::string_view reason) override;
  void jobSent(const JobSummary& summary) override;
  void runEnds(int code) override;

 private:
  FrontEnd& fe_;
};

struct FrontEnd {
  // The front end of `run`, which outlives it; it becomes the run's view.
  explicit FrontEnd(Run& run);
  FrontEnd(const FrontEnd&) = delete;
  FrontEnd& operator=(const FrontEnd&) = delete;

  // The pieces of the run that the screens show and change: the settings the menu edits (the
  // highlighting among them), the files it asks for, the stored block and the settings files it
  // saves into, the version and the clock of the banner.
  Settings& settings;
  SourceStyles& styles;
  InputFiles& files;
  char*& block;
  SettingsLayers& layers;
  char (&version)[4];
  Clock& clock;

  Screen screen;
  Banner banner;
  MenuState menu;

  // Lines meant for standard output while the full screen is up; written at the end, in order.
  std::vector<std::string> deferredOutput;
  // Lines meant for standard error while the full screen is up (inputs that give nothing).
  std::vector<std::string> deferredErrors;
  std::string programPath;   // the running executable, for saving the settings
  bool useTerminal = false;  // the run may take the terminal for its full screen
  // The job may go to standard output: the screen is not there (the run began so).
  bool jobMayUseStandardOutput = false;
  // The run's message goes to standard error: it says why the menu could not start, which the
  // user at the terminal must read, and standard output may be a file.
  bool messageToStandardError = false;

  ScreenView screenView{*this};
};

// What a job sent, as one line: "3 files, 41 pages on 6 sheets, 12 sides", and ", 2 copies of
// each" when the printer makes copies.
std::string summaryLine(const JobSummary& summary);

// The front end of a run, on the heap beside it.
std::unique_ptr<FrontEnd> makeFrontEnd(Run& run);

// The whole run: settings, the terminal, the menu when asked, the banner, then the job. It never
// returns normally; every run ends through terminate.
[[noreturn]] void runJob(FrontEnd& fe, Run& run, int argc, const char* const* argv);

// One step of the banner animation while the front end waits: it acts on every (period + 1)-th
// call.
inline void twinkleTick(FrontEnd& fe, int period) {
  if (fe.banner.tickCounter < period) {
    ++fe.banner.tickCounter;
    return;
  }
  twinkleAct(fe);
}
