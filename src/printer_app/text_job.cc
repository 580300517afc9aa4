// The text job through the job driver: the one place, beside the option table, where the
// Printer Application meets the core. The job's device is a kind of the device table whose
// bytes go to the JobOutput of the thread that prints.
#include "printer_app/text_job.h"

#include <exception>
#include <memory>
#include <mutex>

#include "base/settings_block.h"
#include "base/termination.h"
#include "highlight/highlight.h"
#include "job/job.h"
#include "job/run.h"
#include "platform/device.h"
#include "platform/devices.h"
#include "platform/modules.h"

namespace {

constexpr const char* kJobDeviceName = "tilo-printer-app:job";

thread_local JobOutput* currentOutput = nullptr;

class OutputDevice : public Device {
 public:
  explicit OutputDevice(JobOutput* out) : Device(kJobDeviceName), out_(out) {}
  bool open() override { return out_ != nullptr; }
  bool write(const char* data, std::size_t n) override {
    if (out_->write(data, n)) return true;
    setNote(out_->note());
    return false;
  }
  bool mayWait() const override { return true; }
  bool end() override {
    if (!out_ || !out_->finish()) {
      if (out_) setNote(out_->note());
      return false;
    }
    return true;
  }

 private:
  JobOutput* out_;
};

// What the job tells: the dot commands it skipped, once a kind.
class JobLog : public JobView {
 public:
  explicit JobLog(std::vector<std::string>* lines) : lines_(lines) {}
  void dotCommandRefused(std::string_view keyword) override {
    std::string line(1, '.');
    line += keyword;
    line += " lines that name a file are skipped: the text of a print job opens no file";
    for (const std::string& l : *lines_) {
      if (l == line) return;
    }
    lines_->push_back(line);
  }
  void inputProblem(std::string_view name, std::string_view reason) override {
    lines_->push_back(std::string(name) + ": " + std::string(reason));
  }

 private:
  std::vector<std::string>* lines_;
};

std::string oneLine(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  for (char& c : text) {
    if (c == '\n') c = ';';
  }
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == ';') out += ' ';
  }
  return out;
}

bool prepare(Run& run, const TextJobRequest& request, std::string* highlight, std::string* error) {
  const char* program[] = {"tilo-printer-app"};
  loadSettings(run, 1, program, SettingsFiles::System);  // the administrator's, never a user's
  Settings& s = run.settings;
  if (!applyIppOptions(request.defaults, s, highlight, error) ||
      !applyIppOptions(request.options, s, highlight, error)) {
    return false;
  }
  s.showMenu = false;
  s.textOpensFiles = false;
  // The built-in soft font: a font file of the stored settings is the server's, not the job's.
  s.userFontFile[0] = ' ';
  s.userFontFile[1] = '\0';
  s.residentFont = false;
  s.deviceName = kJobDeviceName;
  run.files.shownName = request.title;
  appendFileName(run.files, request.path);
  return true;
}

}  // namespace

bool validTextOptions(const IppOptions& defaults, const IppOptions& options, std::string* error) {
  Settings s;
  std::string highlight;
  return applyIppOptions(defaults, s, &highlight, error) &&
         applyIppOptions(options, s, &highlight, error);
}

void addJobOutputKind() {
  static std::once_flag once;
  std::call_once(once, [] {
    addDeviceKind({kJobDeviceName,
                   [](const std::string&) -> std::unique_ptr<Device> {
                     return std::make_unique<OutputDevice>(currentOutput);
                   },
                   true});
  });
}

TextJobResult printTextJob(const TextJobRequest& request, JobOutput& out) {
  addJobOutputKind();
  TextJobResult result;
  std::unique_ptr<Run> run;
  try {
    run = makeRun();
  } catch (const std::exception& e) {
    result.message = e.what();
    return result;
  }
  JobLog log(&result.warnings);
  run->view = &log;
  currentOutput = &out;
  std::unique_ptr<Highlighter> highlighter;
  try {
    std::string highlight, error;
    if (!prepare(*run, request, &highlight, &error)) {
      result.message = error;
      currentOutput = nullptr;
      return result;
    }
    if (!highlight.empty()) {
#ifdef TILO_HIGHLIGHT_MODULE
      highlighter = loadSyntaxHighlighter(
          moduleFile(runningExecutablePath(), kProgramModules, TILO_HIGHLIGHT_MODULE));
#endif
      std::string why;
      if (!highlighter || !highlighter->ready(&why)) {
        result.warnings.push_back(
            "tilo-highlight: " + (why.empty() ? std::string("not built in") : why) +
            "; the job prints plain");
        highlighter.reset();
      } else if (!highlighter->hasLanguage(highlight)) {
        result.warnings.push_back("tilo-highlight: no language " + highlight +
                                  "; the job prints plain");
        highlighter.reset();
      } else {
        run->styles.requested = true;
        run->styles.language = highlight;
        run->styles.highlighter = highlighter.get();
      }
    }
    printFiles(*run);
  } catch (Termination& t) {
    tellView(*run->view, t);
    closePrinterStreams(run->streams);
    result.completed = t.code == 0 && t.text.empty();
    if (!result.completed) result.message = oneLine(terminationOutput(t));
  } catch (const std::exception& e) {
    closePrinterStreams(run->streams);
    result.message = std::string("the job failed: ") + e.what();
  }
  currentOutput = nullptr;
  return result;
}
