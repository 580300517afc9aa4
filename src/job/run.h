// The run: one object that lives for the whole print job and holds every record of the job,
// put together here, by the job driver, from the records of each layer: those of page layout
// (layout/page.h), those of the text flow on top of them (textflow/text_flow.h), and the job's
// own: the settings block, the settings files, the input files, the clock. Each layer is handed its
// part of the run and nothing above it; tests build a fresh run per case. It holds no screen: what
// a person watching should see goes to its view (base/job_view.h).
#pragma once

#include <memory>

#include "base/job_view.h"
#include "job/input_files.h"
#include "job/settings_files.h"
#include "platform/clock.h"
#include "textflow/text_flow.h"

struct Run : TextFlow {
  Run();
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  char* block;           // the settings block in memory (the program's own unless a test says)
  char version[4] = {};  // "3.3", from the block
  InputFiles files;
  SettingsLayers layers;  // what the settings files gave, for a save into the user's file
  Clock clock;
  JobView quiet;  // the view until a front end or a test sets another: it shows nothing
};

// A run on the heap (it holds the fixed buffers of every file it may read).
std::unique_ptr<Run> makeRun();
