// PCL parsing by the language's syntax: Esc, a parameter character and a group character, then
// value fields each closed by a letter (lower case continues, upper case ends the command).
#include "tests/pcl_reader.h"

#include <cctype>
#include <cstdlib>

namespace {

// Walks a PCL byte stream once with a single index and builds a PclJob from it. The main loop
// hands escapes to a parser that applies each value field as it is read and then records the
// command as text; other bytes become text runs at the last cursor position. Cursor, rectangle
// size, font ID, character code and selected font carry over from one command and sheet to the
// next. The functions after it print a sheet's runs and trace a run's font back to its download.
struct Reader {
  const std::string& b;
  std::size_t i = 0;
  PclJob job;
  int x = 0, y = 0, width = 0, height = 0;
  int fontId = 0, code = 0, font = -1;
  bool textStarted = false;
  bool setupDone = false;  // the job set-up ends at the first font download or page content

  // Calling this closes the job set-up, so it is for page content and form feeds; record() avoids
  // it.
  PclSheet& sheet() {
    setupDone = true;
    if (job.sheets.empty()) job.sheets.emplace_back();
    return job.sheets.back();
  }

  // Bytes join the open run until a cursor command, font selection or form feed clears
  // textStarted. Line ends do not, so "ab\ncd" becomes one run "abcd".
  void text(const std::string& bytes) {
    PclSheet& s = sheet();
    if (!s.texts.empty() && textStarted) {
      s.texts.back().text += bytes;
    } else {
      s.texts.push_back({x, y, bytes, font});
      textStarted = true;
    }
  }

  void command(char param, char group, const std::string& value, char letter, std::string& text) {
    int v = std::atoi(value.c_str());
    char up = static_cast<char>(letter & ~0x20);
    if (param == '*' && group == 'p') {
      if (up == 'X') x = v;
      if (up == 'Y') y = v;
      textStarted = false;
    } else if (param == '*' && group == 'c') {
      if (up == 'A') width = v;
      if (up == 'B') height = v;
      if (up == 'P') sheet().rects.push_back({x, y, width, height, v == 2});
      if (letter == 'D') {
        fontId = v;
        setupDone = true;
      }
      if (letter == 'E') code = v;
    } else if ((param == '(' || param == ')') && group == 's' && up == 'W') {
      std::string data = b.substr(i, v);
      // Steps over the binary data, whose bytes could otherwise be taken for escapes or form
      // feeds.
      i += v;
      if (param == ')') {
        job.fontIds.push_back(fontId);
        job.descriptors.push_back(data);
      } else {
        job.characters.push_back({fontId, code, data});
      }
    } else if (param == '&' && group == 'p' && up == 'X') {
      // These bytes are text even when they are control codes: a 27 here starts no escape.
      std::string data = b.substr(i, v);
      i += v;
      text = data;
    }
  }

  void escape() {
    ++i;  // the escape
    if (i >= b.size()) return;
    char param = b[i++];
    std::string shown = "~";
    shown += param;
    if (param == 'E') {
      // Each reset overwrites this, so the last one decides; only line ends may follow it.
      job.endsWithReset = b.find_first_not_of("\r\n", i) == std::string::npos;
      return record(shown);
    }
    if (param < 0x21 || param > 0x2F) return record(shown);
    char group = 0;
    if (i < b.size() && b[i] >= 0x60 && b[i] <= 0x7E) {
      group = b[i++];
      shown += group;
    }
    bool selection = param == '(' && group != 's';
    if (param == '(' && group == 's') selection = true;
    // For "*p300x450Y" the first pass sets x to 300 and goes on after the small x; the second sets
    // y to 450 and stops at the capital Y.
    for (;;) {
      std::string value;
      while (i < b.size() && (std::isdigit(static_cast<unsigned char>(b[i])) || b[i] == '-' ||
                              b[i] == '+' || b[i] == '.')) {
        value += b[i++];
      }
      if (i >= b.size()) break;
      char letter = b[i++];
      shown += value;
      shown += letter;
      std::string text;
      // With W the command downloads a character, so it must not change the current font.
      if (param == '(' && group == 's' && (letter & ~0x20) == 'W') selection = false;
      if (param == '(' && group == 0 && (letter == 'X')) selection = true;
      command(param, group, value, letter, text);
      if (!text.empty()) this->text(text);
      if (letter >= 0x40 && letter <= 0x5E) break;
    }
    if (selection && param == '(') {
      job.selections.push_back(shown);
      font = static_cast<int>(job.selections.size()) - 1;
      textStarted = false;  // the text after it is a run of its own, in that font
    }
    // Recorded after its fields have run, so a command that ends the set-up is itself left out of
    // job.setup.
    record(shown);
  }

  void record(const std::string& shown) {
    if (!setupDone) job.setup += shown;
    job.commands += shown;
    // Made here without sheet(), which would end the set-up at the very first command.
    if (job.sheets.empty()) job.sheets.emplace_back();
    job.sheets.back().commands += shown;
  }

  void run() {
    while (i < b.size()) {
      char c = b[i];
      if (c == 27) {
        escape();
      } else if (c == '\f') {
        ++i;
        ++job.formFeeds;
        // Makes sure the sheet being ended exists: "\fA" gives an empty sheet and then one with A.
        sheet();
        job.sheets.emplace_back();
        textStarted = false;
      } else if (c == '\r' || c == '\n') {
        ++i;
      } else {
        std::size_t start = i;
        while (i < b.size() && b[i] != 27 && b[i] != '\f' && b[i] != '\r' && b[i] != '\n') ++i;
        text(b.substr(start, i - start));
      }
    }
    // A reset after the last sheet leaves an empty sheet behind; drop trailing empty sheets.
    while (!job.sheets.empty() && job.sheets.back().texts.empty() &&
           job.sheets.back().rects.empty()) {
      // Commands of a dropped sheet remain in job.commands, and formFeeds still counts its form
      // feed.
      job.sheets.pop_back();
    }
  }
};

}  // namespace

PclJob readPcl(const std::string& bytes) {
  Reader r{bytes, 0, {}};
  r.run();
  return r.job;
}

// A run "abc" at 300, 450 gives "300,450:abc"; the font is not shown.
std::string describeTexts(const PclSheet& sheet) {
  std::string out;
  for (const PclText& t : sheet.texts) {
    out += std::to_string(t.x) + "," + std::to_string(t.y) + ":" + t.text + "\n";
  }
  return out;
}

int unicodePageOf(const PclJob& job, const PclText& text) {
  if (text.font < 0) return -1;
  const std::string& selection = job.selections[text.font];
  // Accepts only a selection by ID, such as "~(12X", which gives ID 12.
  if (selection.size() < 4 || selection.compare(0, 2, "~(") != 0 || selection.back() != 'X') {
    return -1;
  }
  for (std::size_t i = 2; i + 1 < selection.size(); ++i) {
    if (selection[i] < '0' || selection[i] > '9') return -1;
  }
  const int id = std::stoi(selection.substr(2));
  int page = -1;  // the last download under the ID counts
  for (std::size_t i = 0; i < job.fontIds.size() && i < job.descriptors.size(); ++i) {
    if (job.fontIds[i] != id || job.descriptors[i].size() < 64) continue;
    const std::string name = job.descriptors[i].substr(48, 16);
    // The name needs "TILO", any one character, " U+" and then hex digits: "TILOA U+04" gives 4. A
    // later download under the same ID with another name sets the page back to -1.
    page = name.compare(0, 4, "TILO") == 0 && name.compare(5, 3, " U+") == 0
               ? std::stoi(name.substr(8), nullptr, 16)
               : -1;
  }
  return page;
}
