// Input file selection: the list of file specifications becomes a sequence of open input files,
// wildcards expanded in the byte order of the names.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/job_view.h"
#include "layout/headers.h"
#include "layout/printer_streams.h"
#include "textflow/reader.h"

class TextFile;

// The directory entry of the file found last.
struct FileEntry {
  std::string name;  // as the directory holds it
  long long size = 0;
  std::time_t modified = 0;
};

// The specification that stands for standard input, and the name its file variables show.
inline constexpr const char* kStandardInputSpec = "-";
inline constexpr const char* kStandardInputName = "stdin";

// The names a specification matches, in one block: a wildcard may match tens of thousands.
class NameList {
 public:
  std::size_t size() const { return starts_.size(); }
  bool empty() const { return starts_.empty(); }
  std::string_view operator[](std::size_t i) const { return pool_.data() + starts_[i]; }
  // Room for `count` names of `bytes` characters in all, so that the block is made once.
  void reserve(std::size_t count, std::size_t bytes);
  void add(std::string_view name);  // a name holds no NUL
  void sortByBytes();               // in the byte order of the names

 private:
  std::string pool_;                   // each name ended by a NUL
  std::vector<std::uint32_t> starts_;  // where each name begins in the pool
};

struct InputFiles {
  std::string fileSpecList;  // specifications separated by blanks or commas
  std::size_t specCursor = 0;
  std::string currentSpec;
  NameList matches;  // names matched by currentSpec, in order
  std::size_t nextMatch = 0;
  FileEntry findBlock;
  std::string inputPath;
  bool searchDone = true;
  bool firstFile = true;
  bool standardInput = false;  // the file open now is standard input
  std::time_t started = 0;     // the run's start: the date and time of standard input
  // When set, the name every file shows in the headers in place of its own (a spooled job's
  // title, where the file is the spooler's copy).
  std::string shownName;
  // The inputs already told as problems to the view, so that none is told twice.
  std::vector<std::string> toldProblems;
};

// The inputs as the job will find them, looked at before the printer is opened: every
// specification expanded, links followed. The readable files are counted and given one at a
// time to `each`, never kept: a job may name tens of thousands.
struct InputSurvey {
  struct Input {
    std::string path;    // as the job opens it; "-" for standard input
    bool exact = false;  // named as it stands, not matched by a wildcard
    dev_t device = 0;
    ino_t inode = 0;
  };
  std::size_t readable = 0;  // the files that can be opened for reading
  // The specifications that give no file and the files that cannot be read, with the reason.
  std::vector<std::pair<std::string, std::string>> problems;
  bool anySpecification = false;
};
InputSurvey surveyInputs(const InputFiles& files,
                         const std::function<void(const InputSurvey::Input&)>& each = {});

// Tells the view of a specification that gives no file or a file that cannot be read, once.
void tellProblem(InputFiles& files, JobView& view, const std::string& name,
                 const std::string& reason);

// Appends one command-line argument: each argument is one specification, except that commas
// inside it still separate; a specification holding a blank or a quote is quoted.
void appendFileSpec(InputFiles& files, const std::string& argument);

// The next input file, open as the reader's file at include depth 0; none (nullptr) when every
// specification is used up. The printer's own output file is skipped. With
// reader.regularFilesOnly, a file that is no regular file comes back closed, never opened.
TextFile* nextInputFile(InputFiles& files, ReaderState& reader, const PrinterStreams& printer,
                        JobView& view);

// Appends one file by its path: a comma or a blank in it separates nothing, and "-" is the file
// of that name (wildcards in the last component still match).
void appendFileName(InputFiles& files, const std::string& path);

// The specifications of the list that name one file exactly: no wildcard in their last
// component, and not standard input.
std::vector<std::string> exactFileSpecs(const std::string& fileSpecList);

// One of the specifications is standard input.
bool readsStandardInput(const std::string& fileSpecList);

// The name the job's first file will show, as its file variables print it; empty when no
// specification matches a file.
std::string firstFileName(const InputFiles& files);

// The stamp of the file just opened, as its file variables show it: a spooled job's name in place
// of the file's own when the files have one; standard input is "stdin" in every variable.
Stamp fileStamp(const InputFiles& files);

// The directory part of spec (up to and including its last "/") followed by name.
std::string makeInputPath(const std::string& spec, std::string_view name);
