// The soft font reader. The file is: Esc ")s<size>W" and the font descriptor, then per character
// Esc "*c<code>E" Esc "(s<count>W" and count bytes (a character descriptor and its bitmap).
// Two-byte numbers are big-endian; advances are quarter dots.
#include "pcl/user_font.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/termination.h"
#include "pcl/pcl.h"
#include "platform/cp437.h"
#include "platform/retry.h"

namespace {

constexpr int kHeadRead = 256;
constexpr int kBufferSize = 10240;

class FontFile {
 public:
  explicit FontFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~FontFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool isOpen() const { return fd_ >= 0; }
  // Reads up to n bytes at offset into buffer; the count read (short only at the end).
  int readAt(long long offset, unsigned char* buffer, int n) {
    int got = 0;
    while (got < n) {
      ssize_t r =
          retryInterrupted([&] { return ::pread(fd_, buffer + got, n - got, offset + got); });
      if (r <= 0) break;
      got += static_cast<int>(r);
    }
    return got;
  }

 private:
  int fd_;
};

int get16(const unsigned char* p) {
  return p[0] << 8 | p[1];
}

// Reads 1 to 3 decimal digits followed by the letter `end`; -1 on any deviation.
int digitsThen(const unsigned char* p, int available, char end, int* length) {
  int value = 0, i = 0;
  while (i < available && i < 4 && p[i] >= '0' && p[i] <= '9') value = value * 10 + (p[i++] - '0');
  if (i == 0 || i > 3 || i >= available || p[i] != end) return -1;
  *length = i + 1;
  return value;
}

// The two commands of a character at p: its code, the data count and the commands' length.
struct CharacterHead {
  int code, count, length;
};

bool parseCharacter(const unsigned char* p, int available, CharacterHead* head) {
  if (available < 3 || p[0] != 27 || p[1] != '*' || p[2] != 'c') return false;
  int n1 = 0;
  int code = digitsThen(p + 3, available - 3, 'E', &n1);
  if (code < 0 || code > 255) return false;
  int at = 3 + n1;
  if (available - at < 3 || p[at] != 27 || p[at + 1] != '(' || p[at + 2] != 's') return false;
  int n2 = 0;
  int count = digitsThen(p + at + 3, available - at - 3, 'W', &n2);
  if (count <= 0) return false;
  *head = {code, count, at + 3 + n2};
  return true;
}

std::string trimmed(const std::string& name) {
  std::size_t end = name.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

// "%d.%02d" of numerator / denominator, truncated.
std::string decimal(int numerator, int denominator) {
  char text[32];
  std::snprintf(text, sizeof text, "%d.%02d", numerator / denominator,
                (numerator % denominator) * 100 / denominator);
  return text;
}

[[noreturn]] void notAFont(const std::string& name, const char* context) {
  terminate(15, context ? context : name.c_str());
}

}  // namespace

void loadUserFont(OutStream& printer, TextMetrics& m, BodyFont& body, Settings& settings,
                  Progress progress, int fontId, const std::string& fileName, bool send,
                  const char* context) {
  const std::string name = trimmed(fileName);
  FontFile file(name);
  if (name.empty() || !file.isOpen()) terminate(14, name.c_str());
  static unsigned char buffer[kBufferSize];
  int got = file.readAt(0, buffer, kHeadRead);
  if (got < kHeadRead || buffer[0] != 27 || buffer[1] != ')' || buffer[2] != 's') {
    notAFont(name, context);
  }
  int sizeLength = 0;
  const int c = digitsThen(buffer + 3, got - 3, 'W', &sizeLength);
  const int h = 3 + sizeLength;
  if (c < 26) notAFont(name, context);  // too small to hold the fields read below
  // The first read covers the descriptor and the first character's commands.
  if (h + c + 32 > got) got = file.readAt(0, buffer, h + c + 32);
  if (got < h + c) notAFont(name, context);
  const unsigned char* d = buffer + h;
  const int cellHeight = get16(d + 10);
  const int orientation = d[12];
  const int spacing = d[13];
  const int symbolSet = get16(d + 14);
  const int p = (get16(d + 16) + 2) / 4;
  const int style = d[23];
  const int weight = static_cast<signed char>(d[24]);
  const int typeface = d[25];
  if (p == 0 || cellHeight == 0) notAFont(name, context);

  setAllWidths(m, p);
  m.charWidth = p;
  m.lineHeight = cellHeight;
  m.forms = FormMetrics{p, cellHeight, spacing != 0};
  settings.proportional = spacing != 0;

  if (send) {
    printer.setTextMode(false);
    sendPcl(printer, Pcl::FontId, {fontId});
    printer.write(reinterpret_cast<const char*>(buffer), h + c);
  } else {
    char symbols[16];
    std::snprintf(symbols, sizeof symbols, "%d%c", symbolSet / 32, symbolSet % 32 + 64);
    std::string pitch = decimal(300, p);
    char height[32];
    std::snprintf(height, sizeof height, "%d.%02d", cellHeight * 72 / 300,
                  (cellHeight * 72 % 300) / 3);
    const std::string selection =
        pclCommand(Pcl::SelectResident,
                   {orientation, symbols, spacing, pitch, height, style, weight, typeface});
    printer.write(selection);
    body.selection = selection;
    body.onPrinterStream = true;
    // The user sees the command's escapes as glyphs; sent raw, they would steer the terminal.
    progress.view.userLine("Font select: " + controlsAsGlyphs(selection));
    if (spacing == 0) return;
  }

  long long position = h + c;
  int at = h + c;  // where the current character's commands stand in the buffer
  for (;;) {
    CharacterHead head;
    if (!parseCharacter(buffer + at, got - at, &head)) notAFont(name, context);
    const int n = head.length + head.count;
    got = file.readAt(position, buffer, n + 32);
    if (got < n || head.count < 16) notAFont(name, context);
    const int deltaX = get16(buffer + head.length + 14);
    if (deltaX != 0) {
      const int advance = (deltaX + 2) / 4;
      m.charWidths[head.code] = advance;
      if (advance > m.charWidth) m.charWidth = advance;
    }
    if (send) printer.write(reinterpret_cast<const char*>(buffer), n);
    progress.tick(4);
    position += n;
    at = n;
    if (got < n + 32) {
      // Fewer than 32 bytes follow: a small complete character among them is still taken;
      // anything else there is ignored.
      CharacterHead last;
      if (got == n || !parseCharacter(buffer + n, got - n, &last) ||
          last.length + last.count > got - n) {
        break;
      }
    }
  }
  widthsChanged(m);
  if (send) {
    if (settings.permanentFont) sendPcl(printer, Pcl::MakeUserPermanent);
    printer.setTextMode(true);
    const std::string selection = pclCommand(Pcl::SelectById, {fontId});
    printer.write(selection);
    body.selection = selection;
    body.onPrinterStream = true;
  }
}
