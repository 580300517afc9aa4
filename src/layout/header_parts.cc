// A header part is cut between printing units, never inside a printer command, so that what
// stays of it prints as it would have whole.
#include "layout/header_parts.h"

#include <cstddef>

#include "pcl/page_fonts.h"
#include "pcl/pcl_text.h"

namespace {

// The length and width of the printing unit at text[i]: a character, or a printer command with
// the characters it makes print as glyphs, so that a cut never falls inside a command.
struct Unit {
  std::size_t length;
  int width;
};

Unit unitAt(const std::string& text, std::size_t i, const PartWidths& widths) {
  auto widthOf = [&widths](char c) { return widths.codes[static_cast<unsigned char>(c)]; };
  if (text[i] != 27) return {1, widthOf(text[i])};
  if (i + kCharFormSize <= text.size() && isCharForm(text.data() + i)) {
    return {kCharFormSize, formWidth(widths.forms, charFormCode(text.data() + i))};
  }
  const std::size_t command = static_cast<std::size_t>(pclCommandLength(text.c_str() + i));
  if (command == 1) return {1, widthOf(text[i])};  // an escape that starts no command prints
  std::size_t data = 0;
  if (command >= 5 && text[i + 1] == '&' && text[i + 2] == 'p' && text[i + command - 1] == 'X') {
    for (std::size_t k = i + 3; k < i + command - 1 && data < 100000; ++k) {
      if (text[k] >= '0' && text[k] <= '9') data = data * 10 + (text[k] - '0');
    }
  }
  Unit unit{command, 0};
  for (; data > 0 && i + unit.length < text.size(); --data) {
    unit.width += widthOf(text[i + unit.length++]);
  }
  return unit;
}

// Drops leading units while the part starts left of `from`; what stays keeps its place.
void cutFront(PlacedPart& part, int from, const PartWidths& widths) {
  std::size_t i = 0;
  while (i < part.text.size() && part.x < from) {
    Unit u = unitAt(part.text, i, widths);
    part.x += u.width;
    part.width -= u.width;
    i += u.length;
  }
  part.text.erase(0, i);
}

// Drops trailing units while the part ends right of `to`.
void cutBack(PlacedPart& part, int to, const PartWidths& widths) {
  std::size_t keep = 0;
  int width = 0;
  for (std::size_t i = 0; i < part.text.size();) {
    Unit u = unitAt(part.text, i, widths);
    if (part.x + width + u.width > to) break;
    width += u.width;
    i += u.length;
    keep = i;
  }
  part.text.resize(keep);
  part.width = width;
}

}  // namespace

int partWidth(const std::string& text, const PartWidths& widths) {
  int width = 0;
  for (std::size_t i = 0; i < text.size();) {
    Unit u = unitAt(text, i, widths);
    width += u.width;
    i += u.length;
  }
  return width;
}

// The left part says what the line is about (the file, by default), so it is the one that stays
// whole; the right part ends at the edge and yields at its start, the centre at either end.
void separateParts(PlacedPart& left, PlacedPart& centre, PlacedPart& right,
                   const PartWidths& widths) {
  const int blank = widths.codes[static_cast<unsigned char>(' ')];
  if (left.width > 0) {
    cutFront(right, left.x + left.width + blank, widths);
    cutFront(centre, left.x + left.width + blank, widths);
  }
  if (right.width > 0) cutBack(centre, right.x - blank, widths);
}

void keepWithin(PlacedPart& part, int from, int to, const PartWidths& widths) {
  if (part.x < from) cutFront(part, from, widths);
  if (part.x + part.width > to) cutBack(part, to, widths);
}
