// Drawing primitives, beeps, keys and the mouse. Cells are written into the page in memory only;
// the backend decides when the terminal sees them. All positions are cells from 0.
#include "ui/screen.h"

#include "platform/cp437.h"
#include "platform/unicode_text.h"
#include "ui/front_end.h"
#include "ui/layout_preview.h"
#include "ui/screen_backend.h"

namespace {

constexpr int kMaxWindowLines = 23;
constexpr int kMaxWindowWidth = 76;

int clamp(int v, int low, int high) {
  return v < low ? low : v > high ? high : v;
}

// The backend that serves the mouse, or none: the terminal may have been given back since.
ScreenBackend* mouseDriver(Screen& screen) {
  return screen.mouse.present ? screen.backend : nullptr;
}

bool onPage(int row, int column) {
  return row >= 0 && row < kScreenRows && column >= 0 && column < kScreenColumns;
}

void put(Screen& screen, int row, int column, unsigned char ch, unsigned char attr) {
  if (onPage(row, column)) screen.cells[row][column] = {ch, attr};
}

void fillCells(Screen& screen, int left, int right, int top, int bottom, unsigned char ch,
               unsigned char attr) {
  if (left < 0) left = 0;
  if (right >= kScreenColumns) right = kScreenColumns - 1;
  if (top < 0) top = 0;
  if (bottom >= kScreenRows) bottom = kScreenRows - 1;
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) screen.cells[r][c] = {ch, attr};
  }
}

// Draws a label (in the program's form) from column `column` up to (not including) column `end`:
// markers take no cell and give the next character hotKeyAttr. Returns the column after the
// last cell written; a wide character that would cross `end` ends the label there.
int drawLabel(Screen& screen, int row, int column, int end, const char* text, unsigned char attr) {
  const std::string_view t = text ? text : "";
  for (std::size_t i = 0; i < t.size() && column < end;) {
    unsigned char a = attr;
    if (static_cast<unsigned char>(t[i]) == screen.hotKeyMarker) {
      if (++i == t.size()) break;
      a = screen.hotKeyAttr;
    }
    const PageCharacter c = pageCharacterAt(t, i);
    if (!onPage(row, column)) {
      column += c.cells;  // clipped, as a cell off the page is
    } else if (putPageCharacter(screen, row, column, end, c, a)) {
      column += c.cells;
    } else {
      break;
    }
    i += static_cast<std::size_t>(c.bytes);
  }
  return column;
}

}  // namespace

void detectDisplay(Screen& screen) {
  bool colour = screen.backend == nullptr || screen.backend->hasColours();
  screen.monochrome = !colour;
  screen.normalAttr = colour ? 0x71 : 0x07;
  screen.itemAttr = colour ? 0x70 : 0x07;
  screen.hotKeyAttr = colour ? 0x74 : 0x0F;
  screen.selectedAttr = colour ? 0x71 : 0x70;
  screen.hotKeyMarker = 0xFE;
}

void fillRect(Screen& screen, int left, int right, int top, int bottom, unsigned char ch,
              unsigned char attr) {
  mouseHidePointer(screen);
  fillCells(screen, left, right, top, bottom, ch, attr);
  screenChanged(screen);
  mouseShowPointer(screen);
}

void fillBackground(Screen& screen, int top, int bottom) {
  fillRect(screen, 0, kScreenColumns - 1, top, bottom, kBackgroundChar, screen.normalAttr);
}

void drawTitledFrame(Screen& screen, int top, int left, int right, int height, const char* title) {
  const unsigned char a = screen.normalAttr;
  mouseHidePointer(screen);
  put(screen, top, left, 0xC9, a);
  put(screen, top, left + 1, 0xCD, a);
  put(screen, top, left + 2, 0xB5, a);
  int c = drawLabel(screen, top, left + 3, kScreenColumns, title, a);
  put(screen, top, c, 0xC6, a);
  for (++c; c < right; ++c) put(screen, top, c, 0xCD, a);
  put(screen, top, right, 0xBB, a);
  const int bottom = top + height;
  put(screen, bottom, left, 0xC8, a);
  for (c = left + 1; c < right; ++c) put(screen, bottom, c, 0xCD, a);
  put(screen, bottom, right, 0xBC, a);
  screenChanged(screen);
  mouseShowPointer(screen);
}

void drawOptionRow(Screen& screen, int left, int width, int row, const char* text, bool selected) {
  const unsigned char a = selected ? screen.selectedAttr : screen.itemAttr;
  mouseHidePointer(screen);
  put(screen, row, left, 0xBA, screen.normalAttr);
  put(screen, row, left + 1, selected ? 0xCD : ' ', a);
  put(screen, row, left + 2, selected ? 0x10 : ' ', a);
  int c = drawLabel(screen, row, left + 3, left + width + 1, text, a);
  for (; c <= left + width; ++c) put(screen, row, c, ' ', a);
  put(screen, row, left + width + 1, 0xBA, screen.normalAttr);
  if (selected) setCursor(screen, row, left + 3);
  screenChanged(screen);
  mouseShowPointer(screen);
}

int showMessageWindow(FrontEnd& run, const char* const* lines, bool withLayoutPreview) {
  Screen& screen = run.screen;
  parkCursor(screen);
  int n = 0;
  int w = 0;
  while (lines && lines[n] && n < kMaxWindowLines) {
    int len = textCells(lines[n++]);
    if (len > w) w = len;
  }
  if (w > kMaxWindowWidth) w = kMaxWindowWidth;
  const int top = n < 14 ? 10 : (24 - n) / 2;
  fillCells(screen, 0, kScreenColumns - 1, top >= 9 ? 9 : 0, kScreenRows - 1, kBackgroundChar,
            screen.normalAttr);
  const int x = (kScreenColumns - w) / 2;
  const unsigned char a = screen.normalAttr;
  mouseHidePointer(screen);
  const int bottom = top + n + 1;
  put(screen, top, x - 2, 0xC9, a);
  put(screen, bottom, x - 2, 0xC8, a);
  for (int c = x - 1; c <= x + w; ++c) {
    put(screen, top, c, 0xCD, a);
    put(screen, bottom, c, 0xCD, a);
  }
  put(screen, top, x + w + 1, 0xBB, a);
  put(screen, bottom, x + w + 1, 0xBC, a);
  for (int i = 0; i < n; ++i) {
    const int row = top + 1 + i;
    put(screen, row, x - 2, 0xBA, a);
    put(screen, row, x - 1, ' ', a);
    int c = drawLabel(screen, row, x, x + w, lines[i], a);
    for (; c <= x + w; ++c) put(screen, row, c, ' ', a);
    put(screen, row, x + w + 1, 0xBA, a);
  }
  if (withLayoutPreview) drawLayoutPreview(run);
  screenChanged(screen);
  mouseShowPointer(screen);
  return top;
}

std::string nameAsLabel(std::string_view name, unsigned char marker) {
  std::string label;
  label.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    const PageCharacter c = pageCharacterAt(name, i);
    if (c.bytes == 1 && static_cast<unsigned char>(name[i]) == marker) label += name[i];
    label.append(name, i, static_cast<std::size_t>(c.bytes));
    i += static_cast<std::size_t>(c.bytes);
  }
  return label;
}

std::string_view lastCells(std::string_view text, int cells) {
  int total = textCells(text);
  std::size_t i = 0;
  while (total > cells && i < text.size()) {
    const PageCharacter c = pageCharacterAt(text, i);
    total -= c.cells;
    i += static_cast<std::size_t>(c.bytes);
  }
  return text.substr(i);
}

void setCursor(Screen& screen, int row, int column) {
  screen.cursorRow = clamp(row, 0, kScreenRows - 1);
  screen.cursorColumn = clamp(column, 0, kScreenColumns - 1);
  screenChanged(screen);
}

void parkCursor(Screen& screen) {
  setCursor(screen, kScreenRows - 1, kScreenColumns - 1);
}

void consoleWrite(Screen& screen, const char* text) {
  const int row = screen.cursorRow;
  int c = screen.cursorColumn;
  if (!onPage(row, c)) return;
  for (const char* p = text; *p != '\0' && c < kScreenColumns; ++p, ++c) {
    Cell& cell = screen.cells[row][c];
    cell.ch = static_cast<unsigned char>(*p);
    cell.u = 0;
  }
  screen.cursorColumn = c < kScreenColumns ? c : kScreenColumns - 1;
  screenChanged(screen);
}

void showOutputLine(FrontEnd& run, const std::string& text) {
  writeRow(run.screen, run.screen.normalAttr, 0, toInternal(text).c_str());
  run.deferredOutput.push_back(text + "\n");
}

void menuBeep(Screen& screen) {
  if (screen.backend) screen.backend->beep(100, 100);
}

void errorBeep(Screen& screen) {
  if (screen.backend) screen.backend->beep(300, 300);
}

bool keyWaiting(Screen& screen) {
  ScreenBackend* backend = screen.backend;
  if (!backend) return false;
  const bool dropClicks = !screen.mouse.readingClicks;
  if (dropClicks) backend->mouseForget();
  const bool waiting = backend->keyWaiting(screen);
  if (dropClicks) backend->mouseForget();  // and those that came while it waited
  return waiting;
}

int readKey(Screen& screen) {
  ScreenBackend* backend = screen.backend;
  if (!backend) {
    screen.typedCharacter = 0;
    return 27;
  }
  const bool dropClicks = !screen.mouse.readingClicks;
  if (dropClicks) backend->mouseForget();
  const int code = backend->readKey(screen);
  if (dropClicks) backend->mouseForget();
  screen.typedCharacter = code > 0xFF ? static_cast<char32_t>(code >> 8) : 0;
  return code & 0xFF;
}

TextEntry::~TextEntry() {
  screen_.takingText = outer_;
  if (!outer_ && screen_.backend) screen_.backend->dropWaitingKeys();
}

void mouseInit(Screen& screen) {
  Mouse& m = screen.mouse;
  m.buttonCount = screen.backend ? screen.backend->mouseStart() : 0;
  m.present = m.buttonCount > 0;
  if (!m.present) return;
  MouseReading now = screen.backend->mouseRead();
  m.lastButtons = now.buttons;
  m.pointerColumn = clamp(now.column, 0, kScreenColumns - 1);
  m.pointerRow = clamp(now.row, 0, kScreenRows - 1);
}

void mouseShowPointer(Screen& screen) {
  ScreenBackend* driver = mouseDriver(screen);
  if (driver && !screen.mouse.pointerShown) driver->mouseShow();
  screen.mouse.pointerShown = true;
}

void mouseHidePointer(Screen& screen) {
  ScreenBackend* driver = mouseDriver(screen);
  if (driver && screen.mouse.pointerShown) driver->mouseHide();
  screen.mouse.pointerShown = false;
}

bool mousePoll(Screen& screen) {
  Mouse& m = screen.mouse;
  ScreenBackend* driver = mouseDriver(screen);
  if (!driver) return false;
  const MouseReading reading = driver->mouseRead();
  const unsigned now = reading.buttons;
  if (now == 0) {
    m.lastButtons = 0;
    return false;
  }
  m.leftClicked = (now & 1) && !(m.lastButtons & 1);
  m.rightClicked = (now & 2) && !(m.lastButtons & 2);
  for (int i = 0; i < m.buttonCount && i < 16; ++i) {
    const unsigned bit = 1u << i;
    if (!(m.lastButtons & bit) && (now & bit)) {
      m.pointerColumn = clamp(reading.column, 0, kScreenColumns - 1);
      m.pointerRow = clamp(reading.row, 0, kScreenRows - 1);
      m.lastButtons = now;
      return true;
    }
  }
  m.lastButtons = now;
  return false;
}

void mouseReset(Screen& screen) {
  if (ScreenBackend* driver = mouseDriver(screen)) driver->mouseStop();
}
