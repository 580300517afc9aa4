// The totals of pages that headers show: the job is laid out once, into nothing, before it
// prints.
#pragma once

struct Run;

// Lays the job of `run` out on a run of its own (the same block, settings, files and clock, a
// device that drops every byte, a view that shows nothing) and keeps the page boxes of each file
// and the sheets of the job in run.headers.totals. A file that cannot be read twice (a pipe, a
// terminal, standard input) is not read: its total, the sheets and, when dot commands could
// have changed the layout, everything after it stay unknown. A job that would end early leaves
// unknown what it did not finish; printing meets that end itself.
void countPages(Run& run);
