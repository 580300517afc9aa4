// The filter's arguments and the job's options, and its end as status lines. The job itself is
// the program's own (job/job.h), printed to standard output.
#include "cups_filter/filter.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <sstream>

#include "base/settings_block.h"
#include "base/termination.h"
#include "cups_filter/job_options.h"
#include "devices/stdout_device.h"
#include "job/command_line.h"
#include "job/job.h"
#include "job/run.h"
#include "platform/device.h"
#include "platform/devices.h"
#include "render/render.h"

namespace {

constexpr const char* kProgramOptions = "tilo-options";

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
    {"--output", [](const std::string& w) { return w == "--output" || w.starts_with("--output="); },
     "the job goes to the queue's printer"},
    // The server counts the pages of a job by the copies it asked for (page logs, quotas).
    {"--copies", [](const std::string& w) { return w == "--copies" || w.starts_with("--copies="); },
     "the job's copies are the print server's copies option"},
};

// tilo-options sets how the document prints, nothing else: a file name would print a file of
// the server's, and a device would write where the job must not go. A refused option gives one
// warning for its kind, however often the job names it; a word that is no option one warning.
std::vector<std::string> programOptionsToApply(const std::vector<std::string>& options,
                                               std::vector<std::string>* warnings) {
  std::vector<std::string> kept;
  bool warned[std::size(kRefusedOptions)] = {};
  for (std::size_t i = 0; i < options.size(); ++i) {
    const std::string& word = options[i];
    if (word.size() < 2 || word[0] != '-' || word == "--help" || word == "--version") {
      warnings->push_back(std::string(kProgramOptions) + ": " + word +
                          " is left out: it is not an option; the job prints its own document");
      continue;
    }
    const RefusedOption* refused = nullptr;
    for (const RefusedOption& r : kRefusedOptions) {
      if (r.matches(word)) {
        refused = &r;
        break;
      }
    }
    // "--copies 3": the value of an option that must have one is the next word.
    const bool valueFollows = takesNextArgument(word) && i + 1 < options.size();
    if (!refused) {
      // one word for each option, as its settings file line would be
      kept.push_back(valueFollows ? word + "=" + options[++i] : word);
      continue;
    }
    if (valueFollows) ++i;  // left out with its option, unlooked at
    bool& done = warned[refused - kRefusedOptions];
    if (!done) {
      warnings->push_back(std::string(kProgramOptions) + ": " + refused->shown +
                          " is left out: " + refused->why);
    }
    done = true;
  }
  return kept;
}

// Applies one of the program's options to the run: "" when it took it, else why it is left out.
// The settings stay as they were when the option is refused.
std::string applyProgramOption(Run& run, const std::string& word, OptionSource& source) {
  Settings trial = run.settings;
  const bool requested = run.styles.requested;
  const std::string language = run.styles.language;
  try {
    applySetting(trial, run.styles, word.c_str(), source);
  } catch (const Termination& t) {
    run.styles.requested = requested;
    run.styles.language = language;
    return optionRefusal(t);
  }
  run.settings = trial;
  return "";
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

// A queue on a printer that takes PDF gets the job as the pictures of its sides.
bool pdfRequested() {
  const char* final = std::getenv("FINAL_CONTENT_TYPE");
  return final && std::strcmp(final, "application/pdf") == 0;
}

// The file's first bytes, at most `limit`; "" when it cannot be read.
std::string fileStart(const std::string& path, std::size_t limit) {
  std::string text;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  while (text.size() < limit) {
    const ssize_t n = read(fd, buffer, std::min(sizeof buffer, limit - text.size()));
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return text;
}

bool isBannerDescription(const std::string& text) {
  return text.starts_with("#CUPS-BANNER") || text.starts_with("#PDF-BANNER");
}

// The number of a spooled document from its file's name, dJJJJJ-NNN; 0 when it is not one.
int spooledDocumentNumber(const std::string& leaf, std::string* job) {
  const std::size_t dash = leaf.find('-');
  if (leaf.size() < 4 || leaf[0] != 'd' || dash == std::string::npos || dash < 2) return 0;
  for (std::size_t i = 1; i < leaf.size(); ++i) {
    if (i != dash && !std::isdigit(static_cast<unsigned char>(leaf[i]))) return 0;
  }
  if (dash + 1 == leaf.size() || leaf.size() - dash > 6) return 0;
  *job = leaf.substr(0, dash);
  return std::atoi(leaf.c_str() + dash + 1);
}

// A file of the filter's own in the temporary directory the server gives its filters, removed
// when the object goes: the text of a banner page, or standard input for a job printed more
// than once.
class TempText {
 public:
  ~TempText() {
    if (!path_.empty()) unlink(path_.c_str());
  }
  const std::string& path() const { return path_; }

  // Writes `text`, or what `from` holds to its end; false with the reason.
  bool make(const std::string& text, int from, std::string* error) {
    const char* dir = std::getenv("TMPDIR");
    path_ = std::string(dir && *dir ? dir : "/tmp") + "/tilo-cups-XXXXXX";
    const int fd = mkostemp(path_.data(), O_CLOEXEC);
    if (fd < 0) {
      *error = "Unable to make a temporary file in " + path_ + ": " + std::strerror(errno);
      path_.clear();
      return false;
    }
    bool ok = writeAll(fd, text.data(), text.size());
    char buffer[1 << 16];
    while (ok && from >= 0) {
      const ssize_t n = read(from, buffer, sizeof buffer);
      if (n == 0) break;
      if (n < 0 && errno == EINTR) continue;
      ok = n > 0 && writeAll(fd, buffer, static_cast<std::size_t>(n));
    }
    const int why = errno;
    ok = close(fd) == 0 && ok;
    if (!ok) *error = "Unable to keep the job in " + path_ + ": " + std::strerror(why);
    return ok;
  }

 private:
  static bool writeAll(int fd, const char* data, std::size_t n) {
    while (n > 0) {
      const ssize_t w = write(fd, data, n);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      data += w;
      n -= static_cast<std::size_t>(w);
    }
    return true;
  }

  std::string path_;
};

// The one device of a job printed as whole sets into one document (a PDF): each set's run opens
// a door to it; the first door opens the device, the last one's end ends it.
struct SharedOutput {
  std::unique_ptr<Device> device;
  bool opened = false;
  bool ok = false;
  bool lastSet = false;
};
SharedOutput* sharedOutput = nullptr;

class SetDoor : public Device {
 public:
  explicit SetDoor(SharedOutput& shared) : Device(shared.device->name()), shared_(shared) {}
  std::string filePath() const override { return shared_.device->filePath(); }
  bool open() override {
    if (!shared_.opened) shared_.ok = shared_.device->open();
    shared_.opened = true;
    return shared_.ok || fail();
  }
  bool write(const char* data, std::size_t n) override {
    return shared_.device->write(data, n) || fail();
  }
  bool mayWait() const override { return shared_.device->mayWait(); }
  bool end() override { return !shared_.lastSet || shared_.device->end() || fail(); }
  bool identity(dev_t* device, ino_t* inode) const override {
    return shared_.device->identity(device, inode);
  }
  std::string receipt() const override { return shared_.device->receipt(); }

 private:
  bool fail() {
    setNote(shared_.device->note());
    return false;
  }
  SharedOutput& shared_;
};

// How a banner page names what it shows, and where the filter finds each: the arguments, the
// options the server adds, the environment.
enum class From { Argument, Option, Environment, Time };
struct BannerField {
  const char* attribute;
  const char* label;
  From from;
  const char* where;  // the argument's number, the option's or the variable's name
};
constexpr BannerField kBannerFields[] = {
    {"job-id", "Job", From::Argument, "1"},
    {"job-name", "Title", From::Argument, "3"},
    {"job-originating-user-name", "User", From::Argument, "2"},
    {"job-originating-host-name", "Host", From::Option, "job-originating-host-name"},
    {"job-billing", "Billing", From::Option, "job-billing"},
    {"job-uuid", "Job UUID", From::Option, "job-uuid"},
    {"printer-name", "Printer", From::Environment, "PRINTER"},
    {"printer-info", "Description", From::Environment, "PRINTER_INFO"},
    {"printer-location", "Location", From::Environment, "PRINTER_LOCATION"},
    {"time-at-creation", "Submitted", From::Time, "time-at-creation"},
    {"time-at-processing", "Printed", From::Time, "time-at-processing"},
};

std::string bannerValue(const BannerField& field, const char* const* argv,
                        const std::string& options) {
  std::vector<std::string> values;
  switch (field.from) {
    case From::Argument: {
      // The job as lpstat names it: QUEUE-ID.
      const std::string value = argv[std::atoi(field.where)];
      const char* printer = std::getenv("PRINTER");
      const bool job = std::strcmp(field.attribute, "job-id") == 0;
      return job && printer ? std::string(printer) + "-" + value : value;
    }
    case From::Environment: {
      const char* value = std::getenv(field.where);
      return value ? value : "";
    }
    case From::Option:
    case From::Time:
      values = optionValues(options, field.where);
      break;
  }
  if (values.empty() || values.back().empty()) return "";
  if (field.from == From::Option) return values.back();
  char* end = nullptr;
  const std::time_t when = static_cast<std::time_t>(std::strtoll(values.back().c_str(), &end, 10));
  std::tm local{};
  char text[64];
  if (*end != '\0' || !localtime_r(&when, &local) ||
      std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0) {
    return "";
  }
  return text;
}

}  // namespace

bool readFilterArguments(int argc, const char* const* argv, FilterDocument* document,
                         std::string* error) {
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
  // The server makes no copies of a filtered job: the filter makes them, or has the printer
  // make them.
  char* end = nullptr;
  errno = 0;
  const long copies = std::strtol(argv[4], &end, 10);
  if (end == argv[4] || *end != '\0' || errno != 0 || copies < 1 || copies > 32767) {
    *error = std::string("copies ") + argv[4] + " is not a number of copies (1-32767)";
    return false;
  }
  document->file = argc == 7 ? argv[6] : "";
  document->owner = argv[2];
  document->name = documentName(argv[5], document->file, argv[3]);
  document->copies = static_cast<int>(copies);
  document->collate = collatedCopies(argv[5]);
  const char* type = std::getenv("CONTENT_TYPE");
  document->banner = type && (std::strcmp(type, "application/vnd.cups-banner") == 0 ||
                              std::strcmp(type, "application/vnd.cups-pdf-banner") == 0);
  return true;
}

void prepareDocumentRun(Run& run, const char* program, const std::string& jobOptions,
                        const FilterDocument& document, std::vector<std::string>* warnings) {
  const char* programArgv[] = {program};
  loadSettings(run, 1, programArgv, SettingsFiles::System);  // the administrator's, never a user's
  run.settings.copies = document.copies;
  // The queue's defaults, then the job's options on top of them.
  JobRequest request;
  const std::string defaults = queueDefaults(std::getenv("PPD"), &request.warnings);
  applyJobOptions(defaults, run.settings, &request);
  applyJobOptions(jobOptions, run.settings, &request);
  warnings->insert(warnings->end(), request.warnings.begin(), request.warnings.end());
  if (!request.highlight.empty()) {
    OptionSource own;
    const std::string why = applyProgramOption(run, request.highlight, own);
    if (!why.empty() && request.highlightAskedBy == "prettyprint") {
      warnings->push_back("prettyprint: the document prints without highlighting: " + why);
    } else if (!why.empty()) {
      warnings->push_back(request.highlightAskedBy + " is left out: " + why);
    }
  }
  bool leading = false;
  OptionSource source;  // the header lines of tilo-options follow each other
  for (const std::string& word : programOptionsToApply(request.programOptions, warnings)) {
    const std::string why = applyProgramOption(run, word, source);
    if (!why.empty()) {
      warnings->push_back(std::string(kProgramOptions) + ": " + word + " is left out: " + why);
    } else {
      leading = leading || upper(word[1]) == 'L';
    }
  }
  // The leading of tilo-options wins over lpi.
  if (!leading) {
    request.warnings.clear();
    applyLinePitch(run.settings, &request);
    warnings->insert(warnings->end(), request.warnings.begin(), request.warnings.end());
  }

  run.settings.showMenu = false;
  run.settings.textOpensFiles = false;
  run.settings.deviceName = pdfRequested() ? std::string("pdf:-") : std::string(1, '-');
  run.headers.owner = document.owner;
  run.files.shownName = document.name;
  if (!document.file.empty()) {
    appendFileName(run.files, document.file);
  } else {
    appendFileSpec(run.files, kStandardInputSpec);
  }
}

bool prepareFilterRun(Run& run, int argc, const char* const* argv, std::string* error,
                      std::vector<std::string>* warnings) {
  FilterDocument document;
  if (!readFilterArguments(argc, argv, &document, error)) return false;
  prepareDocumentRun(run, argv[0], argv[5], document, warnings);
  return true;
}

std::vector<std::string> optionValues(const std::string& options, const std::string& name) {
  // The options as the library parses them: name=value or a bare name (true; noname false),
  // values quoted with ' or ", a backslash taking the next character as it is, {} around a
  // collection.
  std::vector<std::string> values;
  const std::size_t n = options.size();
  std::size_t i = 0;
  auto blank = [&](std::size_t at) {
    return std::isspace(static_cast<unsigned char>(options[at])) != 0;
  };
  while (i < n) {
    while (i < n && blank(i)) ++i;
    const std::size_t start = i;
    while (i < n && !blank(i) && options[i] != '=') ++i;
    std::string key = options.substr(start, i - start);
    std::string value = "true";
    if (i < n && options[i] == '=') {
      value.clear();
      ++i;
      int depth = 0;
      while (i < n && (depth > 0 || !blank(i))) {
        const char c = options[i];
        if (c == '\\' && i + 1 < n) {
          value += options[i + 1];
          i += 2;
        } else if ((c == '\'' || c == '"') && depth == 0) {
          for (++i; i < n && options[i] != c; ++i) {
            if (options[i] == '\\' && i + 1 < n) ++i;
            value += options[i];
          }
          ++i;
        } else {
          depth += c == '{' ? 1 : c == '}' && depth > 0 ? -1 : 0;
          value += c;
          ++i;
        }
      }
    } else if (key.size() > 2 && strncasecmp(key.c_str(), "no", 2) == 0) {
      key.erase(0, 2);
      value = "false";
    }
    if (!key.empty() && strcasecmp(key.c_str(), name.c_str()) == 0) values.push_back(value);
  }
  return values;
}

bool collatedCopies(const std::string& options) {
  const std::vector<std::string> collate = optionValues(options, "collate");
  bool collated = !collate.empty() && strcasecmp(collate.back().c_str(), "true") == 0;
  const std::vector<std::string> handling = optionValues(options, "multiple-document-handling");
  if (!handling.empty()) {
    collated = strcasecmp(handling.back().c_str(), "separate-documents-uncollated-copies") != 0;
  }
  return collated;
}

std::string documentName(const std::string& options, const std::string& file,
                         const std::string& title) {
  const std::vector<std::string> names = optionValues(options, "document-name-supplied");
  const std::size_t slash = file.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string(".") : file.substr(0, slash);
  std::string job;
  int number = spooledDocumentNumber(file.substr(slash + 1), &job);
  // A start banner is the job's first file, and the documents follow it.
  if (number > 1 && isBannerDescription(fileStart(dir + "/" + job + "-001", 16))) --number;
  if (number < 1 || static_cast<std::size_t>(number) > names.size()) return title;
  const std::string& name = names[static_cast<std::size_t>(number) - 1];
  return name.empty() ? title : name;
}

std::string bannerText(const std::string& description, int argc, const char* const* argv) {
  (void)argc;
  const std::string options = argv[5];
  std::vector<std::string> shown, headers, notices, footers;
  std::istringstream in(description);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t gap = line.find_first_of(" \t");
    const std::string keyword = line.substr(0, gap);
    const std::size_t at = line.find_first_not_of(" \t", gap);
    const std::string rest = at == std::string::npos ? std::string() : line.substr(at);
    if (keyword == "Show") {
      for (const std::string& w : words(rest)) shown.push_back(w);
    } else if (keyword == "Header") {
      headers.push_back(rest);
    } else if (keyword == "Notice") {
      notices.push_back(rest);
    } else if (keyword == "Footer") {
      footers.push_back(rest);
    }
  }
  if (shown.empty()) {
    for (const BannerField& f : kBannerFields) shown.push_back(f.attribute);
  }
  std::string text;
  for (const std::string& h : headers) text += h + "\n";
  if (!headers.empty()) text += "\n";
  for (const std::string& attribute : shown) {
    for (const BannerField& f : kBannerFields) {
      if (attribute != f.attribute) continue;
      const std::string value = bannerValue(f, argv, options);
      if (!value.empty()) text += std::string(f.label) + ": " + value + "\n";
    }
  }
  for (const std::string& notice : notices) text += "\n" + notice + "\n";
  if (!footers.empty()) text += "\n";
  for (const std::string& f : footers) text += f + "\n";
  return text;
}

int runFilter(int argc, const char* const* argv, FilterLog& log, Highlighter* highlighter) {
  std::FILE* out = log.stream();
  FilterDocument document;
  std::string error;
  if (!readFilterArguments(argc, argv, &document, &error)) {
    logLines(out, "ERROR", error);
    return 1;
  }
  TempText kept;
  if (document.banner && pdfRequested()) {
    // A PDF printer takes one PDF for each document of the job; a banner would be one more in
    // the same stream, and the printer might print it and not the document.
    logLines(out, "INFO", "The banner page is left out: the printer takes one PDF a document");
    return 0;
  }
  if (document.banner) {
    // The server's description of the page says what it shows; the page is the filter's own.
    const std::string description =
        document.file.empty() ? std::string() : fileStart(document.file, 1 << 16);
    if (!kept.make(bannerText(description, argc, argv), -1, &error)) {
      logLines(out, "ERROR", error);
      return 1;
    }
    document.file = kept.path();
  }
  // The printer makes the copies of each side, and for a PDF the pictures make them as a printer
  // does; collated copies are whole sets, the job printed again.
  const bool pdf = pdfRequested();
  const int sets = document.copies > 1 && document.collate ? document.copies : 1;
  if (pdf && sets == 1 && document.copies > kMostCopies) {
    logLines(out, "WARNING",
             "copies " + std::to_string(document.copies) + ": each page prints " +
                 std::to_string(kMostCopies) + " times, the most that a printer makes of a page");
    document.copies = kMostCopies;
  }
  if (sets > 1 && document.file.empty()) {
    if (!kept.make(std::string(), STDIN_FILENO, &error)) {
      logLines(out, "ERROR", error);
      return 1;
    }
    document.file = kept.path();
  }
  SharedOutput shared;
  if (pdf && sets > 1) {
    shared.device = makeDevice("pdf:-");
    sharedOutput = &shared;
    addDeviceKind({"pdf:-",
                   [](const std::string&) -> std::unique_ptr<Device> {
                     return std::make_unique<SetDoor>(*sharedOutput);
                   },
                   true, [](const std::string&) { return true; }});
  }
  log.setCopies(sets > 1 ? 1 : document.copies);
  log.setPdf(pdf);
  std::time_t started = 0;
  for (int set = 1; set <= sets; ++set) {
    std::unique_ptr<Run> run = makeRun();
    run->view = &log;
    run->styles.highlighter = highlighter;
    shared.lastSet = set == sets;
    try {
      std::vector<std::string> warnings;
      prepareDocumentRun(*run, argv[0], argv[5], document, &warnings);
      if (set == 1) {
        for (const std::string& w : warnings) logLines(out, "WARNING", w);
      }
      if (sets > 1) run->settings.copies = 1;
      if (document.banner) run->settings.rows = run->settings.columns = 1;
      // Every set shows the time of the first.
      if (set == 1) started = run->files.started;
      run->files.started = started;
      printFiles(*run);
    } catch (Termination& t) {
      tellView(*run->view, t);
      closePrinterStreams(run->streams);
      if (set < sets && t.code == 0 && t.text.empty()) continue;
      return finishFilterRun(t, out);
    }
  }
  return 1;
}

void addStandardOutputKind() {
  addDeviceKind({"-",
                 [](const std::string&) -> std::unique_ptr<Device> {
                   return std::make_unique<StandardOutput>();
                 },
                 true, [](const std::string&) { return true; }});
}

int finishFilterRun(const Termination& end, std::FILE* log) {
  bool completed = false;
  for (const std::string& line : endOfRun(end, pdfRequested(), &completed)) {
    logLines(log, completed ? "INFO" : "ERROR", line);
  }
  return completed ? 0 : 1;
}
