// Input file selection: the list of file specifications becomes a sequence of open input files,
// wildcards expanded in the byte order of the names.
#pragma once

#include <ctime>
#include <string>
#include <vector>

struct Run;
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

struct InputFiles {
  std::string fileSpecList;  // specifications separated by blanks or commas
  std::size_t specCursor = 0;
  std::string currentSpec;
  std::vector<std::string> matches;  // names matched by currentSpec, in order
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
};

// Appends one command-line argument: each argument is one specification, except that commas
// inside it still separate; a specification holding a blank or a quote is quoted.
void appendFileSpec(InputFiles& files, const std::string& argument);

// The next input file, open; none (nullptr) when every specification is used up. With
// reader.regularFilesOnly, a file that is no regular file comes back closed, never opened.
TextFile* nextInputFile(Run& run);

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

// The directory part of spec (up to and including its last "/") followed by name.
std::string makeInputPath(const std::string& spec, const std::string& name);
