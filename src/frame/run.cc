// The run object.
#include "frame/run.h"

#include "frame/settings_block.h"
#include "ui/screen_backend.h"

namespace {

// Before the run waits for input or for the printer, the screen shows all that is done.
void showPendingScreen(void* arg) {
  Screen& screen = static_cast<Run*>(arg)->screen;
  if (screen.backend && screen.changes != 0) screen.backend->refresh(screen);
}

}  // namespace

Run::Run() : block(settingsBlock.data()) {
  setAllWidths(metrics, 14);
  streams.output = &streams.printer;
  streams.printer.onWait(showPendingScreen, this);
  for (TextFile& file : reader.files) file.onWait(showPendingScreen, this);
}

std::unique_ptr<Run> makeRun() {
  return std::make_unique<Run>();
}
