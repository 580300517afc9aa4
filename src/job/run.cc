// The run object.
#include "job/run.h"

#include "base/settings_block.h"

namespace {

// Before the run waits for input or for the printer, the view shows all that is done.
void beforeWait(void* arg) {
  static_cast<Run*>(arg)->view->beforeWait();
}

}  // namespace

Run::Run() : block(settingsBlock.data()) {
  view = &quiet;
  setAllWidths(metrics, 14);
  streams.output = &streams.printer;
  streams.printer.onWait(beforeWait, this);
  for (TextFile& file : reader.files) file.onWait(beforeWait, this);
}

Run::~Run() {
  // Streams still open are flushed as the run goes, when no view is there to tell any more.
  streams.printer.onWait(nullptr, nullptr);
  for (TextFile& file : reader.files) file.onWait(nullptr, nullptr);
}

std::unique_ptr<Run> makeRun() {
  return std::make_unique<Run>();
}
