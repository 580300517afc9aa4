// Input file selection: specifications, the directory search, and opening each match.
#include "job/input_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/cp437.h"
#include "platform/text_file.h"
#include "platform/unicode_text.h"

namespace {

bool separator(char c) {
  return c == ' ' || c == ',';
}

bool needsQuotes(const std::string& spec) {
  return spec.find_first_of(" \t\"\\") != std::string::npos;
}

// The next specification at the cursor: blanks and commas separate, a double-quoted run is part
// of one specification, and inside it a backslash takes the next character as it stands.
bool takeSpec(const std::string& list, std::size_t& cursor, std::string& spec) {
  while (cursor < list.size() && separator(list[cursor])) ++cursor;
  if (cursor >= list.size()) return false;
  spec.clear();
  bool quoted = false;
  for (; cursor < list.size(); ++cursor) {
    char c = list[cursor];
    if (c == '"') {
      quoted = !quoted;
    } else if (quoted && c == '\\' && cursor + 1 < list.size()) {
      spec.push_back(list[++cursor]);
    } else if (!quoted && separator(c)) {
      break;
    } else {
      spec.push_back(c);
    }
  }
  return true;
}

// ? matches one character and * any run of them, as fnmatch(3) does with no special rule for a
// leading dot; nothing else is special, so a name holding brackets matches itself.
bool wildMatch(const char* pattern, const char* name) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name != '\0') {
    if (*pattern == '*') {
      star = pattern++;
      resume = name;
    } else if (*pattern == '?' || *pattern == *name) {
      ++pattern;
      ++name;
    } else if (star) {
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

bool isFileEntry(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool isRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The names a file specification matches, in the byte order of the names.
NameList search(const std::string& spec) {
  NameList names;
  if (spec == kStandardInputSpec) {
    names.add(kStandardInputName);
    return names;
  }
  std::size_t slash = spec.rfind('/');
  std::string directory = slash == std::string::npos ? "" : spec.substr(0, slash + 1);
  std::string pattern = slash == std::string::npos ? spec : spec.substr(slash + 1);
  if (pattern.empty()) return names;
  if (pattern.find_first_of("?*") == std::string::npos) {
    if (isFileEntry(spec)) names.add(pattern);
    return names;
  }
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) return names;
  // The names that match are counted first, so that their block is made at its size once.
  std::size_t count = 0;
  std::size_t bytes = 0;
  while (dirent* d = readdir(dir)) {
    if (!wildMatch(pattern.c_str(), d->d_name)) continue;
    ++count;
    bytes += std::strlen(d->d_name);
  }
  names.reserve(count, bytes);
  rewinddir(dir);
  // A wildcard takes regular files only: a pipe, a device or a socket that happens to match
  // would wait for input that never comes. Named exactly, such a file is read as asked.
  while (dirent* d = readdir(dir)) {
    if (!wildMatch(pattern.c_str(), d->d_name)) continue;
    // The directory says what most entries are; the others (links among them) are looked up.
    const bool unknown = d->d_type == DT_UNKNOWN || d->d_type == DT_LNK;
    if (d->d_type == DT_REG || (unknown && isRegularFile(directory + d->d_name))) {
      names.add(d->d_name);
    }
  }
  closedir(dir);
  names.sortByBytes();
  return names;
}

// Whether the path can be opened for reading, with the system's reason when not. A regular
// file is opened and closed again; anything else (a pipe would wait for a writer, a port may
// act on an open) is only asked about.
bool canRead(const std::string& path, const struct stat& st, std::string* reason) {
  int error = 0;
  if (S_ISREG(st.st_mode)) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) {
      ::close(fd);
    } else {
      error = errno;
    }
  } else if (access(path.c_str(), R_OK) != 0) {
    error = errno;
  }
  if (error != 0) *reason = std::strerror(error);
  return error == 0;
}

// Why a specification matched nothing: the system's reason for a name or a directory that
// cannot be reached, else that no name matches.
std::string noMatchReason(const std::string& spec) {
  std::size_t slash = spec.rfind('/');
  std::string directory = slash == std::string::npos ? "." : spec.substr(0, slash + 1);
  std::string pattern = slash == std::string::npos ? spec : spec.substr(slash + 1);
  const bool wild = pattern.find_first_of("?*") != std::string::npos;
  struct stat st;
  const std::string& asked = wild ? directory : spec;
  if (stat(asked.c_str(), &st) != 0) return std::strerror(errno);
  if (!wild) return S_ISDIR(st.st_mode) ? "is a directory" : "not a file";
  if (access(directory.c_str(), R_OK | X_OK) != 0) return std::strerror(errno);
  return "no matching files";
}

bool isPrinterOutput(const PrinterStreams& s, const TextFile& file) {
  return s.identified && file.device() == s.device && file.inode() == s.inode;
}

void appendSpec(InputFiles& files, const std::string& piece, bool quote) {
  if (piece.empty()) return;
  if (quote) {
    files.fileSpecList += '"';
    for (char c : piece) {
      if (c == '"' || c == '\\') files.fileSpecList += '\\';
      files.fileSpecList += c;
    }
    files.fileSpecList += '"';
  } else {
    files.fileSpecList += piece;
  }
  files.fileSpecList += ' ';
}

}  // namespace

void NameList::reserve(std::size_t count, std::size_t bytes) {
  starts_.reserve(count);
  pool_.reserve(bytes + count);
}

void NameList::add(std::string_view name) {
  starts_.push_back(static_cast<std::uint32_t>(pool_.size()));
  pool_.append(name);
  pool_.push_back('\0');
}

void NameList::sortByBytes() {
  const char* pool = pool_.data();
  std::sort(starts_.begin(), starts_.end(), [pool](std::uint32_t a, std::uint32_t b) {
    return std::strcmp(pool + a, pool + b) < 0;
  });
}

void tellProblem(InputFiles& files, JobView& view, const std::string& name,
                 const std::string& reason) {
  std::vector<std::string>& told = files.toldProblems;
  if (std::find(told.begin(), told.end(), name) != told.end()) return;
  told.push_back(name);
  view.inputProblem(name, reason);
}

void appendFileSpec(InputFiles& files, const std::string& argument) {
  std::size_t start = 0;
  while (start <= argument.size()) {
    std::size_t comma = argument.find(',', start);
    if (comma == std::string::npos) comma = argument.size();
    std::string piece = argument.substr(start, comma - start);
    appendSpec(files, piece, needsQuotes(piece));
    start = comma + 1;
  }
}

void appendFileName(InputFiles& files, const std::string& path) {
  appendSpec(files, path == kStandardInputSpec ? "./-" : path, true);
}

std::vector<std::string> exactFileSpecs(const std::string& fileSpecList) {
  std::vector<std::string> specs;
  std::size_t cursor = 0;
  for (std::string spec; takeSpec(fileSpecList, cursor, spec);) {
    std::size_t slash = spec.rfind('/');
    std::size_t last = slash == std::string::npos ? 0 : slash + 1;
    if (spec != kStandardInputSpec && last < spec.size() &&
        spec.find_first_of("?*", last) == std::string::npos) {
      specs.push_back(spec);
    }
  }
  return specs;
}

bool readsStandardInput(const std::string& fileSpecList) {
  std::size_t cursor = 0;
  for (std::string spec; takeSpec(fileSpecList, cursor, spec);) {
    if (spec == kStandardInputSpec) return true;
  }
  return false;
}

std::string firstFileName(const InputFiles& files) {
  std::size_t cursor = 0;
  for (std::string spec; takeSpec(files.fileSpecList, cursor, spec);) {
    const NameList names = search(spec);
    if (!names.empty()) return files.shownName.empty() ? std::string(names[0]) : files.shownName;
  }
  return {};
}

InputSurvey surveyInputs(const InputFiles& files,
                         const std::function<void(const InputSurvey::Input&)>& each) {
  InputSurvey survey;
  auto readable = [&](const InputSurvey::Input& in) {
    ++survey.readable;
    if (each) each(in);
  };
  std::size_t cursor = 0;
  for (std::string spec; takeSpec(files.fileSpecList, cursor, spec);) {
    survey.anySpecification = true;
    if (spec == kStandardInputSpec) {
      struct stat st;
      InputSurvey::Input in{spec, true};
      if (fstat(STDIN_FILENO, &st) == 0) {
        in.device = st.st_dev;
        in.inode = st.st_ino;
      }
      readable(in);
      continue;
    }
    const NameList names = search(spec);
    if (names.empty()) survey.problems.emplace_back(spec, noMatchReason(spec));
    const std::size_t slash = spec.rfind('/');
    const bool wild =
        spec.find_first_of("?*", slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string path = makeInputPath(spec, names[i]);
      struct stat st;
      std::string reason;
      if (stat(path.c_str(), &st) != 0) {
        survey.problems.emplace_back(path, std::strerror(errno));
      } else if (!canRead(path, st, &reason)) {
        survey.problems.emplace_back(path, reason);
      } else {
        readable({path, !wild, st.st_dev, st.st_ino});
      }
    }
  }
  return survey;
}

Stamp fileStamp(const InputFiles& files) {
  const FileEntry& entry = files.findBlock;
  Stamp s = stampOf(entry.modified);
  s.name = toInternal(files.shownName.empty() ? entry.name : files.shownName);
  s.path = files.shownName.empty() ? toInternal(files.standardInput ? entry.name : files.inputPath)
                                   : s.name;
  s.size = entry.size;
  return s;
}

std::string makeInputPath(const std::string& spec, std::string_view name) {
  std::size_t slash = spec.rfind('/');
  std::string path = slash == std::string::npos ? std::string() : spec.substr(0, slash + 1);
  return path.append(name);
}

TextFile* nextInputFile(InputFiles& f, ReaderState& reader, const PrinterStreams& printer,
                        JobView& view) {
  reader.inputFile = nullptr;
  TextFile& file = reader.files[0];
  for (;;) {
    if (f.searchDone) {
      if (!takeSpec(f.fileSpecList, f.specCursor, f.currentSpec)) return nullptr;
      view.specificationBegins(f.currentSpec);
      f.matches = search(f.currentSpec);
      f.nextMatch = 0;
      f.searchDone = f.matches.empty();
      if (f.searchDone) {
        view.noMatchingFiles();
        tellProblem(f, view, f.currentSpec, noMatchReason(f.currentSpec));
        continue;
      }
    }
    const std::string_view name = f.matches[f.nextMatch++];
    f.searchDone = f.nextMatch >= f.matches.size();
    f.standardInput = f.currentSpec == kStandardInputSpec;
    f.inputPath = f.standardInput ? f.currentSpec : makeInputPath(f.currentSpec, name);
    view.fileBegins(f.inputPath);
    if (reader.regularFilesOnly && (f.standardInput || !namesRegularFile(f.inputPath))) {
      file.close();
      return &file;
    }
    errno = 0;
    if (!(f.standardInput ? file.openStandardInput() : file.open(f.inputPath))) {
      const int error = errno;
      tellProblem(f, view, f.inputPath, error ? std::strerror(error) : "cannot be read");
      continue;
    }
    // The file's entry as it stands when it is opened. Standard input has no entry: it is as
    // old as the run, and its size grows as it is read.
    f.findBlock.name = name;
    f.findBlock.size = f.standardInput ? 0 : file.size();
    f.findBlock.modified = f.standardInput ? f.started : file.modified();
    if (isPrinterOutput(printer, file)) {
      file.close();
      continue;
    }
    reader.includeStack[0] = &file;
    reader.inputFile = &file;
    return &file;
  }
}
