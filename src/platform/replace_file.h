// A file replaced whole: a complete new copy is written beside it under a temporary name,
// flushed to disk and renamed over it, so that a failure at any point, or a signal that ends the
// run, leaves the file as it was and nothing beside it. The copy is private to the user (0600)
// while it is written.
#pragma once

#include <string>

// The prefix of the temporary copies, in the folder of the file they replace.
inline constexpr const char* kReplacingCopyPrefix = ".tilo-save-";

// Replaces the file at `path` (through symbolic links: a link stays a link) with `contents`. An
// existing file keeps its owner, group and every mode bit, and is left alone when the user may
// not change it; a new file gets the mode of any new file (0666 less the umask). False, with the
// system's reason in *reason ("Permission denied"), when the file could not be replaced; the file
// is then as it was.
bool replaceFileWhole(const std::string& path, const std::string& contents, std::string* reason);

// Makes the folders of `path` (a file's path) that are missing, each private to the user (0700).
// False, with the reason, when one of them could not be made.
bool makeFoldersFor(const std::string& path, std::string* reason);
