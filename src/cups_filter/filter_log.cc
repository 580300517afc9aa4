// The job log's lines: tables of what each termination of the run means to the user of a queue.
#include "cups_filter/filter_log.h"

#include <sstream>

#include "base/termination.h"

namespace {

struct Reason {
  int code;
  const char* text;
};

// Why an option of the program's command line cannot be taken, by the code it ends a run with.
constexpr Reason kOptionReasons[] = {
    {2, "a font ID is 0 to 32767"},
    {4, "TILO has no such option"},
    {6, "the tab size is 1 to 9"},
    {7, "the paper is 1 (Letter), 2 (Executive), 3 (Legal) or 4 (A4)"},
    {9, "the rows of page boxes are 1 to 5"},
    {10, "the columns of page boxes are 1 to 5"},
    {11, "the leading is 0 to 24 dots between lines, or 25 to 999 lines a page box"},
    {12, "a margin is -ML, -MR, -MT or -MB and its dots"},
    {13, "a margin is 100 to 500 dots"},
};

// What went wrong for a job, by the code its run ended with; the context follows it.
struct End {
  int code;
  const char* text;
  bool showsContext;
};
constexpr End kEnds[] = {
    {14, "The soft font of the filter's settings cannot be opened", true},
    {15, "The soft font of the filter's settings is not a soft font", true},
    {16, "A dot command of the document is not one TILO knows (the filter's settings obey them)",
     true},
    {17, "A dot command of the document asks for a value out of its range", true},
    {18, "A file that the document includes cannot be opened", true},
    {19, "The document includes files nested too deeply", true},
    {kNoFileToPrint, "The document cannot be read: nothing was printed", false},
};

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> found;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) found.push_back(line);
  return found;
}

}  // namespace

void logLines(std::FILE* log, const char* prefix, const std::string& text) {
  for (const std::string& line : lines(text)) std::fprintf(log, "%s: %s\n", prefix, line.c_str());
  std::fflush(log);
}

std::string optionRefusal(const Termination& t) {
  if (!t.note.empty()) return t.note;
  for (const Reason& r : kOptionReasons) {
    if (r.code == t.code) return r.text;
  }
  return terminationMessage(t.code);
}

std::vector<std::string> endOfRun(const Termination& t, bool pdf, bool* completed) {
  *completed = t.code == 0 && t.text.empty();
  if (!t.text.empty()) return lines(t.text);
  if (t.code == 0) return {terminationMessage(0)};
  if (t.code == 5) {
    // The device is the filter's own output: its name says nothing to the user, its note does.
    const std::string what =
        pdf ? "The PDF of the job could not be made" : "The job could not be passed on";
    return {t.note.empty() ? what : what + ": " + t.note};
  }
  for (const End& e : kEnds) {
    if (e.code != t.code) continue;
    std::string line = e.text;
    if (e.showsContext && !t.context.empty() && t.context[0] != ' ') line += ": " + t.context;
    std::vector<std::string> said = {line};
    if (!t.note.empty()) said.push_back(t.note);
    return said;
  }
  return lines(terminationOutput(t));
}

void FilterLog::sideSent(int) {
  std::fprintf(log_, "PAGE: %d %d\n", ++pages_, copies_);
  std::fflush(log_);
}

void FilterLog::fontDownload(std::string_view status) {
  // The download is told as it begins and again with "Completed" after it: the log has one line.
  const bool again = !lastFontStatus_.empty() && status.starts_with(lastFontStatus_);
  lastFontStatus_ = status;
  if (again) return;
  // "Downloading TILO Portrait Fixed Space font id 16384 to -...": the font is what matters.
  constexpr std::string_view kLead = "Downloading ";
  const std::size_t id = status.find(" id ");
  if (!status.starts_with(kLead) || id == std::string_view::npos) {
    logLines(log_, "INFO", lastFontStatus_);
    return;
  }
  std::string font(status.substr(kLead.size(), id - kLead.size()));
  if (!font.ends_with(" font")) font += " font";  // a bold or oblique form
  logLines(log_, "INFO",
           pdf_ ? "Drawing the job with the " + font : "Sending the " + font + " to the printer");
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
