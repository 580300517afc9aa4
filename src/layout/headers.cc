// Header preparation and printing. Sheet headers print in the printer's own fixed 12-point face
// (30 dots a character, 50 dots a line) inside a grey band; in-box headers in the body font
// above a rule. Positions are printer dots.
#include "layout/headers.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "layout/header_parts.h"
#include "layout/page.h"
#include "pcl/pcl.h"
#include "platform/cp437.h"
#include "platform/system_names.h"
#include "platform/text_file.h"
#include "platform/unicode_text.h"

namespace {

constexpr const char* kMonths[12] = {"January",   "February", "March",    "April",
                                     "May",       "June",     "July",     "August",
                                     "September", "October",  "November", "December"};
constexpr const char* kDays[7] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                  "Friday", "Saturday", "Sunday"};

constexpr int kSheetLine = 50;
constexpr int kSheetCharWidth = 30;

int lower(char c) {
  return std::tolower(static_cast<unsigned char>(c));
}

// n with at least `width` digits, zero-filled ("%2.2d", "%4.4d"), or blank-filled ("%3d").
void appendNumber(std::string& out, int n, int width, char fill) {
  char digits[16];
  int k = 0;
  unsigned magnitude = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
  do {
    digits[k++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (n < 0) digits[k++] = '-';
  for (int i = k; i < width; ++i) out += fill;
  while (k > 0) out += digits[--k];
}

void twoDigits(std::string& out, int n) {
  appendNumber(out, n, 2, '0');
}

// The value of a date or time variable named by the two letters a b; false when they name none.
bool dateValue(const Stamp& s, char a, char b, std::string& out) {
  const int x = lower(a), y = lower(b);
  const int hour12 = s.hour > 12 ? s.hour - 12 : s.hour;
  if (x == 'd' && y == 's') {
    out += kDays[s.weekday];
  } else if (x == 'd' && y == '3') {
    out.append(kDays[s.weekday], 3);
  } else if (x == 'd' && y == 'a') {
    twoDigits(out, s.day);
  } else if (x == 'm' && y == 's') {
    out += kMonths[s.month - 1];
  } else if (x == 'm' && y == '3') {
    out.append(kMonths[s.month - 1], 3);
  } else if (x == 'm' && y == 'o') {
    twoDigits(out, s.month);
  } else if (x == 'y' && y == 'r') {
    twoDigits(out, s.year % 100);
  } else if (x == 'y' && y == '4') {
    appendNumber(out, s.year, 4, '0');
  } else if (x == 'h' && y == 'r') {
    twoDigits(out, s.hour);
  } else if (x == 'h' && y == '2') {
    twoDigits(out, hour12);
  } else if (x == 'a' && y == 'p') {
    out += s.hour > 12 ? 'P' : 'A';
  } else if (x == 'm' && y == 'n') {
    twoDigits(out, s.minute);
  } else if (x == 's' && y == 'c') {
    twoDigits(out, s.second);
  } else {
    return false;
  }
  return true;
}

bool blankLine(const char* text) {
  for (; *text != '\0'; ++text) {
    if (*text != ' ') return false;
  }
  return true;
}

void copyPart(char* part, const char* from, std::size_t n) {
  if (n > kHeaderPartSize - 1) n = kHeaderPartSize - 1;
  std::memcpy(part, from, n);
  part[n] = '\0';
}

// Print-time variables in place; a result of 128 characters or more keeps the text unreplaced.
void replaceDateVariables(char* part, const Stamp& stamp) {
  if (!std::strchr(part, '%')) return;
  std::string out;
  for (const char* p = part; *p != '\0'; ++p) {
    if (*p == '%' && p[1] != '\0' && p[2] != '\0' && dateValue(stamp, p[1], p[2], out)) {
      p += 2;
    } else {
      out += *p;
    }
  }
  if (out.size() < kHeaderPartSize) std::memcpy(part, out.c_str(), out.size() + 1);
}

void trimTrailingBlanks(char* part) {
  std::size_t n = std::strlen(part);
  while (n > 0 && part[n - 1] == ' ') part[--n] = '\0';
}

int headerLineIndex(HeaderKind kind, int i) {
  return static_cast<int>(kind) * 5 + i;
}

bool holdsVariable(const char* text, std::string_view variable) {
  for (; *text != '\0'; ++text) {
    std::size_t k = 0;
    while (k < variable.size() && text[k] != '\0' && lower(text[k]) == lower(variable[k])) ++k;
    if (k == variable.size()) return true;
  }
  return false;
}

// A total of pages as the headers show it: "?" when it could not be known.
void appendTotal(std::string& out, int total) {
  if (total < 0) {
    out += '?';
  } else {
    appendNumber(out, total, 1, ' ');
  }
}

// The pass before printing met the files in the order printing meets them, unless they changed
// in between: a file is matched by its path, from the first entry not yet taken on.
int boxesOfFile(PageTotals& totals, const std::string& path) {
  const std::uint32_t hash = pathHash(path);
  for (std::size_t i = totals.next; i < totals.files.size(); ++i) {
    if (totals.files[i].path == hash) {
      totals.next = i + 1;
      return totals.files[i].boxes;
    }
  }
  return -1;
}

// The printer's header face advances every character 30 dots.
constexpr auto kSheetWidths = [] {
  std::array<int, 256> widths{};
  widths.fill(kSheetCharWidth);
  return widths;
}();

// The header face's cell and size (10 pitch, 12 point) for the page fonts: a fixed form.
constexpr FormMetrics kSheetForms{kSheetCharWidth, 50, false};

// The stamp whose file a header of this kind speaks of.
const Stamp& fileStampFor(const HeaderState& headers, HeaderKind kind) {
  return kind == HeaderKind::SheetBottom ? headers.lastBox.file : headers.fileStamp;
}

// A part whose value changes within a file: a page number, or the size of standard input, which
// grows as it is read.
bool changesWithinFile(const HeaderState& headers, const char* text) {
  return holdsVariable(text, "%pn") || (headers.growingFile && holdsVariable(text, "%fsz"));
}

// The text of a part, made again only when it speaks of another file or changes within one.
const std::string& madePart(PageLayout& page, HeaderKind kind, int line, int part) {
  HeaderState& headers = page.headers;
  const HeaderSet& lines = page.settings.headerLines;
  MadePart& made = headers.made[line][part];
  const int serial = fileStampFor(headers, kind).serial;
  if (serial == 0 || made.serial != serial || made.perPage) {
    makePartText(headers, lines, page.seq, kind, line, part, made.text);
    made.serial = serial;
    made.perPage = changesWithinFile(headers, lines.line[line].parts[part]);
  }
  return made.text;
}

// The margins, paper and file variables of the sheet as the settings and the file make it now.
void fillSheetSettings(const Settings& s, const Stamp& file, SheetSettings& sheet) {
  sheet.leftMargin = s.leftMargin;
  sheet.rightMargin = s.rightMargin;
  sheet.topMargin = s.topMargin;
  sheet.bottomMargin = s.bottomMargin;
  sheet.paperSize = s.paperSize;
  sheet.usableWidth = usablePaperWidth(s);
  sheet.usableHeight = usablePaperHeight(s);
  sheet.file = file;  // assigned: a name already there keeps its room
}

// Places the parts of one line: left from `left`, right ending at `rightEnd`, centre where
// centreX puts a text of its width, none reaching out of the band or box, from `left` to
// `rightEnd`; prints them in the order left, right, centre, each even when empty.
template <typename CentreX>
void printParts(PageLayout& page, HeaderKind kind, int line, int y, int left, int rightEnd,
                CentreX centreX, const PartWidths& widths, std::string_view ownFont) {
  PlacedPart* parts = page.headers.placed;
  for (int k = 0; k < 3; ++k) {
    parts[k].text = madePart(page, kind, line, k);
    parts[k].width = partWidth(parts[k].text, widths);
  }
  parts[0].x = left;
  parts[2].x = rightEnd - parts[2].width;
  parts[1].x = centreX(parts[1].width);
  separateParts(parts[0], parts[1], parts[2], widths);
  for (int k = 0; k < 3; ++k) keepWithin(parts[k], left, rightEnd, widths);
  OutStream& out = page.outputStream();
  for (int k : {0, 2, 1}) {
    const std::string& text = parts[k].text;
    if (text.find('\x1a') == std::string::npos) {
      printAt(out, parts[k].x, y, text);
      continue;
    }
    // Characters beyond the code page print from the page fonts of the header's font.
    TextMetrics metrics;
    metrics.forms = widths.forms;
    PageRun run = pageRun(page, metrics, ownFont);
    std::string& printable = page.headers.printable;
    printable.clear();
    char piece[PageRun::kMostBytes + kMostOwnFontBytes];
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (i + kCharFormSize <= text.size() && isCharForm(text.data() + i)) {
        printable.append(piece, run.put(piece, charFormCode(text.data() + i), GlyphStyle::Regular,
                                        widths.forms.cell));
        i += kCharFormSize - 1;
        continue;
      }
      printable.append(piece, run.end(piece));
      printable += text[i];
    }
    printable.append(piece, run.end(piece));
    printAt(out, parts[k].x, y, printable);
  }
}

void printSheetHeader(PageLayout& page, HeaderKind kind) {
  HeaderState& h = page.headers;
  const bool bottom = kind == HeaderKind::SheetBottom;
  // A sheet that ends keeps the margins and paper of its last box.
  if (!bottom) fillSheetSettings(page.settings, h.fileStamp, h.sheet);
  if (page.streams.discardAll) return;  // a sheet header takes no room of a box
  const SheetSettings& sheet = bottom ? h.lastBox : h.sheet;
  const int n = h.counts[static_cast<int>(kind)];
  const int x0 = sheet.leftMargin - 50;
  const int d = sheet.usableWidth - (sheet.leftMargin - 100) - (sheet.rightMargin - 100);
  const int y0 =
      bottom ? sheet.usableHeight + 200 - sheet.bottomMargin - kSheetLine * n : sheet.topMargin;
  const int orientation = orientationOf(sheet.paperSize);
  OutStream& out = page.outputStream();
  selectHeaderFont(out, orientation);
  const std::string headerFont = pclCommand(Pcl::SelectHeader, {orientation});
  shadeRectangle(out, x0, y0, d, kSheetLine * n);
  drawBoxOutline(out, page.settings, x0, y0, d, kSheetLine * n, page.box.ruleThickness);
  int y = y0 + (bottom ? 35 : 40);
  for (int i = 0; i < n; ++i, y += kSheetLine) {
    printParts(
        page, kind, headerLineIndex(kind, i), y, x0 + 10, x0 + d - 50,
        [&](int width) { return x0 - 50 + (d - width) / 2; },
        PartWidths{kSheetWidths.data(), kSheetForms}, headerFont);
  }
  if (page.bodyFont.onPrinterStream) {
    page.printerStream().write(page.bodyFont.selection);
  } else {
    sendOrientation(out, orientation);
    selectBuiltinFont(out, page.settings.proportional ? 1 : 0);
  }
}

void printBoxHeader(PageLayout& page) {
  BoxLayout& b = page.box;
  const int n = page.headers.counts[static_cast<int>(HeaderKind::BoxTop)];
  if (n == 0) return;
  const int charWidth = page.metrics.charWidth;
  if (page.streams.discardAll) {  // the room the lines and the rule below them take
    b.lineY += n * ((charWidth * 5) / 4) + charWidth + (charWidth * 6) / 4;
    return;
  }
  const int top = b.lineY - page.metrics.lineHeight;
  OutStream& out = page.outputStream();
  const int x = b.boxX + b.textInset;
  const int width = b.numberWidth + b.lineWidth;  // the line numbers' column too
  for (int i = 0; i < n; ++i) {
    b.lineY += (charWidth * 5) / 4;
    printParts(
        page, HeaderKind::BoxTop, headerLineIndex(HeaderKind::BoxTop, i), b.boxY + b.lineY, x,
        x + width, [&](int w) { return x + width / 2 - w / 2; },
        PartWidths{page.metrics.charWidths, page.metrics.forms}, bodyFontSelection(page));
  }
  b.lineY += charWidth;
  moveCursor(out, b.boxX, b.boxY + b.lineY);
  solidRectangle(out, b.boxWidth, b.ruleThickness);
  shadeRectangle(out, b.boxX, b.boxY + top, b.boxWidth, b.lineY - top);
  b.lineY += (charWidth * 6) / 4;
}

}  // namespace

Stamp stampOf(std::time_t moment) {
  std::tm tm{};
  localtime_r(&moment, &tm);
  Stamp s;
  s.year = tm.tm_year + 1900;
  s.month = tm.tm_mon + 1;
  s.day = tm.tm_mday;
  s.weekday = (tm.tm_wday + 6) % 7;
  s.hour = tm.tm_hour;
  s.minute = tm.tm_min;
  s.second = tm.tm_sec;
  return s;
}

void countHeaderLines(HeaderState& h, const HeaderSet& set) {
  for (int kind = 0; kind < 3; ++kind) {
    h.counts[kind] = 0;
    for (int i = 0; i < 5; ++i) {
      if (!blankLine(set.line[kind * 5 + i].text)) h.counts[kind] = i + 1;
    }
  }
}

int boxHeaderDepth(const HeaderState& h, const TextMetrics& metrics) {
  const int n = h.counts[static_cast<int>(HeaderKind::BoxTop)];
  const int charWidth = metrics.charWidth;
  return n == 0 ? 0 : n * ((charWidth * 5) / 4) + charWidth + (charWidth * 6) / 4;
}

void prepareHeaders(HeaderState& h, HeaderSet& set, std::time_t now) {
  countHeaderLines(h, set);
  h.printStamp = stampOf(now);
  for (auto& line : h.made) {
    for (MadePart& part : line) part.serial = 0;  // the lines may have changed since
  }
  for (HeaderLine& line : set.line) {
    const char* parts[3] = {line.text, nullptr, nullptr};
    std::size_t lengths[3] = {0, 0, 0};
    const char* p = line.text;
    for (int k = 0; k < 3; ++k) {
      if (!parts[k]) break;
      const char* bar = std::strchr(p, '|');
      lengths[k] = bar ? static_cast<std::size_t>(bar - p) : std::strlen(p);
      if (bar && k < 2) parts[k + 1] = p = bar + 1;
    }
    for (int k = 0; k < 3; ++k) {
      copyPart(line.parts[k], parts[k] ? parts[k] : "", parts[k] ? lengths[k] : 0);
      replaceDateVariables(line.parts[k], h.printStamp);
      trimTrailingBlanks(line.parts[k]);
    }
  }
  // The user database may be slow to ask (a network directory): only when a header needs it.
  h.userName = !headersShow(h, set, "%us") ? std::string()
               : h.owner.empty()           ? toInternal(loginName())
                                           : toInternal(h.owner);
  h.hostName = headersShow(h, set, "%hn") ? toInternal(hostName()) : std::string();
}

bool headersShow(const HeaderState& headers, const HeaderSet& lines, std::string_view variable) {
  for (int kind = 0; kind < 3; ++kind) {
    for (int i = 0; i < headers.counts[kind]; ++i) {
      for (const char* part : lines.line[kind * 5 + i].parts) {
        if (holdsVariable(part, variable)) return true;
      }
    }
  }
  return false;
}

void startFileHeaders(HeaderState& headers, const Stamp& stamp, const std::string& path,
                      const TextFile* growingFile) {
  headers.fileStamp = stamp;
  headers.fileStamp.serial = ++headers.filesStamped;
  headers.fileBoxes = boxesOfFile(headers.totals, path);
  headers.growingFile = growingFile;
}

void refreshFileSize(HeaderState& headers) {
  if (headers.growingFile) headers.fileStamp.size = headers.growingFile->bytesRead();
}

// A header line's own characters print as their glyphs too: a code that the printer would obey
// as a control (typed into a line, or stored in a settings block) goes as transparent data.
void makePartText(const HeaderState& headers, const HeaderSet& lines, const Sequencing& seq,
                  HeaderKind kind, int line, int part, std::string& out) {
  const char* text = lines.line[line].parts[part];
  out.clear();
  if (!std::strchr(text, '%')) {
    appendPrintable(out, text);
    return;
  }
  const Stamp& file = fileStampFor(headers, kind);
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p != '%') {
      const char* end = p;
      while (end[1] != '\0' && end[1] != '%') ++end;
      appendPrintable(out, std::string_view(p, static_cast<std::size_t>(end - p + 1)));
      p = end;
      continue;
    }
    const int a = lower(p[1]), b = a != '\0' ? lower(p[2]) : '\0';
    if (a == 'p' && b == 'n') {
      appendNumber(out, kind == HeaderKind::BoxTop ? seq.boxNumber : seq.sideNumber, 3, ' ');
      p += 2;
      continue;
    }
    if (a == 'p' && b == 't') {
      appendTotal(out, kind == HeaderKind::BoxTop ? headers.fileBoxes : headers.totals.sheets);
      p += 2;
      continue;
    }
    if ((a == 'u' && b == 's') || (a == 'h' && b == 'n')) {
      appendPrintableText(out, a == 'u' ? headers.userName : headers.hostName);
      p += 2;
      continue;
    }
    if (a == 'f' && p[2] != '\0' && p[3] != '\0') {
      if (lower(p[2]) == 'n' && lower(p[3]) == 'm') {
        appendPrintableText(out, file.name);  // a name's bytes are never printer commands
        p += 3;
        continue;
      }
      if (lower(p[2]) == 'p' && lower(p[3]) == 'a') {
        appendPrintableText(out, file.path);
        p += 3;
        continue;
      }
      if (lower(p[2]) == 's' && lower(p[3]) == 'z') {
        out += std::to_string(file.size);
        p += 3;
        continue;
      }
      if (dateValue(file, p[2], p[3], out)) {
        p += 3;
        continue;
      }
    }
    out += '%';
  }
}

void printHeader(PageLayout& page, HeaderKind kind) {
  if (kind == HeaderKind::BoxTop) {
    printBoxHeader(page);
  } else {
    printSheetHeader(page, kind);
  }
}

void noteBoxStarted(HeaderState& headers, const Settings& settings) {
  fillSheetSettings(settings, headers.fileStamp, headers.lastBox);
}
