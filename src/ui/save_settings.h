// Saving the settings as the defaults of later runs: into the user's own settings file, or into
// the settings block inside the program file (the running executable), found by its marker and
// sentinel and rewritten. Offsets are bytes from the start of the file.
#pragma once

#include <string>

struct FrontEnd;

enum class SaveTarget {
  UserFile,     // the user's settings file (job/settings_files.h)
  ProgramFile,  // the block of the program file
};

// Where a save goes now: the user's file when the user has one, or when the program file cannot
// take the settings (it cannot be read and written, or its block cannot hold them: line numbers,
// highlighting, a character set, a device or a font name beyond what it stores); the program file
// otherwise.
SaveTarget saveTarget(const FrontEnd& run);

// Saves the current settings where saveTarget says and reports where ("Settings saved in
// PATH") or which file and why not ("Unable to save settings in PATH: REASON"). The running
// program's settings stay as they are. A program file is replaced through a complete new copy
// of it (owner and mode bits kept); a program file without the block gets a note and one key.
void saveSettings(FrontEnd& run);
