// Helpers shared by the tests: a fresh run with the delivered settings, printer output captured
// in memory, and small byte-string utilities.
#pragma once

#include <sys/resource.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/settings_block.h"
#include "base/termination.h"
#include "job/job.h"
#include "job/printer_device.h"
#include "job/run.h"

// The delivered settings, no menu, decoded from a block of their own (which their title points
// into).
struct TestSettings {
  std::array<char, kStoredBlockSize> block;
  Settings settings;
  TestSettings();
};

// A run with the delivered settings in a block of its own, no menu, its printer stream in
// memory (appending to printed).
void prepareTestRun(Run& run, std::array<char, kStoredBlockSize>& block, std::string& printed);

struct TestRun {
  std::string printed;  // what reached the printer stream (outlives the run that writes it)
  std::array<char, kStoredBlockSize> block;
  std::unique_ptr<Run> run;

  TestRun();
  Run& operator*() { return *run; }
  Run* operator->() { return run.get(); }
  // The run's pieces that the text flow works on.
  TextFlow& flow() { return *run; }
  // Flushes the printer stream into `printed` and returns it.
  const std::string& bytes();
};

// A view that writes down what the job reports, one line per event: "specification SPEC",
// "no matching files", "file PATH", "box N of NAME", "font STATUS", "line TEXT",
// "refused KEYWORD".
struct RecordingView : JobView {
  std::vector<std::string> events;
  void specificationBegins(std::string_view spec) override;
  void noMatchingFiles() override;
  void fileBegins(std::string_view path) override;
  void pageBoxBegins(std::string_view fileName, int boxNumber) override;
  void fontDownload(std::string_view status) override;
  void userLine(const std::string& line) override;
  void dotCommandRefused(std::string_view keyword) override;
  // The text of the last event of a kind ("file", "font"...), or "".
  std::string last(const std::string& kind) const;
};

// Runs fn and returns the termination code it ended with, or -1 when it returned.
int terminationCode(const std::function<void()>& fn);
// Runs fn and returns the Termination it ended with; its code is -1 when it returned.
Termination terminationOf(const std::function<void()>& fn);

// "\x1b" written as "E" (escape) to make expectations readable: every '~' becomes byte 27.
std::string esc(const std::string& text);

// A temporary directory, removed with everything in it when the object goes.
struct TempDir {
  std::string path;
  TempDir();
  ~TempDir();
  std::string file(const std::string& name) const { return path + "/" + name; }
  void write(const std::string& name, const std::string& contents) const;
};

std::string readFile(const std::string& path);

// Runs the built program with the arguments in dir; returns its exit status and fills out with
// its standard output and err, when given, with its standard error.
int runTilo(const std::string& dir, const std::vector<std::string>& args, std::string* out,
            const std::vector<std::string>& env = {}, std::string* err = nullptr);

// The built program in dir with standard output on outFd (a file or a pipe) and standard error
// in *err (when not null), in a session of its own: it has no controlling terminal, so it never
// takes the one of whoever runs the tests. The size of the files it writes is limited when
// fileSizeLimit is not 0. While it runs, `meanwhile` gets its turn; it is killed after 20 s.
// Returns the exit status, 128 + the signal that ended it.
int spawnTilo(const std::string& dir, const std::vector<std::string>& args, int outFd,
              std::string* err, const std::function<void()>& meanwhile = {},
              rlim_t fileSizeLimit = 0);
// The same with the program's process id for `meanwhile` (to send it a signal).
int spawnTiloWithPid(const std::string& dir, const std::vector<std::string>& args, int outFd,
                     std::string* err, const std::function<void(pid_t)>& meanwhile,
                     rlim_t fileSizeLimit = 0);

struct PclJob;

// Prints the files (name, contents) written into a temporary directory with the options, in
// this process, through the job driver (no screen); the header lines are blanked unless headers is
// set; prepareRun, when given, sees the run before its settings are loaded. Returns the
// termination code; the printer bytes are in *bytes.
struct JobResult {
  int code = -1;
  std::string bytes;
  std::string currentArg;           // the termination's context
  std::string note;                 // and its note
  std::unique_ptr<Run> run;         // the run after its end, for inspecting its records
  std::vector<std::string> events;  // what the job reported, as RecordingView writes it down
  std::string lines;                // the lines for the user, each with a line end
};
JobResult printJob(const std::vector<std::pair<std::string, std::string>>& files,
                   const std::vector<std::string>& options, bool headers = false,
                   const std::function<void(char* block)>& editBlock = {},
                   const std::function<void(Run&)>& prepareRun = {});

// The texts of the first page box of a Letter 2 x 2 job without headers, by line: entry k is
// what printed on the k-th baseline (18 + 22 k dots below the box top), pieces of one line
// joined; "" for a line that printed nothing visible. A character that prints from a page font
// (beyond code page 437) is '?' there.
std::vector<std::string> firstBoxLines(const PclJob& job);

// The text of a header part as it prints for the run's sheet or box under way.
std::string partText(const Run& run, HeaderKind kind, int line, int part);

// Blanks all 15 header lines of a settings block.
void blankHeaderLines(char* block);
