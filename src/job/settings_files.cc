// Settings files: each line goes through the command line's own option table as one argument, so
// every option the command line knows is a setting here. A save compares the line of each
// setting with its line beneath the user's file: a setting whose line is the same there needs
// none.
#include "job/settings_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/termination.h"
#include "job/command_line.h"
#include "platform/replace_file.h"
#include "platform/retry.h"
#include "platform/system_names.h"
#include "platform/text_encoding.h"

namespace {

constexpr const char* kSystemSettings = "/etc/tilo/settings";

constexpr const char* kNewFileHeader =
    "# tilo's settings: one option a line, as on the command line (tilo --help lists them).\n"
    "# Lines that begin with # are comments. Saving the settings (F5, or tilo --save) keeps\n"
    "# the comments and writes the options that differ from the defaults.\n";

// What some editors put before the first line of a UTF-8 file.
constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";

enum class Reading { Read, Absent, Failed };

// The whole file; Absent when there is none, Failed with errno set when it cannot be read. A
// pipe of that name never makes the run wait for a writer.
Reading readWholeFile(const std::string& path, std::string* contents) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? Reading::Absent : Reading::Failed;
  contents->clear();
  char buffer[8192];
  for (;;) {
    const ssize_t n = retryInterrupted([&] { return read(fd, buffer, sizeof buffer); });
    if (n < 0) {
      const int error = errno;
      close(fd);
      errno = error;
      return Reading::Failed;
    }
    if (n == 0) break;
    contents->append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return Reading::Read;
}

// A line without the blanks and tabs around it and its carriage return (a file from DOS).
std::string_view trimmed(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const std::size_t last = line.find_last_not_of(" \t\r");
  return line.substr(first, last - first + 1);
}

bool isComment(std::string_view line) {
  return line.empty() || line[0] == '#';
}

// The lines of a text, each without its line end; a last line without one counts too.
std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Ends the run for line `number` of the file: "PATH:N: LINE: WHAT" and the note under it.
[[noreturn]] void badLine(int code, const std::string& path, int number, std::string_view line,
                          const std::string& what, const std::string& note = {}) {
  std::string message = shownContext(path) + ":" + std::to_string(number) + ": " +
                        shownContext(line) + ": " + what + "\n";
  if (!note.empty()) message += note + "\n";
  terminateWithMessage(code, message, line);
}

// The setting lines after one argument applied over the settings; false when it is bad.
bool linesWith(const Settings& settings, const SourceStyles& styles, const std::string& arg,
               std::vector<std::string>* lines) {
  Settings scratch = settings;
  auto scratchStyles = std::make_unique<SourceStyles>();
  scratchStyles->requested = styles.requested;
  scratchStyles->language = styles.language;
  scratchStyles->highlighter = styles.highlighter;
  try {
    applySetting(scratch, *scratchStyles, arg.c_str());
  } catch (const Termination&) {
    return false;
  }
  *lines = settingLines(scratch, scratchStyles->requested, scratchStyles->language);
  return true;
}

// Whether a line holds several options ("-C2 -R3", "-NoG -W"): read as one argument, as the
// command line reads it, it gives what its first word gives, and the rest would count for
// nothing without a word. An option whose text may hold blanks (-Dmy -printer) takes them.
bool severalOptions(const Settings& settings, const SourceStyles& styles, const std::string& line) {
  const std::size_t blank = line.find_first_of(" \t");
  if (blank == std::string::npos) return false;
  const std::size_t next = line.find_first_not_of(" \t", blank);
  if (next == std::string::npos || line[next] != '-') return false;
  std::vector<std::string> whole, first;
  return linesWith(settings, styles, line, &whole) &&
         linesWith(settings, styles, line.substr(0, blank), &first) && whole == first;
}

// Applies one line of a file, or ends the run with a message that says where it stands.
void applyLine(Settings& settings, SourceStyles& styles, OptionSource& source,
               const std::string& path, int number, const std::string& line) {
  switch (argumentKind(line)) {
    case ArgumentKind::FileSpec:
      badLine(kBadSettingsFile, path, number, line,
              "a settings file names no files to print, only options, one a line");
    case ArgumentKind::Action:
      badLine(kBadSettingsFile, path, number, line,
              "not a setting: --help, --version and --save belong on the command line");
    case ArgumentKind::Setting:
      break;
  }
  if (severalOptions(settings, styles, line)) {
    badLine(kBadSettingsFile, path, number, line,
            "one option a line: the rest of the line would count for nothing");
  }
  try {
    applySetting(settings, styles, line.c_str(), source);
  } catch (const Termination& t) {
    if (!t.text.empty()) {
      std::string text = t.text;
      while (!text.empty() && text.back() == '\n') text.pop_back();
      badLine(t.code, path, number, line, text);
    }
    badLine(t.code, path, number, line, terminationMessage(t.code), t.note);
  }
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::string number(const char* option, int value) {
  return option + std::to_string(value);
}

std::string flag(bool on, const char* yes, const char* no) {
  return on ? yes : no;
}

// The text without the blanks that pad it.
std::string_view unpadded(const char* text) {
  std::string_view t(text);
  const std::size_t last = t.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : t.substr(0, last + 1);
}

const char* sidesName(Sides sides) {
  switch (sides) {
    case Sides::DuplexSideEdge:
      return "duplex-side";
    case Sides::DuplexTopEdge:
      return "duplex-top";
    case Sides::OddOnly:
      return "odd";
    case Sides::EvenOnly:
      return "even";
    case Sides::Both:
      break;
  }
  return "both";
}

std::string fontLine(const Settings& s) {
  if (!userFontInUse(s)) return "--builtin-font";
  const std::string_view name = unpadded(s.userFontFile);
  // -No followed by a negation's letter is the negation: such a name is given from here.
  const bool likeNegation = name.size() >= 2 && (name[0] == 'o' || name[0] == 'O') &&
                            std::strchr("BEFGJMOPRWZbefgjmoprwz", name[1]) != nullptr;
  return std::string(likeNegation ? "-N./" : "-N") + std::string(name);
}

// A line the file can hold: reading it back gives the same value.
bool fitsOnALine(std::string_view line) {
  return line.find_first_of("\n\r") == std::string_view::npos && trimmed(line) == line;
}

}  // namespace

std::string systemSettingsPath() {
  const char* path = secure_getenv(kSystemSettingsVariable);
  return path && path[0] != '\0' ? path : kSystemSettings;
}

std::string userSettingsPath() {
  const std::string config = configFolder();
  if (config.empty()) return "";
  return config + (config.back() == '/' ? "" : "/") + "tilo/settings";
}

bool applySettingsFile(Settings& settings, SourceStyles& styles, const std::string& path) {
  std::string text;
  switch (readWholeFile(path, &text)) {
    case Reading::Absent:
      return false;
    case Reading::Failed:
      terminateWithMessage(kBadSettingsFile,
                           shownContext(path) + ": " + std::strerror(errno) + "\n", path);
    case Reading::Read:
      break;
  }
  if (startsWith(text, kByteOrderMark)) text.erase(0, kByteOrderMark.size());
  int number = 0;
  OptionSource source;  // the file's header lines follow each other
  for (std::string_view raw : linesOf(text)) {
    ++number;
    const std::string_view line = trimmed(raw);
    if (isComment(line)) continue;
    applyLine(settings, styles, source, path, number, std::string(line));
  }
  return true;
}

void applySettingsFiles(Settings& settings, SourceStyles& styles, SettingsFiles which,
                        SettingsLayers& layers) {
  if (which != SettingsFiles::None) applySettingsFile(settings, styles, systemSettingsPath());
  layers.beneath = settings;
  layers.highlightBeneath = styles.requested;
  layers.languageBeneath = styles.language;
  layers.userPath.clear();
  layers.userFileRead = false;
  if (which != SettingsFiles::SystemAndUser) return;
  layers.userPath = userSettingsPath();
  if (!layers.userPath.empty()) {
    layers.userFileRead = applySettingsFile(settings, styles, layers.userPath);
  }
}

std::vector<std::string> settingLines(const Settings& s, bool highlight,
                                      std::string_view language) {
  std::vector<std::string> lines = {
      number("-C", s.columns),
      number("-R", s.rows),
      flag(s.zigzag, "-Z", "-NoZ"),
      flag(s.gridLines, "-G", "-NoG"),
      number("-ML", s.leftMargin),
      number("-MR", s.rightMargin),
      number("-MT", s.topMargin),
      number("-MB", s.bottomMargin),
      s.paperSize >= 1 && s.paperSize <= 4 ? number("-S", s.paperSize)
                                           : number("--paper=", s.paperSize),
      std::string("--sides=") + sidesName(s.sides),
      flag(s.wrap, "-W", "-NoW"),
      flag(s.truncate, "--truncate", "--no-truncate"),
      flag(s.justify, "-J", "-NoJ"),
      flag(s.proportional, "--proportional", "--no-proportional"),
      number("-L", s.leading),
      number("--grey-bars=", s.greyBarLines),
      flag(s.breakOnNewFile, "-B", "-NoB"),
      number("-T", s.tabSize),
      flag(s.respectFormfeeds, "-F", "-NoF"),
      flag(s.doubleSpaced, "-2", "-1"),
      flag(s.dotCommands, "--dot-commands", "--no-dot-commands"),
      flag(s.numbers, "--numbers", "--no-numbers"),
      textEncodingOf(s.encoding) == TextEncoding::Auto ? std::string("--encoding=auto")
                                                       : "--encoding=" + s.encoding,
      !highlight         ? std::string("--no-highlight")
      : language.empty() ? std::string("--highlight")
                         : "--highlight=" + std::string(language),
      "-D" + s.deviceName,
      flag(s.permanentFont, "-P", "-NoP"),
      flag(s.residentFont, "-R", "-NoR"),
      number("-I", s.fontId),
      fontLine(s),
      flag(s.showMenu, "-M", "-NoM"),
  };
  for (int n = 0; n < kHeaderLineCount; ++n) {
    lines.push_back("--header-line=" + std::to_string(n + 1) + ":" +
                    std::string(unpadded(s.headerLines.line[n].text)));
  }
  return lines;
}

std::string savedSettingsText(std::string_view old, const Settings& settings,
                              const SourceStyles& styles, const SettingsLayers& layers) {
  const std::vector<std::string> beneath =
      settingLines(layers.beneath, layers.highlightBeneath, layers.languageBeneath);
  const std::vector<std::string> now = settingLines(settings, styles.requested, styles.language);
  std::vector<bool> written(now.size(), false);
  // The settings beneath the user's file, or those of now, with the lines of `text` applied
  // over them in order, as a run reads them; the highlighting goes through the run's
  // highlighter. A line that fails is passed over.
  auto scratchStyles = std::make_unique<SourceStyles>();
  scratchStyles->highlighter = styles.highlighter;
  auto linesAfter = [&](bool overNow, std::string_view text, bool* applied) {
    Settings scratch = overNow ? settings : layers.beneath;
    scratchStyles->requested = overNow ? styles.requested : layers.highlightBeneath;
    scratchStyles->language = overNow ? styles.language : layers.languageBeneath;
    if (applied) *applied = true;
    for (std::string_view raw : linesOf(text)) {
      const std::string line(trimmed(raw));
      if (isComment(line) || argumentKind(line) != ArgumentKind::Setting) continue;
      try {
        applySetting(scratch, *scratchStyles, line.c_str());
      } catch (const Termination&) {
        if (applied) *applied = false;
      }
    }
    return settingLines(scratch, scratchStyles->requested, scratchStyles->language);
  };

  if (startsWith(old, kByteOrderMark)) old.remove_prefix(kByteOrderMark.size());
  std::string text = old.empty() ? kNewFileHeader : "";
  for (std::string_view raw : linesOf(old)) {
    const std::string line(trimmed(raw));
    bool applied = false;
    std::vector<std::string> overBeneath, overNow;
    if (!isComment(line) && argumentKind(line) == ArgumentKind::Setting) {
      overBeneath = linesAfter(false, line, &applied);
      overNow = linesAfter(true, line, nullptr);
    }
    // What the line sets: the settings it changes over those beneath or over those of now.
    std::vector<std::size_t> keys;
    for (std::size_t k = 0; applied && k < now.size(); ++k) {
      if (overBeneath[k] != beneath[k] || overNow[k] != now[k]) keys.push_back(k);
    }
    // Comments, lines that set nothing that a save writes (or fail) stay as they are.
    if (keys.empty()) {
      text += std::string(raw) + "\n";
      continue;
    }
    // A line that gives the values of now stays as the user wrote it; a line of one setting
    // gives way to the line of its value now; any other line goes, and what it set comes at the
    // end. A setting is written once.
    bool keep = true, change = true;
    for (std::size_t k : keys) {
      keep = keep && !written[k] && overBeneath[k] == now[k];
      change = change && !written[k];
    }
    if (keep) {
      text += std::string(raw) + "\n";
    } else if (keys.size() == 1 && change && now[keys[0]] != beneath[keys[0]]) {
      text += now[keys[0]] + "\n";
    } else {
      continue;
    }
    for (std::size_t k : keys) written[k] = true;
  }
  // The lines a setting still needs: read back, the text gives the settings of now.
  const std::vector<std::string> readBack = linesAfter(false, text, nullptr);
  for (std::size_t k = 0; k < now.size(); ++k) {
    if (readBack[k] != now[k]) text += now[k] + "\n";
  }
  return text;
}

bool saveUserSettings(const Settings& settings, const SourceStyles& styles, SettingsLayers& layers,
                      std::string* report) {
  const std::string& path = layers.userPath;
  auto fail = [&](const std::string& reason) {
    *report = (path.empty() ? std::string("Unable to save settings")
                            : "Unable to save settings in " + path) +
              ": " + reason;
    return false;
  };
  if (path.empty()) return fail("no home folder is known (HOME is not set)");
  const std::vector<std::string> now = settingLines(settings, styles.requested, styles.language);
  const std::vector<std::string> beneath =
      settingLines(layers.beneath, layers.highlightBeneath, layers.languageBeneath);
  for (std::size_t k = 0; k < now.size(); ++k) {
    if (now[k] != beneath[k] && !fitsOnALine(now[k])) {
      return fail("the line \"" + shownContext(now[k]) +
                  "\" would not read back the same (a line break, or blanks at its end)");
    }
  }
  std::string old;
  if (readWholeFile(path, &old) == Reading::Failed) return fail(std::strerror(errno));
  std::string reason;
  if (!makeFoldersFor(path, &reason) ||
      !replaceFileWhole(path, savedSettingsText(old, settings, styles, layers), &reason)) {
    return fail(reason);
  }
  layers.userFileRead = true;
  *report = "Settings saved in " + path;
  return true;
}
