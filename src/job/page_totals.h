// The totals of pages that headers show: the job is laid out once, into nothing, before it
// prints.
#pragma once

#include <memory>

struct Run;

// A run of its own for the pass: the block, settings, files and clock of `run` as they are
// before its printer is opened (which changes settings), a device that drops every byte, a view
// that shows nothing.
std::unique_ptr<Run> makeCountingRun(const Run& run);

// Lays the job out on `pass` and keeps the page boxes of each file and the sheets of the job in
// run.headers.totals. A file that cannot be read twice (a pipe, a terminal, standard input) is
// not read: its total, the sheets and, when dot commands could have changed the layout,
// everything after it stay unknown. A job that would end early leaves unknown what it did not
// finish; printing meets that end itself.
void countPages(Run& run, Run& pass);
