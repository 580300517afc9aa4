// One pass over the files of a run: the loop that printing and the count of pages before it
// share.
#pragma once

#include "layout/headers.h"

struct Run;

// With the run's printer open: the first box pending, every file the search gives flowed in its
// turn, then the job's end. A pass that counts (totals given) keeps the boxes of each file in
// them and leaves unread a file that cannot be read twice, and all that follows it when dot
// commands could change the layout; it says whether it read every file.
bool passFiles(Run& run, PageTotals* totals);
