// The run object.
#include "frame/run.h"

#include "frame/settings_block.h"

Run::Run() : block(settingsBlock.data()) {
  setAllWidths(metrics, 14);
  streams.output = &streams.printer;
}

std::unique_ptr<Run> makeRun() { return std::make_unique<Run>(); }
