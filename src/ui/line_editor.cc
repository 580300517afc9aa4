// The line editor and the file-name dialogs. The field shows the characters from index first on,
// each in its cells (two for a wide one), blanks past the end; pos is the cursor's index in the
// text, and the view moves only as far as it must to keep the cursor's character in the field.
// The field's attributes are fixed (0x70, the cursor's cells 0x07), whatever the display.
#include "ui/line_editor.h"

#include <cstring>
#include <vector>

#include "platform/cp437.h"
#include "ui/front_end.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

constexpr unsigned char kFieldAttr = 0x70;
constexpr unsigned char kCursorAttr = 0x07;

// One character of the text: its bytes (a UTF-8 sequence, or a single byte) and how the page
// shows it.
struct Glyph {
  std::string bytes;
  PageCharacter shown;
};

std::vector<Glyph> splitText(const std::string& text) {
  std::vector<Glyph> glyphs;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = 0; i < text.size();) {
    char32_t u = 0;
    const int n = decodeUtf8(p + i, text.size() - i, &u);
    if (n > 0) {
      glyphs.push_back({text.substr(i, n), pageCharacterOf(u)});
      i += n;
    } else {
      glyphs.push_back({text.substr(i, 1), {p[i], 0, 1, 1}});
      ++i;
    }
  }
  return glyphs;
}

// A typed code page 437 code as the file system's bytes. A character the code page lacks keeps
// its own bytes and shows as its symbol, as itself, or as '?': the '?' it was read as would be
// a wildcard.
Glyph typedGlyph(int code, char32_t typed) {
  Glyph g{{}, {static_cast<unsigned char>(code), 0, 1, 1}};
  if (typed != 0) {
    const int shown = unicodeToCp437(typed);
    g.shown = shown > 0 ? PageCharacter{static_cast<unsigned char>(shown), 0, 1, 1}
                        : pageCharacterOf(typed);
    appendUnicode(g.bytes, typed);
  } else if (code < 128) {
    g.bytes.push_back(static_cast<char>(code));
  } else {
    appendUtf8(g.bytes, g.shown.ch);
  }
  return g;
}

struct LineEditor {
  FrontEnd& run;
  Screen& screen;
  std::vector<Glyph> text;
  std::size_t bytes = 0;     // the length of the text in bytes
  std::size_t capacity = 0;  // most bytes a change may leave
  int x, y, last;            // the field is cells x to x + last
  int pos = 0, first = 0;
  bool insertMode = true;

  int len() const { return static_cast<int>(text.size()); }
  // The cells of the character at `at`; the cursor past the end takes one.
  int cellsAt(int at) const { return at < len() ? text[at].shown.cells : 1; }
  int cellsOf(int from, int to) const {
    int cells = 0;
    for (int at = from; at < to; ++at) cells += cellsAt(at);
    return cells;
  }

  // The view follows the cursor: its character's cells stay in the field.
  void follow() {
    if (pos < first) first = pos;
    int end = cellsOf(first, pos) + cellsAt(pos) - 1;  // the last cell of the cursor's character
    while (first < pos && end > last) end -= cellsAt(first++);
  }

  void draw() {
    follow();
    Cell* field = &screen.cells[y][x];
    for (int i = 0; i <= last; ++i) field[i] = {' ', kFieldAttr};
    int cell = 0;
    for (int at = first; at < len(); ++at) {
      if (!putPageCharacter(screen, y, x + cell, x + last + 1, text[at].shown, kFieldAttr)) break;
      cell += text[at].shown.cells;
    }
    const int cursor = cellsOf(first, pos);
    for (int i = cursor; i < cursor + cellsAt(pos) && i <= last; ++i) field[i].attr = kCursorAttr;
    setCursor(screen, y, x + cursor);
    screenChanged(screen);
  }

  void refuse() { errorBeep(screen); }

  void type(int code) {
    Glyph g = typedGlyph(code, screen.typedCharacter);
    const bool replace = !insertMode && pos < len();
    const std::size_t after = bytes + g.bytes.size() - (replace ? text[pos].bytes.size() : 0);
    if (after > capacity && after > bytes) return refuse();
    if (replace) {
      text[pos] = std::move(g);
    } else {
      text.insert(text.begin() + pos, std::move(g));
    }
    bytes = after;
    ++pos;
  }

  void erase(int at) {
    bytes -= text[at].bytes.size();
    text.erase(text.begin() + at);
  }

  void backspace() {
    if (pos == 0) return refuse();
    erase(--pos);
  }

  void del() {
    if (pos == len()) return refuse();
    erase(pos);
  }

  void left() {
    if (pos == 0) return refuse();
    --pos;
  }

  void right() {
    if (pos == len()) return refuse();
    ++pos;
  }

  void home() {
    if (pos == 0 && first == 0) return refuse();
    pos = first = 0;
  }

  // The cursor after the last character, with as much of the text before it as fits.
  void end() {
    if (pos == len()) return;
    pos = len();
    first = 0;
    follow();
  }

  // False for a key that ends the edit.
  bool extended(int scan) {
    switch (scan) {
      case key::kDel:
        del();
        break;
      case key::kLeft:
        left();
        break;
      case key::kRight:
        right();
        break;
      case key::kHome:
        home();
        break;
      case key::kEnd:
        end();
        break;
      case key::kIns:
        insertMode = !insertMode;
        break;
      case key::kUp:
      case key::kDown:
      case key::kF3:
        return false;
      default:
        refuse();
    }
    return true;
  }

  // A control key is no character of a name: Tab, Ctrl-L and the others are refused. A symbol
  // whose code is a control's comes typed, as the character it is.
  int edit() {
    TextEntry entry(screen);
    draw();
    for (;;) {
      while (!keyWaiting(screen)) twinkleTick(run, 20);
      const int c = readKey(screen);
      if (c == 0) {
        const int scan = readKey(screen);
        if (!extended(scan)) return scan;
      } else if (c == key::kEnter || c == key::kEsc) {
        return c;
      } else if (c == key::kBackspace) {
        backspace();
      } else if (c < ' ') {
        refuse();
      } else {
        type(c);
      }
      draw();
    }
  }

  std::string joined() const {
    std::string out;
    out.reserve(bytes);
    for (const Glyph& g : text) out += g.bytes;
    return out;
  }
};

struct DialogText {
  const char* lines[5];
  const char* title;
};

constexpr DialogText kDialogs[] = {
    {{"The file TILO.EXE could not be found on the current",
      "disk in the current directory.  If you want to give",
      "a different or more complete file name now, enter", "the text.  Else, press F3 to Quit.",
      nullptr},
     "File \376Name to be updated"},
    {{"Enter the file names to be printed.  You can use the",
      "standard DOS format, including disk and directory if",
      "necessary and the wildcard characters ? and *.",
      "Separate multiple file specifications with a blank.", nullptr},
     "File \376Name(s) to be printed"},
    {{"Enter the file name of the soft font file that is",
      "to be used instead of TILO's built-in soft fonts.",
      "The file must contain a laser printer soft font",
      "suited for downloading.  Use a blank name to cancel.", nullptr},
     "File \376Name of User Supplied Soft Font"},
    {{"Enter the device that receives the job: LPT1-3, COM1-2,",
      "PRINTER (a file here), a file or device path, pdf:FILE,",
      "png:PREFIX, socket://HOST[:PORT], cups or cups:QUEUE.",
      "Use a blank name to keep the device as it was.", nullptr},
     "\376Device of the Printer"},
};

// The explanation and the empty framed field; the pointer is hidden for the edit.
void drawDialog(FrontEnd& run, FileNameKind kind) {
  Screen& screen = run.screen;
  const DialogText& d = kDialogs[static_cast<int>(kind) - 1];
  fillBackground(screen, 10, kScreenRows - 1);
  showMessageWindow(run, d.lines, false);
  drawTitledFrame(screen, 22, 3, 74, 2, d.title);
  drawOptionRow(screen, 3, 70, 23, "", false);
  mouseHidePointer(screen);
}

}  // namespace

int editLine(FrontEnd& run, std::string& text, std::size_t size, int x, int y, int width) {
  int last = width - 1;
  if (size < static_cast<std::size_t>(last)) last = static_cast<int>(size);
  LineEditor e{run, run.screen, splitText(text), text.size(), size == 0 ? 0 : size - 1, x, y, last};
  const int key = e.edit();
  text = e.joined();
  return key;
}

int editLine(FrontEnd& run, char* text, std::size_t size, int x, int y, int width) {
  if (size == 0) return key::kEnter;
  std::string edited(text, strnlen(text, size - 1));
  const int key = editLine(run, edited, size, x, y, width);
  // The editor never lets a text that fitted grow past size - 1 bytes.
  std::memcpy(text, edited.data(), edited.size());
  text[edited.size()] = '\0';
  return key;
}

int fileNameDialog(FrontEnd& run, std::string& text, FileNameKind kind) {
  drawDialog(run, kind);
  const int key =
      editLine(run, text, kUnlimitedText, kFileNameColumn, kFileNameRow, kFileNameWidth);
  mouseShowPointer(run.screen);
  return key;
}

int fileNameDialog(FrontEnd& run, char* text, std::size_t size, FileNameKind kind) {
  drawDialog(run, kind);
  const int key = editLine(run, text, size, kFileNameColumn, kFileNameRow, kFileNameWidth);
  mouseShowPointer(run.screen);
  return key;
}
