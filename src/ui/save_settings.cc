// Saving the settings into the user's settings file or into the program file. Neither is ever
// written in place: a complete new copy is written beside it and renamed over it
// (platform/replace_file), so that a failure at any point, or a signal that ends the run, leaves
// the file as it was and nothing beside it.
#include "ui/save_settings.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/settings_block.h"
#include "base/termination.h"
#include "job/settings_files.h"
#include "platform/replace_file.h"
#include "platform/retry.h"
#include "platform/text_encoding.h"
#include "ui/front_end.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

constexpr const char* kSaved = "Settings saved in ";
constexpr const char* kNotSaved = "Unable to save settings";
constexpr std::size_t kStoredNameLength = 80;  // what the block keeps of the user font name

const char* const kUnrecognised[] = {
    "TILO does not recognize the contents of the TILO.EXE file on",
    "your disk and can not continue.  ",
    " ",
    "Note: a program file that was compressed with an executable",
    "file compression utility (CUBIT, EXEPACK, LZEXE or the like)",
    "must be uncompressed before the options are saved.  It can",
    "be compressed again afterwards.",
    " ",
    "Press any\376key.",
    nullptr,
};

// The whole of a regular file; false, with errno set, when it cannot be opened or read.
bool readProgramFile(const std::string& path, std::string& contents) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0;
  if (ok && !S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ok = false;
  }
  contents.clear();
  char buffer[65536];
  while (ok) {
    const ssize_t n = retryInterrupted([&] { return read(fd, buffer, sizeof buffer); });
    if (n < 0) ok = false;
    if (n <= 0) break;
    contents.append(buffer, static_cast<std::size_t>(n));
  }
  const int error = errno;
  close(fd);
  errno = error;
  return ok;
}

// The name without its trailing blanks, which are padding.
std::size_t nameLength(const char* name) {
  std::size_t n = std::strlen(name);
  while (n > 0 && name[n - 1] == ' ') --n;
  return n;
}

// A file without the block (a compressed program file): a note and one key.
void showUnrecognised(FrontEnd& run) {
  showMessageWindow(run, kUnrecognised, false);
  if (readKey(run.screen) == 0) readKey(run.screen);
}

// Whether the program file can be read and replaced by this user.
bool programFileWritable(const std::string& path) {
  char resolved[PATH_MAX];
  struct stat st;
  if (!realpath(path.c_str(), resolved) || stat(resolved, &st) != 0 || !S_ISREG(st.st_mode)) {
    return false;
  }
  const std::string target = resolved;
  const std::string folder = target.substr(0, target.rfind('/') + 1);
  return access(target.c_str(), R_OK | W_OK) == 0 && access(folder.c_str(), W_OK | X_OK) == 0;
}

// The block stores every setting of the run: the device by its table entry, the font name up
// to 80 characters, and none of the settings it has no room for (line numbers, highlighting, a
// character set).
bool blockHoldsTheSettings(const FrontEnd& run) {
  const Settings& s = run.settings;
  bool tableDevice = false;
  for (const char* name : deviceTable) {
    tableDevice = tableDevice || strcasecmp(name, s.deviceName.c_str()) == 0;
  }
  return tableDevice && !s.numbers && !run.styles.requested &&
         textEncodingOf(s.encoding) == TextEncoding::Auto &&
         nameLength(s.userFontFile) <= kStoredNameLength;
}

void saveIntoProgramFile(FrontEnd& run) {
  const std::string& path = run.programPath;
  std::string contents;
  if (!readProgramFile(path, contents)) {
    run.screenView.userLine(std::string(kNotSaved) + " in " + path + ": " + std::strerror(errno));
    return;
  }
  const std::size_t at = findSettingsBlock(contents, std::string_view(run.block, kMarkerSize));
  if (at == std::string::npos) {
    showUnrecognised(run);
    run.screenView.userLine(std::string(kNotSaved) + " in " + path +
                            ": it holds no settings block");
    return;
  }
  // The block in memory is the stored form of this run too: what it shows from there (the
  // title) is what was saved.
  encodeSettings(run.settings, run.block);
  contents.replace(at, kBlockSize, run.block, kBlockSize);
  std::string reason;
  run.screenView.userLine(replaceFileWhole(path, contents, &reason)
                              ? std::string(kSaved) + path
                              : std::string(kNotSaved) + " in " + path + ": " + reason);
}

}  // namespace

SaveTarget saveTarget(const FrontEnd& run) {
  const SettingsLayers& layers = run.layers;
  struct stat st;
  const bool userFile =
      layers.userFileRead || (!layers.userPath.empty() && lstat(layers.userPath.c_str(), &st) == 0);
  if (userFile || !programFileWritable(run.programPath) || !blockHoldsTheSettings(run)) {
    return SaveTarget::UserFile;
  }
  return SaveTarget::ProgramFile;
}

void saveSettings(FrontEnd& run) {
  if (saveTarget(run) == SaveTarget::ProgramFile) {
    saveIntoProgramFile(run);
    return;
  }
  std::string report;
  saveUserSettings(run.settings, run.styles, run.layers, &report);
  run.screenView.userLine(report);
}
