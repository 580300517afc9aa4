// The option table of the Printer Application: each IPP option with what it does to the
// settings, and the stored defaults given back in IPP's terms.
#include "printer_app/job_options.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "base/settings.h"
#include "base/settings_block.h"
#include "pcl/paper.h"
#include "platform/cp437.h"

namespace {

constexpr const char* kHeaderGroups[3] = {"top", "box", "bottom"};

std::string headerOptionName(int group, int line) {
  return std::string("tilo-header-") + kHeaderGroups[group] + "-" + std::to_string(line + 1);
}

std::vector<VendorOption> makeVendorOptions() {
  std::vector<VendorOption> v = {
      {"tilo-columns", OptionSyntax::Range, 1, 5, {}, "Columns of page boxes"},
      {"tilo-rows", OptionSyntax::Range, 1, 5, {}, "Rows of page boxes"},
      {"tilo-order", OptionSyntax::Keyword, 0, 0, {"down", "across"}, "Order of the boxes"},
      {"tilo-grid", OptionSyntax::Boolean, 0, 0, {}, "Grid lines"},
      {"tilo-wrap", OptionSyntax::Boolean, 0, 0, {}, "Wrap long lines"},
      {"tilo-justify", OptionSyntax::Boolean, 0, 0, {}, "Justify the right side"},
      {"tilo-bars", OptionSyntax::Range, 0, 5, {}, "Grey bar every n lines (0: none)"},
      {"tilo-numbers", OptionSyntax::Boolean, 0, 0, {}, "Line numbers"},
      {"tilo-highlight", OptionSyntax::Text, 0, 0, {}, "Highlight as (language, or none)"},
  };
  static const char* const kGroupLabels[3] = {"Sheet top header", "Box header",
                                              "Sheet bottom header"};
  static std::vector<std::string> names, labels;  // the table points into these for good
  names.reserve(15);
  labels.reserve(15);
  for (int g = 0; g < 3; ++g) {
    for (int l = 0; l < 5; ++l) {
      names.push_back(headerOptionName(g, l));
      labels.push_back(std::string(kGroupLabels[g]) + ", line " + std::to_string(l + 1));
      v.push_back({names.back().c_str(), OptionSyntax::Text, 0, 0, {}, labels.back().c_str()});
    }
  }
  return v;
}

bool parseInt(const std::string& text, long* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  *value = std::strtol(text.c_str(), &end, 10);
  return errno == 0 && *end == '\0';
}

bool parseBool(const std::string& text, bool* value) {
  if (text == "true" || text == "on" || text == "yes") return *value = true, true;
  if (text == "false" || text == "off" || text == "no") return *value = false, true;
  return false;
}

// A header line of the job as the settings hold it: code page 437, 80 characters, blanks after.
void setHeaderLine(HeaderLine& line, const std::string& utf8) {
  const std::string cp = toCp437(utf8);
  std::size_t n = 0;
  for (; n < cp.size() && n < static_cast<std::size_t>(kHeaderLineLength); ++n) {
    const unsigned char c = static_cast<unsigned char>(cp[n]);
    line.text[n] = c < 32 ? ' ' : cp[n];  // a control would steer the printer
  }
  for (; n < static_cast<std::size_t>(kHeaderLineLength); ++n) line.text[n] = ' ';
  line.text[kHeaderLineLength] = '\0';
}

std::string headerLineText(const HeaderLine& line) {
  std::string text;
  for (int i = 0; i < kHeaderLineLength && line.text[i] != '\0'; ++i) {
    appendUtf8(text, static_cast<unsigned char>(line.text[i]));
  }
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

bool setGrid(Settings& s, long n) {
  static const struct {
    int up, rows, columns;
  } kGrids[] = {{1, 1, 1}, {2, 1, 2}, {4, 2, 2}, {6, 3, 2}, {9, 3, 3}, {16, 4, 4}};
  for (const auto& g : kGrids) {
    if (g.up == n) {
      s.rows = g.rows;
      s.columns = g.columns;
      return true;
    }
  }
  return false;
}

// "1-3,5-5" (IPP's text form of rangeOfInteger values), or "2" for one side.
bool parseRanges(const std::string& text, std::vector<std::pair<int, int>>* ranges) {
  ranges->clear();
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, ',');) {
    const std::size_t dash = part.find('-');
    long lower = 0, upper = 0;
    if (!parseInt(part.substr(0, dash), &lower)) return false;
    upper = lower;
    if (dash != std::string::npos && !parseInt(part.substr(dash + 1), &upper)) return false;
    if (lower < 1 || upper < lower || upper > 1000000) return false;
    ranges->emplace_back(static_cast<int>(lower), static_cast<int>(upper));
  }
  return !ranges->empty();
}

int portraitPaper(int paperSize) {
  return paperSize >= 5 ? paperSize - 4 : paperSize;
}

bool applyOne(const std::string& name, const std::string& value, Settings& s,
              std::string* highlight) {
  long n = 0;
  bool b = false;
  if (name == "copies") {
    if (!parseInt(value, &n) || n < 1 || n > 999) return false;
    s.copies = static_cast<int>(n);
  } else if (name == "sides") {
    if (value == "one-sided") {
      s.sides = Sides::Both;
    } else if (value == "two-sided-long-edge") {
      s.sides = Sides::DuplexSideEdge;
    } else if (value == "two-sided-short-edge") {
      s.sides = Sides::DuplexTopEdge;
    } else {
      return false;
    }
  } else if (name == "media") {
    const bool landscape = landscapePaper(s);
    int size = 0;
    for (std::size_t i = 0; i < paperNames().size(); ++i) {
      if (value == paperNames()[i]) size = static_cast<int>(i) + 1;
    }
    if (size == 0) return false;
    s.paperSize = landscape ? size + 4 : size;
  } else if (name == "orientation-requested") {
    // portrait (3) and reverse-portrait (6) print upright, the landscapes (4, 5) turned.
    const int portrait = portraitPaper(s.paperSize);
    if (value == "portrait" || value == "3" || value == "reverse-portrait" || value == "6" ||
        value == "none" || value == "7") {
      s.paperSize = portrait;
    } else if (value == "landscape" || value == "4" || value == "reverse-landscape" ||
               value == "5") {
      s.paperSize = portrait + 4;
    } else {
      return false;
    }
  } else if (name == "page-ranges") {
    if (!parseRanges(value, &s.sideRanges)) return false;
  } else if (name == "number-up") {
    if (!parseInt(value, &n) || !setGrid(s, n)) return false;
  } else if (name == "tilo-columns" || name == "tilo-rows") {
    if (!parseInt(value, &n) || !kBoxCountRange.holds(n)) return false;
    (name == "tilo-columns" ? s.columns : s.rows) = static_cast<int>(n);
  } else if (name == "tilo-order") {
    if (value != "down" && value != "across") return false;
    s.zigzag = value == "across";
  } else if (name == "tilo-grid" || name == "tilo-wrap" || name == "tilo-justify" ||
             name == "tilo-numbers") {
    if (!parseBool(value, &b)) return false;
    bool& field = name == "tilo-grid"      ? s.gridLines
                  : name == "tilo-wrap"    ? s.wrap
                  : name == "tilo-justify" ? s.justify
                                           : s.numbers;
    field = b;
  } else if (name == "tilo-bars") {
    if (!parseInt(value, &n) || n < 0 || n > 5) return false;
    s.greyBarLines = static_cast<int>(n);
  } else if (name == "tilo-highlight") {
    // Empty: no choice, so that highlighting of the administrator's settings file holds.
    if (!value.empty()) *highlight = value == "none" ? std::string() : value;
  } else if (name.starts_with("tilo-header-")) {
    for (int g = 0; g < 3; ++g) {
      for (int l = 0; l < 5; ++l) {
        if (name == headerOptionName(g, l)) {
          setHeaderLine(s.headerLines.line[g * 5 + l], value);
          return true;
        }
      }
    }
  }
  return true;  // the server's business
}

}  // namespace

const std::vector<VendorOption>& vendorOptions() {
  static const std::vector<VendorOption> options = makeVendorOptions();
  return options;
}

const std::vector<const char*>& paperNames() {
  static const std::vector<const char*> names = [] {
    std::vector<const char*> ipp;
    for (const Paper& paper : kPapers) ipp.push_back(paper.ippName);
    return ipp;
  }();
  return names;
}

const char* paperName(int paperSize) {
  const int portrait = portraitPaper(paperSize);
  return portrait >= 1 && portrait <= 4 ? paperNames()[portrait - 1] : paperNames()[0];
}

const std::vector<int>& numberUpValues() {
  static const std::vector<int> values = {1, 2, 4, 6, 9, 16};
  return values;
}

IppOptions storedDefaults() {
  Settings s;
  std::array<char, kStoredBlockSize> block = settingsBlock;  // decoding may mend the copy
  decodeSettings(block.data(), s);
  IppOptions o = {
      {"media", paperName(s.paperSize)},
      {"sides", s.sides == Sides::DuplexSideEdge  ? "two-sided-long-edge"
                : s.sides == Sides::DuplexTopEdge ? "two-sided-short-edge"
                                                  : "one-sided"},
      {"tilo-columns", std::to_string(s.columns)},
      {"tilo-rows", std::to_string(s.rows)},
      {"tilo-order", s.zigzag ? "across" : "down"},
      {"tilo-grid", s.gridLines ? "true" : "false"},
      {"tilo-wrap", s.wrap ? "true" : "false"},
      {"tilo-justify", s.justify ? "true" : "false"},
      {"tilo-bars", std::to_string(s.greyBarLines)},
      {"tilo-numbers", s.numbers ? "true" : "false"},
      {"tilo-highlight", ""},
  };
  for (int g = 0; g < 3; ++g) {
    for (int l = 0; l < 5; ++l) {
      o.emplace_back(headerOptionName(g, l), headerLineText(s.headerLines.line[g * 5 + l]));
    }
  }
  return o;
}

bool applyIppOptions(const IppOptions& options, Settings& settings, std::string* highlight,
                     std::string* error) {
  for (const auto& [name, value] : options) {
    if (!applyOne(name, value, settings, highlight)) {
      *error = name + "=" + value + " is not a value this printer takes";
      return false;
    }
  }
  return true;
}
