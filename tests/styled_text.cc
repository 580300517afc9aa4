/*
 * Turns a parsed job back into plain strings that tests can compare. A run's style comes from the
 * selection string its font index points to; markedBoxLines uses it to mark runs while rebuilding
 * the lines of one page box. placedTexts ignores fonts and goes by position.
 */
#include "tests/styled_text.h"

TextStyle printedStyle(const PclJob& job, const PclText& t, int boldId, int obliqueId) {
  if (t.font < 0) return TextStyle::Regular;
  const std::string& s = job.selections[t.font];
  if (s == "~(" + std::to_string(boldId) + "X") return TextStyle::Bold;
  if (s == "~(" + std::to_string(obliqueId) + "X") return TextStyle::Oblique;
  return TextStyle::Regular;
}

std::vector<std::string> markedBoxLines(const PclJob& job, int boldId, int obliqueId) {
  std::vector<std::string> lines;
  if (job.sheets.empty()) return lines;
  for (const PclText& t : job.sheets[0].texts) {
    // Lines stand 22 units apart from y = 118, so y = 162 gives k = 2; texts off that grid are
    // dropped.
    if (t.x < 50 || t.x >= 1250 || t.y < 100 || t.y >= 1675 || (t.y - 118) % 22 != 0) continue;
    const std::size_t k = (t.y - 118) / 22;
    if (lines.size() <= k) lines.resize(k + 1);
    const TextStyle s = printedStyle(job, t, boldId, obliqueId);
    const char* mark = s == TextStyle::Bold ? "*" : s == TextStyle::Oblique ? "_" : "";
    lines[k] += mark + t.text + mark;
  }
  return lines;
}

std::vector<std::string> placedTexts(const PclJob& job) {
  std::vector<std::string> out;
  for (std::size_t s = 0; s < job.sheets.size(); ++s) {
    const PclText* last = nullptr;
    for (const PclText& t : job.sheets[s].texts) {
      if (last && last->x == t.x && last->y == t.y) {
        out.back() += t.text;
      } else {
        out.push_back(std::to_string(s) + ":" + std::to_string(t.x) + "," + std::to_string(t.y) +
                      ":" + t.text);
      }
      last = &t;
    }
  }
  return out;
}
