// The filter's arguments and the job's options, and its end as status lines. The job itself is
// the program's own (job/job.h), printed to standard output.
#include "cups_filter/filter.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <sstream>

#include "base/termination.h"
#include "devices/stdout_device.h"
#include "job/command_line.h"
#include "job/job.h"
#include "job/run.h"
#include "platform/device.h"
#include "platform/devices.h"

namespace {

struct Choice {
  const char* value;
  void (*apply)(Settings&);
};

struct JobOption {
  const char* name;
  const Choice* choices;
  std::size_t count;
  bool list = false;  // a comma-separated list, of which the first known value counts
};

template <std::size_t N>
constexpr JobOption option(const char* name, const Choice (&choices)[N], bool list = false) {
  return {name, choices, N, list};
}

// The nearest grid of rows x columns to each count CUPS offers. A box two columns wide keeps
// about 80 characters a line on Letter and A4, so 2 and 6 stand side by side in two columns.
constexpr Choice kNumberUp[] = {
    {"1", [](Settings& s) { s.rows = 1, s.columns = 1; }},
    {"2", [](Settings& s) { s.rows = 1, s.columns = 2; }},
    {"4", [](Settings& s) { s.rows = 2, s.columns = 2; }},
    {"6", [](Settings& s) { s.rows = 3, s.columns = 2; }},
    {"9", [](Settings& s) { s.rows = 3, s.columns = 3; }},
    {"16", [](Settings& s) { s.rows = 4, s.columns = 4; }},
};

// The PPD's page sizes, and the names IPP gives the same papers.
constexpr Choice kPaper[] = {
    {"Letter", [](Settings& s) { s.paperSize = 1; }},
    {"na_letter_8.5x11in", [](Settings& s) { s.paperSize = 1; }},
    {"Executive", [](Settings& s) { s.paperSize = 2; }},
    {"na_executive_7.25x10.5in", [](Settings& s) { s.paperSize = 2; }},
    {"Legal", [](Settings& s) { s.paperSize = 3; }},
    {"na_legal_8.5x14in", [](Settings& s) { s.paperSize = 3; }},
    {"A4", [](Settings& s) { s.paperSize = 4; }},
    {"iso_a4_210x297mm", [](Settings& s) { s.paperSize = 4; }},
};

constexpr Choice kSides[] = {
    {"one-sided", [](Settings& s) { s.sides = Sides::Both; }},
    {"two-sided-long-edge", [](Settings& s) { s.sides = Sides::DuplexSideEdge; }},
    {"two-sided-short-edge", [](Settings& s) { s.sides = Sides::DuplexTopEdge; }},
};

constexpr Choice kDuplex[] = {
    {"None", [](Settings& s) { s.sides = Sides::Both; }},
    {"DuplexNoTumble", [](Settings& s) { s.sides = Sides::DuplexSideEdge; }},
    {"DuplexTumble", [](Settings& s) { s.sides = Sides::DuplexTopEdge; }},
};

constexpr Choice kPageSet[] = {
    {"all",
     [](Settings& s) {
       if (s.sides == Sides::OddOnly || s.sides == Sides::EvenOnly) s.sides = Sides::Both;
     }},
    {"odd", [](Settings& s) { s.sides = Sides::OddOnly; }},
    {"even", [](Settings& s) { s.sides = Sides::EvenOnly; }},
};

// In this order, so that the PPD's own choices (PageSize, Duplex), which the server derives from
// the standard ones, have the last word, and odd or even sides win over two-sided printing: the
// program prints one or the other.
constexpr JobOption kJobOptions[] = {
    option("media", kPaper, true), option("PageSize", kPaper),   option("sides", kSides),
    option("Duplex", kDuplex),     option("page-set", kPageSet), option("number-up", kNumberUp),
};

constexpr const char* kProgramOptions = "tilo-options";

const Choice* findChoice(const JobOption& o, const std::string& value) {
  for (std::size_t i = 0; i < o.count; ++i) {
    if (strcasecmp(o.choices[i].value, value.c_str()) == 0) return &o.choices[i];
  }
  return nullptr;
}

std::string knownValues(const JobOption& o) {
  std::string known;
  for (std::size_t i = 0; i < o.count; ++i) {
    known += std::string(i ? ", " : "") + o.choices[i].value;
  }
  return known;
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  for (std::istringstream in(text); std::getline(in, part, separator);) parts.push_back(part);
  return parts;
}

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> found;
  std::istringstream in(text);
  for (std::string word; in >> word;) found.push_back(word);
  return found;
}

char upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// -No and a letter of the program's negations; -N with anything else names a font file, the
// empty name too. A negation that the program gains and this list lacks is taken for a name and
// left out: the safe side.
bool namesFontFile(const std::string& word) {
  if (upper(word[1]) != 'N') return false;
  const bool negation = word.size() >= 4 && upper(word[2]) == 'O' &&
                        std::strchr("BEFGJMOPRWZ", upper(word[3])) != nullptr;
  return !negation;
}

// The program's options that name a file, a device or a path. The job's user is not the
// server's: such an option is left out, unlooked at, and the job prints with the rest.
struct RefusedOption {
  const char* shown;  // how the warning names it: never with its argument
  bool (*matches)(const std::string& word);
  const char* why;
};

constexpr RefusedOption kRefusedOptions[] = {
    {"-D", [](const std::string& w) { return upper(w[1]) == 'D'; },
     "the job goes to the queue's printer"},
    {"-N", namesFontFile, "the job prints with the fonts of the filter's own settings"},
    {"--render", [](const std::string& w) { return w.starts_with("--render"); },
     "the job prints its own document"},
};

// tilo-options sets how the document prints, nothing else: a file name would print a file of
// the server's, and a device would write where the job must not go. A refused option gives one
// warning for its kind, however often the job names it.
bool checkProgramOptions(const std::vector<std::string>& options, std::string* error,
                         std::vector<std::string>* warnings, std::vector<std::string>* kept) {
  bool warned[std::size(kRefusedOptions)] = {};
  for (const std::string& word : options) {
    if (word.size() < 2 || word[0] != '-' || word == "--help" || word == "--version") {
      *error = std::string(kProgramOptions) + ": " + word +
               " is not an option for a print job; the job prints its own document only";
      return false;
    }
    const RefusedOption* refused = nullptr;
    for (const RefusedOption& r : kRefusedOptions) {
      if (r.matches(word)) {
        refused = &r;
        break;
      }
    }
    if (!refused) {
      kept->push_back(word);
      continue;
    }
    bool& done = warned[refused - kRefusedOptions];
    if (!done) {
      warnings->push_back(std::string(kProgramOptions) + ": " + refused->shown +
                          " is left out: " + refused->why);
    }
    done = true;
  }
  return true;
}

// Standard output: the next filter of the queue, or the backend that sends the job on.
// Standard output as the program's "-" makes it, with the reason a print server gives.
class StandardOutput : public StdoutDevice {
 protected:
  void writeFailed(int error) override {
    setNote("standard output: " + std::string(std::strerror(error)) +
            "; the print server stopped taking the job");
  }
};

}  // namespace

bool applyJobOptions(const std::string& options, Settings& settings,
                     std::vector<std::string>* programOptions, std::string* error) {
  cups_option_t* parsed = nullptr;
  const int count = cupsParseOptions(options.c_str(), 0, &parsed);
  bool ok = true;
  for (const JobOption& o : kJobOptions) {
    const char* value = cupsGetOption(o.name, count, parsed);
    if (!value) continue;
    const Choice* choice = nullptr;
    for (const std::string& part : o.list ? split(value, ',') : std::vector<std::string>{value}) {
      if ((choice = findChoice(o, part))) break;
    }
    if (!choice) {
      *error = std::string(o.name) + "=" + value + " is not a value the filter knows (" +
               knownValues(o) + ")";
      ok = false;
      break;
    }
    choice->apply(settings);
  }
  if (const char* value = cupsGetOption(kProgramOptions, count, parsed); ok && value) {
    for (const std::string& word : words(value)) programOptions->push_back(word);
  }
  cupsFreeOptions(count, parsed);
  return ok;
}

bool prepareFilterRun(Run& run, int argc, const char* const* argv, std::string* error,
                      std::vector<std::string>* warnings) {
  if (argc < 6 || argc > 7) {
    *error = std::string("Usage: ") + (argc > 0 ? argv[0] : "tilo-cups") +
             " job-id user title copies options [file]";
    return false;
  }
  if (argc == 7) {
    // A file that cannot be read would be skipped as the program skips such files, and the job
    // would print nothing and still succeed.
    const int fd = open(argv[6], O_RDONLY | O_CLOEXEC);
    struct stat st;
    const bool readable = fd >= 0 && fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    const int why = fd < 0 ? errno : EISDIR;
    if (fd >= 0) close(fd);
    if (!readable) {
      *error = std::string("Unable to open ") + argv[6] + ": " + std::strerror(why);
      return false;
    }
  }
  // The server makes no copies of a filtered job: the printer makes them, each page as often
  // as asked, as PCL printers do.
  char* end = nullptr;
  errno = 0;
  const long copies = std::strtol(argv[4], &end, 10);
  if (end == argv[4] || *end != '\0' || errno != 0 || copies < 1 || copies > 32767) {
    *error = std::string("copies ") + argv[4] + " is not a number of copies (1-32767)";
    return false;
  }
  const char* program[] = {argv[0]};
  loadSettings(run, 1, program);
  run.settings.copies = static_cast<int>(copies);
  std::vector<std::string> options;
  if (!applyJobOptions(argv[5], run.settings, &options, error)) return false;
  std::vector<std::string> kept;
  if (!checkProgramOptions(options, error, warnings, &kept)) return false;
  std::vector<const char*> optionArgv = {argv[0]};
  for (const std::string& o : kept) optionArgv.push_back(o.c_str());
  parseCommandLine(run, static_cast<int>(optionArgv.size()), optionArgv.data());

  run.settings.showMenu = false;
  run.settings.textOpensFiles = false;
  // A queue on a printer that takes PDF gets the job as the pictures of its sides.
  const char* final = std::getenv("FINAL_CONTENT_TYPE");
  const bool pdf = final && std::strcmp(final, "application/pdf") == 0;
  run.settings.deviceName = pdf ? std::string("pdf:-") : std::string(1, '-');
  run.files.shownName = argv[3];
  if (argc == 7) {
    appendFileName(run.files, argv[6]);
  } else {
    appendFileSpec(run.files, kStandardInputSpec);
  }
  return true;
}

void addStandardOutputKind() {
  addDeviceKind({"-",
                 [](const std::string&) -> std::unique_ptr<Device> {
                   return std::make_unique<StandardOutput>();
                 },
                 true});
}

void logLines(std::FILE* log, const char* prefix, const std::string& text) {
  for (const std::string& line : split(text, '\n')) {
    std::fprintf(log, "%s: %s\n", prefix, line.c_str());
  }
  std::fflush(log);
}

int finishFilterRun(const Termination& end, std::FILE* log) {
  const bool completed = end.code == 0 && end.text.empty();
  logLines(log, completed ? "INFO" : "ERROR", terminationOutput(end));
  return completed ? 0 : 1;
}

void FilterLog::fontDownload(std::string_view status) {
  logLines(log_, "INFO", std::string(status));
}

void FilterLog::userLine(const std::string& line) {
  logLines(log_, "INFO", line);
}

void FilterLog::dotCommandRefused(std::string_view keyword) {
  // Once a kind of command for the document: a text of many such lines would flood the log.
  const std::string kind(keyword);
  for (const std::string& k : refused_) {
    if (k == kind) return;
  }
  refused_.push_back(kind);
  logLines(
      log_, "WARNING",
      "." + kind + " lines that name a file are skipped: the text of a print job opens no file");
}
