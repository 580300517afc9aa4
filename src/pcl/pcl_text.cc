// PCL command syntax: Esc, then either one character 0x30-0x7E, or a parameter character
// 0x21-0x2F, a group character 0x60-0x7E, and value fields each closed by a parameter letter
// (lower case continues the command, upper case or "@" ends it).
#include "pcl/pcl_text.h"

namespace {

bool inRange(char c, int low, int high) {
  auto u = static_cast<unsigned char>(c);
  return u >= low && u <= high;
}

bool valueChar(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

}  // namespace

int pclCommandLength(const char* p) {
  if (inRange(p[1], 0x30, 0x7E)) return 2;
  if (!inRange(p[1], 0x21, 0x2F)) return 1;
  int i = 2;
  if (inRange(p[i], 0x60, 0x7E)) ++i;
  for (;;) {
    while (valueChar(p[i])) ++i;
    if (inRange(p[i], 0x60, 0x7E)) {
      ++i;  // a combined command goes on
      continue;
    }
    if (inRange(p[i], 0x40, 0x5E)) return i + 1;
    return i;  // cut short: what was read is the command
  }
}
