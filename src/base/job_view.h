// What a person watching a job should see, as the job reports it: the core calls these and
// draws nothing itself. The terminal front end shows them on its screen, the print filter logs
// them, tests record or ignore them. Every call has a default that does nothing; a plain JobView
// shows nothing. The steps of work are counted by the run, and the view is told of every few.
#pragma once

#include <string>
#include <string_view>

// What a job sent to the printer, as its end tells it: the files whose page boxes it printed,
// those page boxes, the sheets of paper and the sides they print on, and the copies that the
// printer makes of each. Skipped sides (odd or even only, a choice of sheets) are not counted.
struct JobSummary {
  int files = 0;
  int pages = 0;
  int sheets = 0;
  int sides = 0;
  int copies = 1;
};

class JobView {
 public:
  virtual ~JobView() = default;

  // The file search takes the next specification; it matched nothing.
  virtual void specificationBegins(std::string_view spec) { (void)spec; }
  virtual void noMatchingFiles() {}
  // A specification that gives no file, or a file that cannot be read, with the reason (the
  // system's own where it gave one). Each is told once, and printing goes on with the others.
  virtual void inputProblem(std::string_view name, std::string_view reason) {
    (void)name;
    (void)reason;
  }
  // A file is opened for printing (its path as the search built it).
  virtual void fileBegins(std::string_view path) { (void)path; }
  // A page box begins: the file's name as the headers hold it (in the program's form,
  // platform/unicode_text.h), and the box's number in the file.
  virtual void pageBoxBegins(std::string_view fileName, int boxNumber) {
    (void)fileName;
    (void)boxNumber;
  }
  // A printed side went into the printer stream: its form feed, or the reset at the job's end
  // (`side` is its number in the job). The sides that odd-only or even-only printing skips
  // are not told.
  virtual void sideSent(int side) { (void)side; }
  // The job has reached its device whole: what it sent.
  virtual void jobSent(const JobSummary& summary) { (void)summary; }
  // A soft font goes to the printer: the line that says which, then the same with "Completed".
  virtual void fontDownload(std::string_view status) { (void)status; }
  // A step of work passed (the printing loops call this every few characters).
  virtual void workStep() {}
  // The job may wait now (for the device or for input): what is done so far should show.
  virtual void beforeWait() {}
  // A line for the user (the font selection, the save report); it ends without a line end.
  virtual void userLine(const std::string& line) { (void)line; }
  // A dot command of the text that would open a file ("IN", "DN", "FN") and was skipped, since
  // the run's text may open none (Settings::textOpensFiles); told for each such line.
  virtual void dotCommandRefused(std::string_view keyword) { (void)keyword; }
  // The run ends with this termination code; the message follows on the normal screen. Told by
  // whoever catches the run's Termination first (tellView), before anything else of its end.
  virtual void runEnds(int code) { (void)code; }
};

// The printing loops pass a step of work every few characters: `steps` counts those since the
// view was last told, and the view is told of every (period + 1)-th.
inline void workTick(JobView& view, int& steps, int period) {
  if (steps < period) {
    ++steps;
    return;
  }
  steps = 0;
  view.workStep();
}

// The view of a run with the run's count of steps of work, for a part that reports to it and
// passes steps (a font's download).
struct Progress {
  JobView& view;
  int& steps;
  void tick(int period) { workTick(view, steps, period); }
};
