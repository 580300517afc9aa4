// The table of the options a job may give: each with what it does to the settings and, for a
// value the program cannot take, the warning that says what happens instead. The queue's
// defaults come from its PPD through the same table.
#include "cups_filter/job_options.h"

#include <cups/cups.h>
#include <cups/ppd.h>
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "base/settings.h"
#include "layout/geometry.h"
#include "layout/headers.h"
#include "pcl/paper.h"
#include "pcl/text_metrics.h"

namespace {

// What an option does with its value: "" when it took it as it is, else the rest of the warning
// after "name=value ".
using Apply = std::string (*)(const std::string& value, Settings& s, JobRequest& r);

struct Option {
  const char* name;
  Apply apply;
};

bool same(const std::string& a, const char* b) {
  return strcasecmp(a.c_str(), b) == 0;
}

// The choice of the program's own PPD options that leaves the setting as TILO is set up.
bool asSetUp(const std::string& value) {
  return same(value, "Default");
}

bool parseBool(const std::string& v, bool* b) {
  for (const char* yes : {"true", "on", "yes"}) {
    if (same(v, yes)) return *b = true, true;
  }
  for (const char* no : {"false", "off", "no"}) {
    if (same(v, no)) return *b = false, true;
  }
  return false;
}

bool parseInt(const std::string& v, long* n) {
  if (v.empty()) return false;
  char* end = nullptr;
  errno = 0;
  *n = std::strtol(v.c_str(), &end, 10);
  return errno == 0 && *end == '\0';
}

bool parseNumber(const std::string& v, double* x) {
  if (v.empty()) return false;
  char* end = nullptr;
  *x = std::strtod(v.c_str(), &end);
  return *end == '\0' && std::isfinite(*x);
}

std::string leftOut(const std::string& why) {
  return "is left out: " + why;
}

const std::string kNotBoolean = leftOut("it is true or false");

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  for (std::istringstream in(text); std::getline(in, part, separator);) parts.push_back(part);
  return parts;
}

// A paper by the PPD's name or the print server's (IPP's); 0 for none the program prints on.
int paperNamed(const std::string& name) {
  for (int i = 0; i < kPaperCount; ++i) {
    if (same(name, kPapers[i].name) || same(name, kPapers[i].ippName)) return i + 1;
  }
  return 0;
}

// The paper keeps the way it is turned.
void setPaper(Settings& s, int size) {
  s.paperSize = landscapePaper(s) ? size + kPaperCount : size;
}

void turn(Settings& s, bool landscape) {
  if (landscapePaper(s) != landscape) s.paperSize += landscape ? kPaperCount : -kPaperCount;
}

std::string paper(const std::string& value, Settings& s, JobRequest&) {
  // media may list more than the size ("A4,Tray2"): the first size the program knows counts.
  for (const std::string& part : split(value, ',')) {
    if (const int size = paperNamed(part)) {
      setPaper(s, size);
      return "";
    }
  }
  return leftOut("TILO prints on Letter, Executive, Legal and A4");
}

std::string landscape(const std::string& value, Settings& s, JobRequest&) {
  bool b = false;
  if (!parseBool(value, &b)) return kNotBoolean;
  turn(s, b);
  return "";
}

std::string orientation(const std::string& value, Settings& s, JobRequest&) {
  static constexpr struct {
    const char* number;
    const char* name;
    bool turned;
    const char* why;  // for the ones the program makes the other way round
  } kOrientations[] = {
      {"3", "portrait", false, nullptr},
      {"4", "landscape", true, nullptr},
      {"5", "reverse-landscape", true, "is taken as landscape (4): TILO turns the page one way"},
      {"6", "reverse-portrait", false, "is taken as portrait (3): TILO prints the page upright"},
  };
  if (same(value, "7") || same(value, "none")) return "";
  for (const auto& o : kOrientations) {
    if (!same(value, o.number) && !same(value, o.name)) continue;
    turn(s, o.turned);
    return o.why ? o.why : "";
  }
  return leftOut(
      "it is portrait (3), landscape (4), reverse-landscape (5) or reverse-portrait (6)");
}

struct Keyword {
  const char* value;
  Sides sides;
};

std::string sidesOf(const std::string& value, Settings& s, const Keyword (&keywords)[3],
                    const char* known) {
  for (const Keyword& k : keywords) {
    if (same(value, k.value)) {
      s.sides = k.sides;
      return "";
    }
  }
  return leftOut(std::string("it is ") + known);
}

constexpr Keyword kSides[] = {{"one-sided", Sides::Both},
                              {"two-sided-long-edge", Sides::DuplexSideEdge},
                              {"two-sided-short-edge", Sides::DuplexTopEdge}};
constexpr Keyword kDuplex[] = {{"None", Sides::Both},
                               {"DuplexNoTumble", Sides::DuplexSideEdge},
                               {"DuplexTumble", Sides::DuplexTopEdge}};

std::string sides(const std::string& value, Settings& s, JobRequest&) {
  return sidesOf(value, s, kSides, "one-sided, two-sided-long-edge or two-sided-short-edge");
}

std::string duplex(const std::string& value, Settings& s, JobRequest&) {
  return sidesOf(value, s, kDuplex, "None, DuplexNoTumble or DuplexTumble");
}

// Odd or even sides win over two-sided printing: the program prints one or the other.
std::string pageSet(const std::string& value, Settings& s, JobRequest&) {
  if (same(value, "odd")) {
    s.sides = Sides::OddOnly;
  } else if (same(value, "even")) {
    s.sides = Sides::EvenOnly;
  } else if (!same(value, "all")) {
    return leftOut("it is all, odd or even");
  } else if (s.sides == Sides::OddOnly || s.sides == Sides::EvenOnly) {
    s.sides = Sides::Both;
  }
  return "";
}

// The nearest grid of rows x columns to each count CUPS offers. A box two columns wide keeps
// about 80 characters a line on Letter and A4, so 2 and 6 stand side by side in two columns.
std::string numberUp(const std::string& value, Settings& s, JobRequest&) {
  static constexpr struct {
    int up, rows, columns;
  } kGrids[] = {{2, 1, 2}, {4, 2, 2}, {6, 3, 2}, {9, 3, 3}, {16, 4, 4}};
  long n = 0;
  if (parseInt(value, &n) && n == 1) return "";  // what every client sends unless asked
  for (const auto& g : kGrids) {
    if (g.up == n) {
      s.rows = g.rows;
      s.columns = g.columns;
      return "";
    }
  }
  return leftOut(
      "TILO prints 2, 4, 6, 9 or 16 page boxes a sheet (tilo-rows and tilo-columns: 1 to 5 "
      "each)");
}

// TILO fills a sheet from its top left corner, across each row first (zigzag) or down each
// column first: the other layouts become the one that goes the same way first.
std::string numberUpLayout(const std::string& value, Settings& s, JobRequest&) {
  static constexpr struct {
    const char* layout;
    bool across, exact;
  } kLayouts[] = {{"lrtb", true, true},   {"tblr", false, true}, {"lrbt", true, false},
                  {"rltb", true, false},  {"rlbt", true, false}, {"tbrl", false, false},
                  {"btlr", false, false}, {"btrl", false, false}};
  for (const auto& l : kLayouts) {
    if (!same(value, l.layout)) continue;
    s.zigzag = l.across;
    if (l.exact) return "";
    return std::string("is taken as ") + (l.across ? "lrtb" : "tblr") +
           ": TILO fills a sheet from its top left corner, " +
           (l.across ? "across each row first" : "down each column first");
  }
  return leftOut("it is lrtb, lrbt, rltb, rlbt, tblr, tbrl, btlr or btrl");
}

std::string boxCount(const std::string& value, int& field, const char* what) {
  long n = 0;
  if (!parseInt(value, &n) || !kBoxCountRange.holds(n)) {
    return leftOut(std::string("TILO prints 1 to 5 ") + what + " of page boxes");
  }
  field = static_cast<int>(n);
  return "";
}

std::string columns(const std::string& value, Settings& s, JobRequest&) {
  return boxCount(value, s.columns, "columns");
}

// CUPS gives margins in points; the program's are dots, 100 to 500.
std::string margin(const std::string& value, int& field) {
  constexpr int kLeast = 100, kMost = 500;
  double points = 0;
  if (!parseNumber(value, &points) || points < 0) return leftOut("it is a number of points");
  const long dots = std::lround(points * 300 / 72);
  field = static_cast<int>(std::min<long>(std::max<long>(dots, kLeast), kMost));
  if (field == dots) return "";
  char text[120];
  std::snprintf(text, sizeof text,
                "is taken as %d points: TILO's margins are 24 to 120 points (100 to 500 dots)",
                field == kLeast ? 24 : 120);
  return text;
}

std::string left(const std::string& v, Settings& s, JobRequest&) {
  return margin(v, s.leftMargin);
}
std::string right(const std::string& v, Settings& s, JobRequest&) {
  return margin(v, s.rightMargin);
}
std::string top(const std::string& v, Settings& s, JobRequest&) {
  return margin(v, s.topMargin);
}
std::string bottom(const std::string& v, Settings& s, JobRequest&) {
  return margin(v, s.bottomMargin);
}

std::string lpi(const std::string& value, Settings&, JobRequest& r) {
  double x = 0;
  if (!parseNumber(value, &x) || x <= 0) return leftOut("it is a number of lines an inch");
  r.linesPerInch = x;
  r.linesPerInchAskedBy = "lpi=" + value;
  return "";
}

std::string cpi(const std::string&, Settings&, JobRequest&) {
  return leftOut(
      "TILO's fonts print at their own width; tilo-columns sets how wide the page boxes are");
}

// Long lines always fold onto the next line, so no text is lost: at a word (CUPS's wrap), or
// at any character.
std::string wrap(const std::string& value, Settings& s, JobRequest&) {
  bool b = false;
  if (!parseBool(value, &b)) return kNotBoolean;
  s.truncate = !b;
  return "";
}

std::string prettyprint(const std::string& value, Settings& s, JobRequest& r) {
  bool b = false;
  if (!parseBool(value, &b)) return kNotBoolean;
  s.numbers = b;
  r.highlight = b ? "--highlight" : "";
  r.highlightAskedBy = "prettyprint";
  return "";
}

std::string pageBorder(const std::string& value, Settings& s, JobRequest&) {
  if (same(value, "none") || same(value, "single")) {
    s.gridLines = same(value, "single");
    return "";
  }
  for (const char* heavier : {"single-thick", "double", "double-thick"}) {
    if (same(value, heavier)) {
      s.gridLines = true;
      return "is taken as single: TILO draws one thin line around a page box";
    }
  }
  return leftOut("it is none, single, single-thick, double or double-thick");
}

// "1-3,5,7-": the printed sides of the job, as a text job counts its pages.
std::string pageRanges(const std::string& value, Settings& s, JobRequest&) {
  constexpr long kLast = 1000000;
  const std::string why = leftOut("it is pages or ranges of pages such as 1-3,5,8-");
  std::vector<std::pair<int, int>> ranges;
  for (const std::string& part : split(value, ',')) {
    const std::size_t dash = part.find('-');
    long first = 0, last = 0;
    bool ok = parseInt(part.substr(0, dash), &first);
    if (dash == std::string::npos) {
      last = first;
    } else if (dash + 1 == part.size()) {
      last = kLast;
    } else {
      ok = ok && parseInt(part.substr(dash + 1), &last);
    }
    // The server writes an open end as the largest number IPP has (3- is 3-2147483647).
    if (!ok || first < 1 || last < first || first > kLast) return why;
    ranges.emplace_back(static_cast<int>(first), static_cast<int>(std::min(last, kLast)));
  }
  if (ranges.empty()) return why;
  s.sideRanges = ranges;
  return "";
}

std::string rows(const std::string& value, Settings& s, JobRequest&) {
  return asSetUp(value) ? "" : boxCount(value, s.rows, "rows");
}

std::string tiloColumns(const std::string& value, Settings& s, JobRequest&) {
  return asSetUp(value) ? "" : boxCount(value, s.columns, "columns");
}

std::string order(const std::string& value, Settings& s, JobRequest&) {
  if (asSetUp(value)) return "";
  if (same(value, "across")) return s.zigzag = true, "";
  if (same(value, "down")) return s.zigzag = false, "";
  return leftOut("it is down or across");
}

std::string flag(const std::string& value, bool& field) {
  if (asSetUp(value)) return "";
  bool b = false;
  if (!parseBool(value, &b)) return kNotBoolean;
  field = b;
  return "";
}

std::string grid(const std::string& v, Settings& s, JobRequest&) {
  return flag(v, s.gridLines);
}
std::string fill(const std::string& v, Settings& s, JobRequest&) {
  return flag(v, s.wrap);
}
std::string justify(const std::string& v, Settings& s, JobRequest&) {
  return flag(v, s.justify);
}
std::string numbers(const std::string& v, Settings& s, JobRequest&) {
  return flag(v, s.numbers);
}

std::string bars(const std::string& value, Settings& s, JobRequest&) {
  if (asSetUp(value)) return "";
  long n = 0;
  if (!parseInt(value, &n) || n < 0 || n > 5) {
    return leftOut("it is 0 (no grey bars) to 5 (a grey bar every five lines)");
  }
  s.greyBarLines = static_cast<int>(n);
  return "";
}

// Off: no header lines at all; on: the lines as TILO is set up.
std::string headers(const std::string& value, Settings& s, JobRequest&) {
  bool on = true;
  const std::string why = flag(value, on);
  if (!on) {
    for (HeaderLine& line : s.headerLines.line) {
      std::memset(line.text, ' ', kHeaderLineLength);
      line.text[kHeaderLineLength] = '\0';
    }
  }
  return why;
}

std::string highlight(const std::string& value, Settings&, JobRequest& r) {
  if (asSetUp(value)) return "";
  r.highlightAskedBy = "tilo-highlight=" + value;
  bool on = false;
  if (same(value, "none") || (parseBool(value, &on) && !on)) {
    r.highlight.clear();
  } else if (same(value, "auto") || on) {
    r.highlight = "--highlight";
  } else {
    r.highlight = "--highlight=" + value;
  }
  return "";
}

std::string programOptions(const std::string& value, Settings&, JobRequest& r) {
  std::istringstream in(value);
  for (std::string word; in >> word;) r.programOptions.push_back(word);
  return "";
}

// In this order: the program's own options first, then the standard ones, so that what a job
// asks for in the terms every client knows wins over what the queue's defaults put among the
// job's options (lpadmin -o tilo-columns-default=3 makes every job say tilo-columns=3); the PPD's
// own choices after the standard options they stand for (the server derives PageSize from media,
// Duplex from sides); odd or even sides after two-sided printing; tilo-options last of all.
constexpr Option kOptions[] = {
    {"tilo-rows", rows},
    {"tilo-columns", tiloColumns},
    {"tilo-order", order},
    {"tilo-grid", grid},
    {"tilo-wrap", fill},
    {"tilo-justify", justify},
    {"tilo-bars", bars},
    {"tilo-headers", headers},
    {"tilo-numbers", numbers},
    {"tilo-highlight", highlight},
    {"media", paper},
    {"PageSize", paper},
    {"landscape", landscape},
    {"orientation-requested", orientation},
    {"sides", sides},
    {"Duplex", duplex},
    {"page-set", pageSet},
    {"number-up", numberUp},
    {"number-up-layout", numberUpLayout},
    {"columns", columns},
    {"page-left", left},
    {"page-right", right},
    {"page-top", top},
    {"page-bottom", bottom},
    {"lpi", lpi},
    {"cpi", cpi},
    {"wrap", wrap},
    {"prettyprint", prettyprint},
    {"page-border", pageBorder},
    {"page-ranges", pageRanges},
    {"tilo-options", programOptions},
};

bool known(const char* name) {
  for (const Option& o : kOptions) {
    if (strcasecmp(o.name, name) == 0) return true;
  }
  return false;
}

}  // namespace

void applyJobOptions(const std::string& text, Settings& settings, JobRequest* request) {
  cups_option_t* options = nullptr;
  const int count = cupsParseOptions(text.c_str(), 0, &options);
  for (const Option& o : kOptions) {
    const char* value = cupsGetOption(o.name, count, options);
    if (!value) continue;
    const std::string why = o.apply(value, settings, *request);
    if (!why.empty()) request->warnings.push_back(std::string(o.name) + "=" + value + " " + why);
  }
  for (int i = 0; i < count; ++i) {
    const std::string name = options[i].name;
    const std::string value = options[i].value ? options[i].value : "";
    if (name.starts_with("-")) {
      // A word of tilo-options that lp took for an option of its own.
      request->programOptions.push_back(value == "true" ? name : name + "=" + value);
    } else if (name.starts_with("tilo-") && !known(name.c_str())) {
      request->warnings.push_back(name + "=" + value +
                                  " is left out: TILO has no option of that name");
    }
  }
  cupsFreeOptions(count, options);
}

// The PPD interface is what CUPS filters read their queue's defaults with; CUPS marks it as
// deprecated for applications, which have IPP's attributes instead.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
std::string queueDefaults(const char* ppdPath, std::vector<std::string>* warnings) {
  if (!ppdPath || !*ppdPath) return "";
  ppd_file_t* ppd = ppdOpenFile(ppdPath);
  if (!ppd) {
    int line = 0;
    const ppd_status_t status = ppdLastError(&line);
    warnings->push_back(std::string("The queue's PPD file cannot be read (") +
                        ppdErrorString(status) + "): the job prints as TILO is set up");
    return "";
  }
  ppdMarkDefaults(ppd);
  std::string defaults;
  for (ppd_option_t* o = ppdFirstOption(ppd); o; o = ppdNextOption(ppd)) {
    const ppd_choice_t* choice = ppdFindMarkedChoice(ppd, o->keyword);
    if (!choice || asSetUp(choice->choice) || !known(o->keyword)) continue;
    defaults += std::string(o->keyword) + "=" + choice->choice + " ";
  }
  ppdClose(ppd);
  return defaults;
}
#pragma GCC diagnostic pop

void applyLinePitch(Settings& s, JobRequest* request) {
  const double linesPerInch = request->linesPerInch;
  if (linesPerInch <= 0) return;
  TextMetrics metrics;
  if (landscapePaper(s)) metrics.charWidth = 13;
  const long pitch = std::lround(300 / linesPerInch);
  char why[160] = "";
  if (pitch <= metrics.lineHeight + 24) {
    // Extra dots between lines; no closer than the font's own line height.
    s.leading = static_cast<int>(std::max<long>(pitch - metrics.lineHeight, 0));
    if (pitch < metrics.lineHeight) {
      std::snprintf(why, sizeof why,
                    "is taken as %.2f: the lines of TILO's font stand at most %.2f an inch",
                    300.0 / metrics.lineHeight, 300.0 / metrics.lineHeight);
    }
  } else {
    // Lines per box: the room of a box below its in-box header, spread over that many lines.
    HeaderState headers;
    countHeaderLines(headers, s.headerLines);
    BoxLayout box;
    computeBoxGeometry(box, s, metrics, BodyFont{}, headers);
    const int room =
        box.boxHeight - (box.lineY + boxHeaderDepth(headers, metrics)) + metrics.lineHeight;
    // 25 lines a box without filled paragraphs print as 27 (computeLineSpacing): the fewest
    // lines are then 26.
    const long fewest = s.wrap ? 25 : 26;
    const long lines = std::lround(room / (300 / linesPerInch));
    s.leading = static_cast<int>(std::min<long>(std::max<long>(lines, fewest), 999));
    if (s.leading != lines) {
      std::snprintf(why, sizeof why,
                    "is taken as %.2f: a page box of these settings holds %ld lines or more",
                    s.leading * 300.0 / room, fewest);
    }
  }
  if (*why) request->warnings.push_back(request->linesPerInchAskedBy + " " + why);
}
