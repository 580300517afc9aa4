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
};

// Appends one command-line argument: each argument is one specification, except that commas
// inside it still separate; a specification holding a blank or a quote is quoted.
void appendFileSpec(InputFiles& files, const std::string& argument);

// The next input file, open; none (nullptr) when every specification is used up. With
// reader.regularFilesOnly, a file that is no regular file comes back closed, never opened.
TextFile* nextInputFile(Run& run);

// The specifications of the list that name one file exactly: no wildcard in their last
// component.
std::vector<std::string> exactFileSpecs(const std::string& fileSpecList);

// The directory part of spec (up to and including its last "/") followed by name.
std::string makeInputPath(const std::string& spec, const std::string& name);
