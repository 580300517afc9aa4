// Settings of one's own: text files of options, one a line in the command line's syntax, with
// comments (#) and blank lines, read over the stored block in this order: the administrator's
// file (/etc/tilo/settings), then the user's ($XDG_CONFIG_HOME/tilo/settings, by default
// ~/.config/tilo/settings); the command line comes after them. A save writes the user's file:
// the settings that differ from what the block and the administrator's file give, as option
// lines, with the user's own comments kept.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/settings.h"
#include "textflow/source_styles.h"

// Which settings files a run reads over the stored block.
enum class SettingsFiles {
  None,           // the block alone
  System,         // the administrator's file: a print server's runs, which print for any user
  SystemAndUser,  // the administrator's, then the user's: the program's runs
};

// The environment variable that names the administrator's file in place of /etc/tilo/settings.
inline constexpr const char* kSystemSettingsVariable = "TILO_SYSTEM_SETTINGS";

// The administrator's file: $TILO_SYSTEM_SETTINGS, or /etc/tilo/settings.
std::string systemSettingsPath();
// The user's file in the configuration folder (platform/system_names: configFolder); "" when the
// user has no home that names one.
std::string userSettingsPath();

// What the settings files of a run gave: what a save into the user's file needs.
struct SettingsLayers {
  std::string userPath;       // the user's file; "" when none is known or the run reads none
  bool userFileRead = false;  // the user had one when the run began, or a save has made it
  // The settings of the block and the administrator's file, which the user's file changes.
  Settings beneath;
  bool highlightBeneath = false;
  std::string languageBeneath;
};

// Applies the options of the file at `path` in the order of its lines; false, with nothing
// applied, when there is no such file. A file that cannot be read ends the run with
// kBadSettingsFile; a bad line ends it with its option's code (kBadSettingsFile for a file name
// or an option that acts) and a message that names the file and the line.
bool applySettingsFile(Settings& settings, SourceStyles& styles, const std::string& path);

// Applies the files of `which`, in order, to settings decoded from the block, and notes in
// `layers` what a save needs.
void applySettingsFiles(Settings& settings, SourceStyles& styles, SettingsFiles which,
                        SettingsLayers& layers);

// The line of each setting, in a fixed order: the option that gives it its value in `settings`.
std::vector<std::string> settingLines(const Settings& settings, bool highlight,
                                      std::string_view language);

// The text of the user's file after a save. `old` is its text before ("" for a new file, which
// begins with a comment that says what it is). Comments, blank lines, lines that are no option
// that sets something and lines that set nothing a save writes stay as they stand; so does a
// line whose values are still those of now. Any other line of one setting becomes the line of
// its value now, or goes when the value is that of the settings beneath; a line of several goes.
// Lines come at the end for whatever the text would not give otherwise: read back over the
// settings beneath, it gives the settings of now.
std::string savedSettingsText(std::string_view old, const Settings& settings,
                              const SourceStyles& styles, const SettingsLayers& layers);

// Saves the settings into the user's file (layers.userPath), the file replaced whole and the
// folders made that it needs. The report says where, or which file and why not: "Settings
// saved in PATH", "Unable to save settings in PATH: REASON".
bool saveUserSettings(const Settings& settings, const SourceStyles& styles, SettingsLayers& layers,
                      std::string* report);
