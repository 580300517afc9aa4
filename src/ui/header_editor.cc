// The header editor. Lines 0-4 (top of sheet) are on rows 6-10, lines 5-9 (in box) on rows
// 13-17, lines 10-14 (bottom of sheet) on rows 20-24; a line's columns are the screen's.
#include "ui/header_editor.h"

#include <cstring>

#include "platform/cp437.h"
#include "ui/front_end.h"
#include "ui/help_screen.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

constexpr int kLines = kHeaderLineCount;
constexpr int kColumns = kHeaderLineLength;

constexpr const char* kInstructions[3] = {
    "Modify Headers  -  Edit header text for the top and bottom of each",
    "page, or on top of each page image.  Leave all lines blank to omit",
    "the headers completely.           Press F1 for Help; F3 when done.",
};
constexpr const char* kSectionTitles[3] = {
    " Top of Page Text (1 - 5 lines) ",
    " In-box Text (1 - 5 lines) ",
    " Bottom of Page Text (1 - 5 lines) ",
};

struct Editor {
  FrontEnd& run;
  Screen& screen;
  int line = 0, column = 0;
  int previousLine = 0, previousColumn = 0;
  bool insertMode = false;

  char* text(int l) { return run.settings.headerLines.line[l].text; }

  void drawCell(int l, int c, unsigned char attr) {
    Cell& cell = screen.cells[headerLineRow(l)][c];
    cell = {static_cast<unsigned char>(text(l)[c]), attr};
  }

  void drawCells(int l, int from, int to, unsigned char attr) {
    for (int c = from; c <= to; ++c) drawCell(l, c, attr);
    screenChanged(screen);
  }

  void drawScreen() {
    mouseHidePointer(screen);
    fillRect(screen, 0, kScreenColumns - 1, 0, kScreenRows - 1, 0xB0, screen.normalAttr);
    for (int i = 0; i < 3; ++i) {
      setCursor(screen, i, 7);
      consoleWrite(screen, kInstructions[i]);
    }
    for (int s = 0; s < 3; ++s) {
      char bar[kScreenColumns + 1];
      std::memset(bar, 0xC4, kScreenColumns);
      bar[0] = static_cast<char>(0xDA);
      bar[kScreenColumns - 1] = static_cast<char>(0xBF);
      bar[kScreenColumns] = '\0';
      std::memcpy(bar + 7, kSectionTitles[s], std::strlen(kSectionTitles[s]));
      writeRow(screen, screen.normalAttr, 7 * s + 5, bar);
      for (int l = 5 * s; l < 5 * s + 5; ++l) drawCells(l, 0, kColumns - 1, screen.itemAttr);
    }
    mouseShowPointer(screen);
  }

  void showCursor() {
    drawCell(previousLine, previousColumn, screen.itemAttr);
    drawCell(line, column, screen.selectedAttr);
    screenChanged(screen);
    setCursor(screen, headerLineRow(line), column);
    previousLine = line;
    previousColumn = column;
  }

  void right() {
    if (column < kColumns - 1) {
      ++column;
      return;
    }
    menuBeep(screen);
    column = 0;
    line = (line + 1) % kLines;
  }

  void left() {
    if (column > 0) {
      --column;
      return;
    }
    menuBeep(screen);
    column = kColumns - 1;
    line = (line + kLines - 1) % kLines;
  }

  void deleteAt() {
    char* t = text(line);
    std::memmove(t + column, t + column + 1, kColumns - 1 - column);
    t[kColumns - 1] = ' ';
    drawCells(line, column, kColumns - 1, screen.itemAttr);
  }

  void type(int code) {
    char* t = text(line);
    if (insertMode) {
      if (t[kColumns - 1] != ' ') {
        menuBeep(screen);
        return;
      }
      std::memmove(t + column + 1, t + column, kColumns - 1 - column);
      drawCells(line, column + 1, kColumns - 1, screen.itemAttr);
    }
    t[column] = static_cast<char>(code);
    drawCell(line, column, screen.selectedAttr);
    screenChanged(screen);
    right();
  }

  void click() {
    column = screen.mouse.pointerColumn;
    if (column >= kColumns) column = kColumns - 1;
    // The first line whose row is at or below the click.
    line = kLines - 1;
    for (int l = 0; l < kLines; ++l) {
      if (headerLineRow(l) >= screen.mouse.pointerRow) {
        line = l;
        break;
      }
    }
  }

  // False when the editor is to end.
  bool extended(int scan, int helpTopic) {
    const int section = line / 5;
    switch (scan) {
      case key::kF1:
        showHelp(run, helpTopic);
        drawScreen();
        break;
      case key::kF3:
        return false;
      case key::kHome:
        line = column = 0;
        break;
      case key::kUp:
        line = (line + kLines - 1) % kLines;
        break;
      case key::kPgUp:
        if (line != section * 5) {
          line = section * 5;
        } else {
          line = section == 0 ? 10 : (section - 1) * 5;
        }
        break;
      case key::kLeft:
        left();
        break;
      case key::kRight:
        right();
        break;
      case key::kEnd:
        line = kLines - 1;
        column = 0;
        break;
      case key::kDown:
        line = (line + 1) % kLines;
        break;
      case key::kPgDn:
        line = section == 2 ? 0 : (section + 1) * 5;
        break;
      case key::kIns:
        insertMode = !insertMode;
        break;
      case key::kDel:
        deleteAt();
        break;
      default:
        menuBeep(screen);
    }
    return true;
  }
};

}  // namespace

int headerLineRow(int line) {
  return (line / 5) * 7 + line % 5 + 6;
}

// Esc leaves the editor as F3 does, and the other control keys are refused: typed into a line,
// their bytes went to the printer as commands. A symbol whose code is a control's comes typed
// and is kept as that code, which prints as its glyph.
void editHeaders(FrontEnd& run, int helpTopic) {
  ClickWait clicks(run.screen);  // the editor reads the mouse throughout; its help does too
  TextEntry entry(run.screen);
  Editor e{run, run.screen};
  e.drawScreen();
  for (;;) {
    e.showCursor();
    int code = -1;
    bool clicked = false;
    while (code < 0 && !clicked) {
      if (keyWaiting(run.screen)) {
        code = readKey(run.screen);
      } else {
        clicked = mousePoll(run.screen);
      }
    }
    if (clicked) {
      e.click();
    } else if (code == 0) {
      if (!e.extended(readKey(run.screen), helpTopic)) return;
    } else if (code == 13) {
      e.column = 0;
      e.line = (e.line + 1) % kLines;
    } else if (code == 8) {
      if (e.column == 0) {
        menuBeep(run.screen);
      } else {
        --e.column;
        e.deleteAt();
      }
    } else if (code == key::kEsc) {
      return;
    } else if (code < ' ') {
      menuBeep(run.screen);
    } else {
      const char32_t typed = run.screen.typedCharacter;
      e.type(typed != 0 ? cp437FromUnicode(typed) : code);
    }
  }
}
