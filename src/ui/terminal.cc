// The terminal backend, the only code that talks to the terminal. The page goes to curses rows
// 0-24, columns 0-79, and is shown at most every 20 ms and always before a wait for a key. Input
// becomes key codes (ui/keys) and button states; positions are screen cells. The characters go
// out in the user's locale: as Unicode where it is UTF-8, else the terminal's own line drawing
// and ASCII for what the locale cannot show; a character beyond the code page (a name's) as
// itself where the locale has it, else as '?'.
#define NCURSES_WIDECHAR 1
#include "ui/terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <exception>
#include <string>
#include <vector>

#include "base/termination.h"
#include "platform/cp437.h"
#include "platform/removed_on_signal.h"
#include "ui/keys.h"
#include "ui/screen_backend.h"
#include "ui/text_page.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kRefreshInterval = std::chrono::milliseconds(20);
constexpr int kKeyWaitMs = 3;       // how long keyWaiting waits before it answers no
constexpr int kEscapeDelayMs = 25;  // Esc alone, or the start of a key's sequence
constexpr int kReadKeyTickMs = 100;
constexpr std::size_t kKeyQueueLimit = 64;  // beyond it input stays with the terminal
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};  // these give the terminal back
// Curses takes these too while it runs; all are put back as they were when the terminal goes.
constexpr int kSavedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGWINCH};
constexpr std::size_t kSavedCount = sizeof kSavedSignals / sizeof kSavedSignals[0];
// Text that the user pastes comes bracketed, so that it is never taken for keys.
constexpr const char* kBracketedPasteOn = "\033[?2004h";
constexpr const char* kBracketedPasteOff = "\033[?2004l";
// The status of a run whose terminal hung up while it waited for a key: that of a hang-up signal.
constexpr int kHungUpCode = 128 + SIGHUP;

// PC colour numbers (blue = 1, red = 4) to curses colour numbers (red = 1, blue = 4).
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// What a signal handler needs to give the terminal back; written before the handlers go in.
struct Restore {
  char bytes[512];
  std::size_t length = 0;
  termios modes;
  bool haveModes = false;
};
Restore restore;
volatile sig_atomic_t restoreArmed = 0;
// The terminal's descriptors while it is taken: standard input and output, or both on /dev/tty.
int inFd = STDIN_FILENO;
int outFd = STDOUT_FILENO;
std::FILE* ttyFile = nullptr;  // /dev/tty when the screen is drawn there
int holdFd = -1;               // the terminal's device, locked while a full screen holds it
struct sigaction savedActions[kSavedCount];
std::terminate_handler previousTerminate = nullptr;

// Only async-signal-safe calls: the handlers and the uncaught-exception path use it. A process
// that is not in the terminal's foreground (stopped with Ctrl-Z, then signalled) leaves the
// terminal alone: it belongs to the shell now, which has set its own modes, and a change of
// them from the background would only stop the process again (SIGTTOU) instead of ending it.
void restoreTerminalNow() {
  if (!restoreArmed) return;
  restoreArmed = 0;
  const pid_t foreground = tcgetpgrp(inFd);  // -1 for a terminal that is not the controlling one
  if (foreground != -1 && foreground != getpgrp()) return;
  sigset_t ttou;
  sigset_t before;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &before);  // should the foreground change meanwhile
  std::size_t done = 0;
  while (done < restore.length) {
    ssize_t n = write(outFd, restore.bytes + done, restore.length - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (restore.haveModes) tcsetattr(inFd, TCSANOW, &restore.modes);
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

void writeNow(const char* text) {
  for (std::size_t done = 0, length = std::strlen(text); done < length;) {
    const ssize_t n = write(outFd, text + done, length - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// Curses' own handler of Ctrl-Z gives the terminal to the shell and takes it again after fg;
// pastes go to the shell as plain text meanwhile.
struct sigaction cursesStop;
void onStop(int sig) {
  writeNow(kBracketedPasteOff);
  cursesStop.sa_handler(sig);
  writeNow(kBracketedPasteOn);
}

void onSignal(int sig) {
  restoreTerminalNow();
  removeHeldFilesNow();
  // The action is the default again (SA_RESETHAND); the signal ends the process once the
  // handler returns and it is no longer blocked. A handler that was there before the terminal
  // was taken (one that removes unfinished files) runs first.
  for (std::size_t i = 0; i < kSavedCount; ++i) {
    const struct sigaction& saved = savedActions[i];
    if (kSavedSignals[i] == sig && !(saved.sa_flags & SA_SIGINFO) && saved.sa_handler != SIG_DFL &&
        saved.sa_handler != SIG_IGN) {
      sigaction(sig, &saved, nullptr);
    }
  }
  raise(sig);
}

void onTerminate() {
  restoreTerminalNow();
  if (previousTerminate) previousTerminate();
  std::abort();
}

void appendRestore(const char* text) {
  if (text == nullptr || text == reinterpret_cast<char*>(-1)) return;
  std::size_t n = std::strlen(text);
  if (restore.length + n > sizeof restore.bytes) return;
  std::memcpy(restore.bytes + restore.length, text, n);
  restore.length += n;
}

// The byte sequence that puts the terminal back: cancel a sequence cut off midway, plain
// attributes, the normal character set, visible cursor, no mouse reports, pastes as typed text,
// keypad in normal mode, the normal screen.
void buildRestore(bool mouseOn) {
  restore.length = 0;
  appendRestore("\030");
  appendRestore(tigetstr("sgr0"));
  appendRestore(tigetstr("rmacs"));
  appendRestore(tigetstr("cnorm"));
  if (mouseOn) appendRestore("\033[?1000l\033[?1002l\033[?1006l");
  appendRestore(kBracketedPasteOff);
  appendRestore(tigetstr("rmkx"));
  appendRestore(tigetstr("rmcup"));
}

bool utf8Locale() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

bool noColorAsked() {
  const char* v = std::getenv("NO_COLOR");
  return v != nullptr && v[0] != '\0';
}

class Terminal final : public ScreenBackend {
 public:
  Terminal(Screen& screen, SCREEN* term) : screen_(&screen), term_(term) {}

  Screen& screen() { return *screen_; }
  void setUp();
  void shutDown();

  void changed(Screen& screen) override;
  void refresh(Screen& screen) override { draw(screen); }
  bool hasColours() override { return colour_; }
  void beep(int hertz, int milliseconds) override;
  bool keyWaiting(Screen& screen) override;
  int readKey(Screen& screen) override;
  void dropWaitingKeys() override;
  int mouseStart() override;
  void mouseStop() override;
  void mouseShow() override {}  // the terminal draws its own pointer
  void mouseHide() override {}
  MouseReading mouseRead() override;
  void mouseForget() override;

 private:
  struct Look {
    attr_t attrs = A_NORMAL;
    short pair = 0;
  };

  void chooseLooks();
  void chooseNarrowForms();
  bool bigEnough() const { return LINES >= kScreenRows && COLS >= kScreenColumns; }
  bool needsDraw(const Screen& screen) const { return screen.changes != 0 || stale_; }
  void draw(Screen& screen);
  void drawCode(int r, int c, const Cell& cell);
  static bool holdsCharacters(const Cell (&row)[kScreenColumns]);
  void drawRowOfCharacters(const Screen& screen, int r);
  void drawTooSmall();
  void pump(int firstWaitMs);
  void noteHangUp();
  bool keyReady(const Screen& screen);
  [[noreturn]] void endForHangUp();
  void take(int status, wint_t ch);
  void queueDecoded();
  void takeMouse();

  Screen* screen_;
  SCREEN* term_;
  bool colour_ = false;
  Look looks_[256];
  // Where the locale is not UTF-8: the line drawing or ASCII form of each code, 0 for a code
  // that goes out as its Unicode character.
  chtype narrow_[256] = {};
  Cell shown_[kScreenRows][kScreenColumns];  // what the terminal shows, when shownValid_
  bool shownValid_ = false;
  bool stale_ = true;  // the terminal is new or was resized: draw everything again
  Clock::time_point lastDraw_{};

  KeyDecoder decoder_;
  std::deque<int> keys_;  // pasted characters carry key::kPasted
  std::vector<int> decoded_;
  bool droppingPaste_ = false;  // pasted text is being dropped: a screen without a field waits
  bool hungUp_ = false;         // the terminal gave end of file or hung up: no key can come
  bool mouseOn_ = false;
  unsigned held_ = 0;     // buttons down now
  unsigned unheard_ = 0;  // of those, the ones whose press was dropped: up until released
  int lastColumn_ = 0;
  int lastRow_ = 0;
  // The mouse as it was after each press and release not yet read, oldest first, so that
  // clicks that come quicker than the program polls are each seen.
  std::deque<MouseReading> readings_;
};

Terminal* active = nullptr;

void Terminal::setUp() {
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  set_escdelay(kEscapeDelayMs);
  curs_set(1);
  colour_ = has_colors() && !noColorAsked();
  if (colour_ && start_color() != OK) colour_ = false;
  if (colour_ && COLORS < 8) colour_ = false;
  chooseLooks();
  if (!utf8Locale()) chooseNarrowForms();
  // Ctrl-S and Ctrl-Q are keys here: with output flow control on, Ctrl-S would stop the screen
  // until Ctrl-Q, and the menu would seem to hang. The modes that curses keeps for the program,
  // and sets again after Ctrl-Z and fg, are these.
  termios modes;
  if (tcgetattr(inFd, &modes) == 0 && (modes.c_iflag & IXON)) {
    modes.c_iflag &= ~IXON;
    tcsetattr(inFd, TCSANOW, &modes);
  }
  def_prog_mode();
  erase();
}

// Line drawing, shades and blocks as the terminal's own line-drawing set gives them; the other
// codes as the locale shows them, as such a symbol of that set, or as the ASCII letter they
// resemble. The set is known only once the terminal is set up.
void Terminal::chooseNarrowForms() {
  const std::pair<const char*, chtype> lines[] = {
      {"\xB3\xBA", ACS_VLINE},
      {"\xC4\xCD", ACS_HLINE},
      {"\xDA\xC9\xD5\xD6", ACS_ULCORNER},
      {"\xBF\xBB\xB8\xB7", ACS_URCORNER},
      {"\xC0\xC8\xD4\xD3", ACS_LLCORNER},
      {"\xD9\xBC\xBE\xBD", ACS_LRCORNER},
      {"\xC2\xCB\xD1\xD2", ACS_TTEE},
      {"\xC1\xCA\xCF\xD0", ACS_BTEE},
      {"\xC3\xCC\xC6\xC7", ACS_LTEE},
      {"\xB4\xB9\xB5\xB6", ACS_RTEE},
      {"\xC5\xCE\xD7\xD8", ACS_PLUS},
      {"\xB0\xB1\xB2", ACS_CKBOARD},
      {"\xDB\xDC\xDD\xDE\xDF", ACS_BLOCK},
  };
  const std::pair<const char*, chtype> symbols[] = {
      {"\x10\x1A", ACS_RARROW},
      {"\x11\x1B", ACS_LARROW},
      {"\x18\x1E", ACS_UARROW},
      {"\x19\x1F", ACS_DARROW},
      {"\x07\xF9\xFA", ACS_BULLET},
      {"\x04", ACS_DIAMOND},
      {"\xF8", ACS_DEGREE},
      {"\xF1", ACS_PLMINUS},
      {"\xF2", ACS_GEQUAL},
      {"\xF3", ACS_LEQUAL},
      {"\xE3", ACS_PI},
      {"\x9C", ACS_STERLING},
  };
  // Codes 0-31, then 127-255, as ASCII.
  constexpr const char* kLow = " oo*****#o#*****><|!PS-|^v><L-^v";
  constexpr const char* kHigh =
      "^CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--?"
      "?!<>################################"
      "################aBGpSsutFOOd8fen=+><()/~o..vn2# ";
  static_assert(std::char_traits<char>::length(kLow) == 32);
  static_assert(std::char_traits<char>::length(kHigh) == 129);
  for (const auto& [codes, form] : lines) {
    for (const char* c = codes; *c != '\0'; ++c) narrow_[static_cast<unsigned char>(*c)] = form;
  }
  for (int c = 0; c < 256; ++c) {
    if (narrow_[c] != 0) continue;
    const char32_t u = c == 0 ? U' ' : cp437ToUnicode[c];
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    if (c >= 32 && c < 127) {
      narrow_[c] = static_cast<chtype>(c);
    } else if (u >= 0xA0 &&
               std::wcrtomb(bytes, static_cast<wchar_t>(u), &state) != std::size_t(-1)) {
      narrow_[c] = 0;  // the locale has it
    } else {
      narrow_[c] = static_cast<unsigned char>(c < 32 ? kLow[c] : kHigh[c - 127]);
      for (const auto& [codes, form] : symbols) {
        if (std::strchr(codes, c) != nullptr && c != 0) narrow_[c] = form;
      }
    }
  }
}

// The curses attributes and colour pair of each PC attribute byte: foreground in the low
// nibble, background in bits 4-6, bit 3 bright; the blink bit is dropped.
void Terminal::chooseLooks() {
  const bool sixteen = colour_ && COLORS >= 16 && COLOR_PAIRS > 128;
  for (int a = 0; a < 256; ++a) {
    const int fg = a & 0x0F;
    const int bg = (a >> 4) & 0x07;
    Look& look = looks_[a];
    const int pair = sixteen ? 1 + bg * 16 + fg : 1 + bg * 8 + (fg & 7);
    if (colour_ && pair < COLOR_PAIRS) {
      short fore = kCursesColour[fg & 7];
      if (sixteen && (fg & 8)) fore = static_cast<short>(fore + 8);
      init_pair(static_cast<short>(pair), fore, kCursesColour[bg]);
      look.pair = static_cast<short>(pair);
      look.attrs = !sixteen && (fg & 8) ? A_BOLD : A_NORMAL;
      continue;
    }
    // Without colours: a background is reverse video, a bright foreground bold.
    look.pair = 0;
    look.attrs = A_NORMAL;
    if (bg != 0) look.attrs |= A_REVERSE;
    if (fg & 8) look.attrs |= A_BOLD;
    if ((a & 0x7F) == 0) look.attrs = A_INVIS;
  }
}

// The modes that curses does not know of are switched straight on the terminal, at moments when
// curses has sent all it holds.
void Terminal::shutDown() {
  writeNow(kBracketedPasteOff);
  if (mouseOn_) mousemask(0, nullptr);
  mouseOn_ = false;
  curs_set(1);
  endwin();
  delscreen(term_);
  term_ = nullptr;
}

void Terminal::changed(Screen& screen) {
  if (Clock::now() - lastDraw_ >= kRefreshInterval) draw(screen);
}

void Terminal::draw(Screen& screen) {
  pump(0);  // a resize waiting to be taken changes what fits
  lastDraw_ = Clock::now();
  screen.changes = 0;
  if (stale_) {
    shownValid_ = false;
    werase(stdscr);
    clearok(curscr, TRUE);
  }
  if (!bigEnough()) {
    if (stale_) drawTooSmall();
    stale_ = false;
    return;
  }
  stale_ = false;
  // The bottom-right cell reports an error, but is written.
  for (int r = 0; r < kScreenRows; ++r) {
    if (holdsCharacters(screen.cells[r]) || (shownValid_ && holdsCharacters(shown_[r]))) {
      drawRowOfCharacters(screen, r);
      continue;
    }
    for (int c = 0; c < kScreenColumns; ++c) {
      const Cell cell = screen.cells[r][c];
      if (shownValid_ && shown_[r][c] == cell) continue;
      shown_[r][c] = cell;
      drawCode(r, c, cell);
    }
  }
  shownValid_ = true;
  wmove(stdscr, screen.cursorRow, screen.cursorColumn);
  wnoutrefresh(stdscr);
  doupdate();
}

void Terminal::drawCode(int r, int c, const Cell& cell) {
  const Look& look = looks_[cell.attr];
  if (const chtype narrow = narrow_[cell.ch]) {
    mvwaddch(stdscr, r, c, narrow | look.attrs | COLOR_PAIR(look.pair));
    return;
  }
  wchar_t text[2] = {static_cast<wchar_t>(cell.ch == 0 ? U' ' : cp437ToUnicode[cell.ch]), 0};
  cchar_t cc;
  setcchar(&cc, text, look.attrs, look.pair, nullptr);
  mvwadd_wch(stdscr, r, c, &cc);
}

bool Terminal::holdsCharacters(const Cell (&row)[kScreenColumns]) {
  for (const Cell& cell : row) {
    if (cell.u != 0) return true;
  }
  return false;
}

// A row that holds characters beyond the code page, or held them, goes whole: a character of
// two cells covers its neighbour, and writing over either half of one clears the other. Each
// is drawn where the locale has it in the cells the page gives it, else as its '?' (a right
// half as the blank it holds); no byte that the terminal would misplace goes out.
void Terminal::drawRowOfCharacters(const Screen& screen, int r) {
  const Cell(&row)[kScreenColumns] = screen.cells[r];
  if (shownValid_ && std::equal(row, row + kScreenColumns, shown_[r])) return;
  bool leftHalfDrawn = false;
  for (int c = 0; c < kScreenColumns; ++c) {
    const Cell cell = row[c];
    shown_[r][c] = cell;
    if (cell.u == kRightHalf && leftHalfDrawn) {
      leftHalfDrawn = false;
      continue;
    }
    leftHalfDrawn = false;
    if (cell.u != 0 && cell.u != kRightHalf) {
      const int cells = c + 1 < kScreenColumns && row[c + 1].u == kRightHalf ? 2 : 1;
      const auto wide = static_cast<wchar_t>(cell.u);
      if (wcwidth(wide) == cells) {
        const Look& look = looks_[cell.attr];
        wchar_t text[2] = {wide, 0};
        cchar_t cc;
        setcchar(&cc, text, look.attrs, look.pair, nullptr);
        mvwadd_wch(stdscr, r, c, &cc);
        leftHalfDrawn = cells == 2;
        continue;
      }
    }
    drawCode(r, c, cell);
  }
}

void Terminal::drawTooSmall() {
  char text[64];
  std::snprintf(text, sizeof text, "The terminal is %d x %d;", COLS, LINES);
  if (LINES > 0 && COLS > 0) mvwaddnstr(stdscr, 0, 0, text, COLS);
  if (LINES > 1 && COLS > 0) mvwaddnstr(stdscr, 1, 0, "this screen needs 80 x 25.", COLS);
  if (LINES > 2 && COLS > 0)
    mvwaddnstr(stdscr, 2, 0, "Until then only F3, Esc and Ctrl-C act.", COLS);
  wnoutrefresh(stdscr);
  doupdate();
}

// The bell sounds on its own: waiting out the tone would make every refused key a pause, and
// a held key a backlog of them.
void Terminal::beep(int, int) {
  draw(screen());
  ::beep();
}

bool Terminal::keyWaiting(Screen& screen) {
  if (keyReady(screen)) return true;
  if (needsDraw(screen)) changed(screen);
  pump(kKeyWaitMs);
  if (keyReady(screen)) return true;
  if (hungUp_) endForHangUp();
  return false;
}

int Terminal::readKey(Screen& screen) {
  if (!keyReady(screen)) draw(screen);
  while (!keyReady(screen)) {
    if (hungUp_) endForHangUp();
    pump(kReadKeyTickMs);
    if (needsDraw(screen)) draw(screen);
  }
  const int code = keys_.front() & ~key::kPasted;
  keys_.pop_front();
  droppingPaste_ = false;
  return code;
}

// A key is at the head of the queue for this screen. Pasted text is for a text field: before
// any other screen it is dropped, with one beep a paste.
bool Terminal::keyReady(const Screen& screen) {
  while (!screen.takingText && !keys_.empty() && (keys_.front() & key::kPasted)) {
    if (!droppingPaste_) ::beep();
    droppingPaste_ = true;
    keys_.pop_front();
  }
  return !keys_.empty();
}

void Terminal::dropWaitingKeys() {
  do {
    keys_.clear();
    pump(0);
  } while (!keys_.empty());
  droppingPaste_ = false;
}

// A screen waits for a key that can never come. The run ends as a hang-up would have ended it,
// had it sent its signal; the terminal is given back as far as it still exists.
void Terminal::endForHangUp() {
  finishWithText("The terminal hung up: the run ends without printing.\n", kHungUpCode);
}

// Curses reports no input, at once and for ever, for a terminal that hung up or gave end of
// file; the terminal itself tells that apart from a wait that passed.
void Terminal::noteHangUp() {
  pollfd p{inFd, POLLIN, 0};
  if (poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) hungUp_ = true;
}

// Reads what the terminal has sent, waiting up to firstWaitMs for the first of it.
void Terminal::pump(int firstWaitMs) {
  if (hungUp_) return;
  int wait = firstWaitMs;
  while (keys_.size() < kKeyQueueLimit || decoder_.holding()) {
    wtimeout(stdscr, wait);
    wint_t ch = 0;
    const int status = wget_wch(stdscr, &ch);
    if (status == ERR) {
      if (decoder_.holding()) {
        decoded_.clear();
        decoder_.feed(TermInput::idle(), decoded_);
        queueDecoded();
      }
      noteHangUp();
      return;
    }
    take(status, ch);
    // curses has already waited for the rest of a sequence before it gave a lone Esc; the
    // rest of a sequence it did not know may come a little later.
    wait = decoder_.holding() && !decoder_.holdingEsc() ? kEscapeDelayMs : 0;
  }
}

void Terminal::take(int status, wint_t ch) {
  decoded_.clear();
  if (status == KEY_CODE_YES) {
    if (ch == KEY_RESIZE) {
      stale_ = true;
      return;
    }
    if (ch == KEY_MOUSE) {
      takeMouse();
      return;
    }
    const char* name = keyname(static_cast<int>(ch));
    decoder_.feed(TermInput::named(name ? name : ""), decoded_);
  } else {
    decoder_.feed(TermInput::character(static_cast<char32_t>(ch)), decoded_);
    // A character the code page lacks reads as '?', and so does a symbol whose code a control
    // key gives (the note, 13, is Enter): the one typed goes along with it.
    if (decoded_.size() == 1 && ch >= 0x80) {
      const int code = decoded_[0] & ~key::kPasted;
      if (code == '?' || code < 32 || code == 127) {
        decoded_[0] = kOutsideCharacter(static_cast<char32_t>(ch)) | (decoded_[0] & key::kPasted);
      }
    }
  }
  queueDecoded();
}

// While the page cannot be shown, a key must not act on a screen the user cannot see: only the
// keys that leave a screen, F3 and Esc, get through (Ctrl-C ends the run as a signal). The
// decoder gives an extended key's two codes together.
void Terminal::queueDecoded() {
  if (bigEnough()) {
    keys_.insert(keys_.end(), decoded_.begin(), decoded_.end());
    return;
  }
  for (std::size_t i = 0; i < decoded_.size(); ++i) {
    if (decoded_[i] == key::kEsc) keys_.push_back(key::kEsc);
    if (decoded_[i] == 0 && i + 1 < decoded_.size() && decoded_[++i] == key::kF3) {
      keys_.push_back(0);
      keys_.push_back(key::kF3);
    }
  }
}

void Terminal::takeMouse() {
  MEVENT event;
  if (getmouse(&event) != OK) return;
  // Curses button 1 is the left one, 3 the right one, 2 the middle one. A click that curses
  // made of a press and a release counts as a press that is over.
  struct Button {
    mmask_t press;
    mmask_t click;
    mmask_t release;
    unsigned bit;
  };
  static const Button kButtons[] = {
      {BUTTON1_PRESSED, BUTTON1_CLICKED | BUTTON1_DOUBLE_CLICKED, BUTTON1_RELEASED, 1},
      {BUTTON3_PRESSED, BUTTON3_CLICKED | BUTTON3_DOUBLE_CLICKED, BUTTON3_RELEASED, 2},
      {BUTTON2_PRESSED, BUTTON2_CLICKED | BUTTON2_DOUBLE_CLICKED, BUTTON2_RELEASED, 4},
  };
  // A press off the page is no click: nothing there belongs to the program. Nor is one while the
  // terminal is too small to show the page.
  const bool onPage = bigEnough() && event.x >= 0 && event.x < kScreenColumns && event.y >= 0 &&
                      event.y < kScreenRows;
  for (const Button& b : kButtons) {
    if (onPage && (event.bstate & (b.press | b.click))) {
      lastColumn_ = event.x;
      lastRow_ = event.y;
      unheard_ &= ~b.bit;
      readings_.push_back({(held_ | b.bit) & ~unheard_, event.x, event.y});
      if (event.bstate & b.press) {
        held_ |= b.bit;
      } else {
        readings_.push_back({held_ & ~unheard_, event.x, event.y});  // a click: down, up again
      }
    }
    if (event.bstate & b.release) {
      held_ &= ~b.bit;
      unheard_ &= ~b.bit;
      readings_.push_back({held_ & ~unheard_, lastColumn_, lastRow_});
    }
  }
  // A program that never reads the mouse must not make the queue grow without end.
  while (readings_.size() > 64) readings_.pop_front();
}

int Terminal::mouseStart() {
  const mmask_t wanted = BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON2_PRESSED | BUTTON2_RELEASED |
                         BUTTON3_PRESSED | BUTTON3_RELEASED;
  mouseinterval(0);  // presses and releases as they come, no waiting to make clicks of them
  mouseOn_ = mousemask(wanted, nullptr) != 0;
  held_ = 0;
  unheard_ = 0;
  readings_.clear();
  restoreArmed = 0;
  buildRestore(mouseOn_);
  restoreArmed = 1;
  return mouseOn_ ? 3 : 0;
}

void Terminal::mouseStop() {
  if (mouseOn_) mousemask(0, nullptr);
  mouseOn_ = false;
  held_ = 0;
  unheard_ = 0;
  readings_.clear();
}

MouseReading Terminal::mouseRead() {
  pump(0);
  if (readings_.empty()) return {held_ & ~unheard_, lastColumn_, lastRow_};
  MouseReading reading = readings_.front();
  readings_.pop_front();
  return reading;
}

void Terminal::mouseForget() {
  readings_.clear();
  unheard_ = held_;
}

// The window size the kernel knows, or false when it cannot tell.
bool kernelWindowSize(int* rows, int* columns) {
  winsize ws{};
  if (ioctl(outFd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
  *rows = ws.ws_row;
  *columns = ws.ws_col;
  return true;
}

void saveSignalActions() {
  for (std::size_t i = 0; i < kSavedCount; ++i) {
    sigaction(kSavedSignals[i], nullptr, &savedActions[i]);
  }
}

void putBackSignalActions() {
  for (std::size_t i = 0; i < kSavedCount; ++i) {
    sigaction(kSavedSignals[i], &savedActions[i], nullptr);
  }
}

void installHandlers() {
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  for (int sig : kSignals) sigaction(sig, &action, nullptr);
  if (sigaction(SIGTSTP, nullptr, &cursesStop) == 0 && !(cursesStop.sa_flags & SA_SIGINFO) &&
      cursesStop.sa_handler != SIG_DFL && cursesStop.sa_handler != SIG_IGN) {
    struct sigaction stop = cursesStop;
    stop.sa_handler = onStop;
    sigaction(SIGTSTP, &stop, nullptr);
  }
  previousTerminate = std::set_terminate(onTerminate);
}

// The descriptors of a terminal not taken: standard input and output again.
void releaseTerminalFiles() {
  if (ttyFile) std::fclose(ttyFile);
  ttyFile = nullptr;
  if (holdFd >= 0) close(holdFd);
  holdFd = -1;
  inFd = STDIN_FILENO;
  outFd = STDOUT_FILENO;
}

// The device file of the terminal on fd, or empty when none is found. Opened as /dev/tty, the
// descriptor names no terminal of its own: a standard stream on the same terminal does, or the
// pseudo-terminal's node.
std::string terminalDevicePath(int fd) {
  unsigned int device = 0;
  struct stat st {};
  if (ioctl(fd, TIOCGDEV, &device) != 0) {
    if (fstat(fd, &st) != 0) return "";
    device = static_cast<unsigned int>(st.st_rdev);
  }
  auto isDevice = [device](const struct stat& node) {
    return S_ISCHR(node.st_mode) && major(node.st_rdev) == major(device) &&
           minor(node.st_rdev) == minor(device);
  };
  for (int candidate : {fd, STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (!isatty(candidate) || fstat(candidate, &st) != 0 || !isDevice(st)) continue;
    const char* name = ttyname(candidate);
    if (name && stat(name, &st) == 0 && isDevice(st)) return name;
  }
  if (major(device) >= 136 && major(device) <= 143) {
    const std::string name =
        "/dev/pts/" + std::to_string((major(device) - 136) * 256 + minor(device));
    if (stat(name.c_str(), &st) == 0 && isDevice(st)) return name;
  }
  return "";
}

// A full screen holds its terminal while it is up, by a lock on the terminal's device: a second
// one there would take the first one's modes for the terminal's own and leave them behind. Runs
// that draw on standard output and on /dev/tty meet at the same device. False when another
// holds it; a terminal whose device cannot be found or opened is not locked.
bool holdTerminal() {
  const std::string path = terminalDevicePath(inFd);
  if (path.empty()) return true;
  const int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return true;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    close(fd);
    return !held;
  }
  holdFd = fd;
  return true;
}

// At exit the screen may be gone already; only the terminal is given back. The handlers stay
// until curses is done, so that a signal meanwhile still restores the terminal.
void stopAtExit() {
  if (!active) return;
  active->shutDown();
  restoreArmed = 0;
  putBackSignalActions();
  std::set_terminate(previousTerminate);
  delete active;
  active = nullptr;
  std::fflush(ttyFile ? ttyFile : stdout);
  releaseTerminalFiles();
}

// The streams curses draws on and reads from; null with the status when there is no terminal.
std::FILE* openTerminalFiles(TerminalPlace place, std::FILE** in, TerminalStatus* status) {
  if (place == TerminalPlace::StandardStreams) {
    *in = stdin;
    *status = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) ? TerminalStatus::Started
                                                            : TerminalStatus::NotATerminal;
    return *status == TerminalStatus::Started ? stdout : nullptr;
  }
  const int fd = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  ttyFile = fd >= 0 && isatty(fd) ? fdopen(fd, "r+") : nullptr;
  if (!ttyFile) {
    if (fd >= 0) close(fd);
    *status = TerminalStatus::NoControllingTerminal;
    return nullptr;
  }
  inFd = outFd = fd;
  *in = ttyFile;
  *status = TerminalStatus::Started;
  return ttyFile;
}

}  // namespace

TerminalStatus terminalStart(Screen& screen, TerminalPlace place) {
  if (active) return TerminalStatus::Started;
  std::FILE* in = nullptr;
  TerminalStatus status;
  std::FILE* out = openTerminalFiles(place, &in, &status);
  if (!out) return status;
  int rows = 0;
  int columns = 0;
  if (kernelWindowSize(&rows, &columns) && (rows < kScreenRows || columns < kScreenColumns)) {
    releaseTerminalFiles();
    return TerminalStatus::TooSmall;
  }
  if (!holdTerminal()) {
    releaseTerminalFiles();
    return TerminalStatus::Held;
  }
  restore.haveModes = tcgetattr(inFd, &restore.modes) == 0;
  std::setlocale(LC_CTYPE, "");

  saveSignalActions();
  // The size is the window's, never what LINES and COLUMNS say: they are often left over from
  // another window in the environment, and curses that takes them follows no resize either.
  unsetenv("LINES");
  unsetenv("COLUMNS");
  SCREEN* term = newterm(nullptr, out, in);
  if (term == nullptr) {
    putBackSignalActions();
    releaseTerminalFiles();
    return TerminalStatus::Unusable;
  }
  set_term(term);
  const char* cursorAddress = tigetstr("cup");
  const bool canPlace = cursorAddress != nullptr && cursorAddress != reinterpret_cast<char*>(-1);
  if (!canPlace || LINES < kScreenRows || COLS < kScreenColumns) {
    endwin();
    delscreen(term);
    putBackSignalActions();
    releaseTerminalFiles();
    return canPlace ? TerminalStatus::TooSmall : TerminalStatus::Unusable;
  }
  active = new Terminal(screen, term);
  active->setUp();
  buildRestore(false);
  restoreArmed = 1;
  installHandlers();
  static bool atExitRegistered = false;
  if (!atExitRegistered) atExitRegistered = std::atexit(stopAtExit) == 0;
  screen.backend = active;
  active->refresh(screen);
  writeNow(kBracketedPasteOn);
  return TerminalStatus::Started;
}

bool inputIsTerminal() {
  return isatty(STDIN_FILENO);
}

const char* terminalProblem(TerminalStatus status) {
  switch (status) {
    case TerminalStatus::Started:
      return "";
    case TerminalStatus::NotATerminal:
      return "The menu needs a terminal: standard input and output must both be one";
    case TerminalStatus::NoControllingTerminal:
      return "The menu needs a terminal: with the job on standard output it is drawn on /dev/tty, "
             "which this run does not have";
    case TerminalStatus::TooSmall:
      return "The menu needs a terminal of at least 80 columns and 25 lines";
    case TerminalStatus::InputIsText:
      return "The menu needs the terminal, but standard input (-) is read from it as a file to "
             "print";
    case TerminalStatus::Held:
      return "The menu cannot start: another run of TILO shows its screen on this terminal";
    case TerminalStatus::Unusable:
      return "The terminal type (TERM) is unknown or cannot place the cursor; the screen cannot be "
             "drawn";
  }
  return "";
}

void terminalStop() {
  if (!active) return;
  Screen& screen = active->screen();
  if (screen.backend == active) screen.backend = nullptr;
  screen.mouse.present = false;
  stopAtExit();
}
