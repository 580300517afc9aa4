// Tests of the line editor and the file-name dialogs over a scripted keyboard. Keys are written
// as text, with <Name> for a key that is no plain character; the field is read back as the text
// of its 69 cells, the cursor cell and the attributes.
#include "ui/line_editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "tests/front_end_support.h"
#include "tests/test_backend.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

// The expected scroll positions below are worked out for a width of 69: with the cursor in the
// last cell, 68, the view starts at the cursor's index less 68.
constexpr int kX = kFileNameColumn, kY = kFileNameRow, kWidth = kFileNameWidth;

// Scripts "ab<End><BS>": characters as they stand, named keys in angle brackets.
void script(TestBackend& b, const std::string& keys) {
  // The function keys have consecutive scan codes, so F5 is F1 plus 4.
  static const std::map<std::string, int> kExtended = {
      {"Home", key::kHome}, {"End", key::kEnd},   {"Left", key::kLeft}, {"Right", key::kRight},
      {"Up", key::kUp},     {"Down", key::kDown}, {"Ins", key::kIns},   {"Del", key::kDel},
      {"F3", key::kF3},     {"F5", key::kF1 + 4}, {"PgUp", key::kPgUp},
  };
  static const std::map<std::string, int> kCharacters = {
      {"Enter", key::kEnter}, {"Esc", key::kEsc}, {"BS", key::kBackspace}, {"Tab", key::kTab}};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::size_t close = keys[i] == '<' ? keys.find('>', i) : std::string::npos;
    // A '<' with no '>' after it is typed as a plain character.
    if (close == std::string::npos) {
      // The cast keeps bytes from 0x80 up positive, so "\x82" arrives as code 130 even where char
      // is signed.
      b.key(static_cast<unsigned char>(keys[i]));
      continue;
    }
    std::string name = keys.substr(i + 1, close - i - 1);
    int count = 1;
    // A star gives a repeat count: "Right*69" becomes the name "Right" and a count of 69.
    if (const std::size_t star = name.find('*'); star != std::string::npos) {
      count = std::stoi(name.substr(star + 1));
      name = name.substr(0, star);
    }
    for (int n = 0; n < count; ++n) {
      if (kCharacters.count(name)) {
        b.key(kCharacters.at(name));
      } else {
        // A name in neither table makes at() throw, so a misspelt key fails the test instead of
        // being skipped.
        b.extendedKey(kExtended.at(name));
      }
    }
    // Leaves i on the '>', which the loop's own increment then steps past.
    i = close;
  }
}

// One edit on a fresh front end. The members depend on their order: the screen reference needs the
// front end, and the backend is built on that screen.
struct Edit {
  TestFrontEnd t;
  Screen& s = t->screen;
  TestBackend backend{s};
  int key = -1;  // the key that ended the edit; -1 when the script ran out first

  Edit() {
    backend.idlePollLimit = 50;
    detectDisplay(s);
    backend.pause();
    mouseInit(s);
    // The pointer starts out shown, so that the dialog test can tell that the dialog hides it.
    mouseShowPointer(s);
  }

  // Queues the keys, then edits the caller's text. A script without an ending key leaves through
  // ScriptEnded with key still -1 and the field on the screen, which is how tests look at an edit
  // in progress. Empty keys suit a test that has queued its own.
  Edit& run(std::string& text, std::size_t size, const std::string& keys) {
    script(backend, keys);
    try {
      key = editLine(*t, text, size, kX, kY, kWidth);
    } catch (const ScriptEnded&) {
    }
    return *this;
  }

  std::string field() const { return rowText(s, kY, kX, kX + kWidth); }
  int cursorCell() const { return s.cursorColumn - kX; }
  int beeps() const { return static_cast<int>(backend.beeps.size()); }
};

// The alphabet repeats after 26 letters, so index 32 holds the same 'g' as index 6; views that far
// apart differ only where one reaches the end of the text.
std::string letters(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += static_cast<char>('a' + i % 26);
  return out;
}

// The 69 cells of a view starting at index `from` of text.
std::string view(const std::string& text, std::size_t from) {
  // Without the test for the end, substr would throw for a start beyond the text. The view is
  // padded with blanks: 100 letters seen from index 32 give 68 letters and one blank, where the
  // cursor stands after End.
  std::string v = from < text.size() ? text.substr(from, kWidth) : "";
  v.resize(kWidth, ' ');
  return v;
}

TEST(LineEditor, Keys) {
  const std::string t100 = letters(100), t126 = letters(126);
  struct Case {
    const char* what;
    std::string text;
    std::string keys;
    std::string result;
    int key;
    // Index of the character in the first cell. After End on 100 characters the cursor is at index
    // 100 in cell 68, so the view starts at 32; 68 times Left reaches index 32 in cell 0, and
    // Backspace then removes index 31 and scrolls the view to 31.
    std::size_t viewFrom;
    int cursor;
    // One beep for each refused key: Backspace, Left and Home at the start of "ab" make three.
    int beeps;
  } cases[] = {
      {"typing inserts", "TILO.EXE", "ab<Enter>", "abTILO.EXE", key::kEnter, 0, 2, 0},
      {"overwrite replaces", "TILO.EXE", "<Ins>ABC<Enter>", "ABCO.EXE", key::kEnter, 0, 3, 0},
      {"overwrite appends at the end", "TILO.EXE", "<End><Ins>X<Enter>", "TILO.EXEX", key::kEnter,
       0, 9, 0},
      {"126 characters are full", t126, "x<End>y<Enter>", t126, key::kEnter, 126 - 68, 68, 2},
      {"full, overwrite replaces", t126, "<Ins>x<Enter>", "x" + t126.substr(1), key::kEnter, 0, 1,
       0},
      {"full, overwrite at the end", t126, "<Ins><End>x<Enter>", t126, key::kEnter, 58, 68, 1},
      {"End on 100 characters", t100, "<End><Enter>", t100, key::kEnter, 32, 68, 0},
      {"Home after End", t100, "<End><Home><Enter>", t100, key::kEnter, 0, 0, 0},
      {"Right in the last cell scrolls", t100, "<Right*69><Enter>", t100, key::kEnter, 1, 68, 0},
      {"Backspace in the first cell of a scrolled view", t100, "<End><Left*68><BS><Enter>",
       t100.substr(0, 31) + t100.substr(32), key::kEnter, 31, 0, 0},
      {"Left in the first cell scrolls", t100, "<End><Left*69><Enter>", t100, key::kEnter, 31, 0,
       0},
      {"Del removes under the cursor", "abc", "<Right><Del><Enter>", "ac", key::kEnter, 0, 1, 0},
      {"Esc keeps the changes", "old", "new<Esc>", "newold", key::kEsc, 0, 3, 0},
      {"Up ends the edit", "x", "<Up>", "x", key::kUp, 0, 0, 0},
      {"Down ends the edit", "x", "<Down>", "x", key::kDown, 0, 0, 0},
      {"F3 ends the edit", "x", "<F3>", "x", key::kF3, 0, 0, 0},
      {"refusals at the start", "ab", "<BS><Left><Home><Enter>", "ab", key::kEnter, 0, 0, 3},
      {"refusals at the end", "ab", "<End><Del><Right><End><Enter>", "ab", key::kEnter, 0, 2, 2},
      {"extended keys without a meaning", "ab", "<F5><PgUp><Enter>", "ab", key::kEnter, 0, 0, 2},
      {"an empty text", "", "<Del><Right><Home><Enter>", "", key::kEnter, 0, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = c.text;
    // A new editor for each case, so that overwrite mode, beeps and unread keys cannot carry over.
    Edit e;
    // A size of 127 leaves room for 126 bytes of text, the limit that the "full" cases run into.
    e.run(text, 127, c.keys);
    EXPECT_EQ(e.key, c.key);
    EXPECT_EQ(text, c.result);
    EXPECT_EQ(e.field(), view(c.result, c.viewFrom));
    EXPECT_EQ(e.cursorCell(), c.cursor);
    // Comparing the whole list checks the kind of each beep as well as their number.
    EXPECT_EQ(e.backend.beeps, std::vector<Beep>(c.beeps, Beep{300, 300}));
  }
}

// A control key is no character of a name: Tab, Ctrl-L, Ctrl-A and Ctrl-S are refused. A
// symbol typed whose code is a control's (the note, 13, is Enter's) is kept as typed and ends
// nothing. The end of the field drops the input typed ahead of it.
TEST(LineEditor, ControlKeysAreRefusedAndSymbolsTyped) {
  std::string text = "ab";
  Edit e;
  for (int control : {9, 12, 1, 19}) e.backend.key(control);
  e.backend.typeOutside(U'♪');
  e.run(text, 127, "<Enter>");
  EXPECT_EQ(e.key, key::kEnter);
  EXPECT_EQ(text, "♪ab");
  EXPECT_EQ(e.s.cells[kY][kX].ch, 13);  // shown as its PC symbol
  EXPECT_EQ(e.backend.beeps, std::vector<Beep>(4, Beep{300, 300}));
  EXPECT_EQ(e.backend.typeAheadDrops, 1);
}

TEST(LineEditor, FieldAttributesAndCursor) {
  for (bool colours : {true, false}) {
    std::string text = "abc";
    Edit e;
    e.backend.colours = colours;
    // The constructor has already detected the display once, before colours was set, so it must be
    // detected again for the setting to count.
    detectDisplay(e.s);
    e.run(text, 127, "<Right>");
    std::string attrs(kWidth, 'f');
    // Right has moved the cursor from cell 0 to cell 1, the one cell expected in the other
    // attribute.
    attrs[1] = 'c';
    EXPECT_EQ(rowAttrs(e.s, kY, kX, kX + kWidth, {{0x70, 'f'}, {0x07, 'c'}}), attrs);
    EXPECT_EQ(e.s.cursorRow, kY);
    EXPECT_EQ(e.s.cursorColumn, kX + 1);
  }
}

TEST(LineEditor, ATextLongerThanTheCapacityIsKeptWhole) {
  const std::string t200 = letters(200);
  std::string text = t200;
  Edit typed;
  typed.run(text, 127, "x<End>y<Ins><Home>z<Enter>");
  // x and y are refused in insert mode, one beep each; after Ins and Home, z replaces the first
  // letter and the length stays 200.
  EXPECT_EQ(text, "z" + t200.substr(1));  // no growth, a replacement is fine
  EXPECT_EQ(typed.beeps(), 2);
  Edit deleted;
  // Goes on with the 200 characters the first edit left: Del takes the z and Backspace the last
  // letter, leaving the 198 letters from index 1.
  deleted.run(text, 127, "<Del><End><BS><Enter>");
  EXPECT_EQ(text, t200.substr(1, 198));
}

TEST(LineEditor, UnlimitedTextsGrow) {
  std::string text = letters(300);
  Edit e;
  e.run(text, kUnlimitedText, "<End>xyz<Enter>");
  EXPECT_EQ(text, letters(300) + "xyz");
  // The cursor is behind the last of 303 characters, in cell 68, so the view starts at 235.
  EXPECT_EQ(e.field(), view(text, 303 - 68));
}

TEST(LineEditor, CharactersBeyondAsciiAreOneCellEach) {
  std::string text = "caf\xc3\xa9";  // UTF-8, as a file name holds it
  Edit e;
  e.run(text, 127, "<End>");
  // The field is read back as UTF-8, where é takes two bytes: six bytes cover five cells, the last
  // one blank.
  EXPECT_EQ(e.field().substr(0, 6), "café ");
  EXPECT_EQ(e.s.cells[kY][kX + 3].ch, 130);
  // The cursor counts characters: the text has five bytes but four characters.
  EXPECT_EQ(e.cursorCell(), 4);
  std::string typed = "a";
  Edit t;
  // Backspace has to take both bytes of the é; a byte left behind would show up in the comparison
  // below.
  t.run(typed, 127, "\x82<BS>\x81<Enter>");  // code page 437: é, then ü
  // The expected text is split in two because a hex escape takes in all hex digits that follow,
  // and the "a" would become part of it.
  EXPECT_EQ(typed,
            "\xc3\xbc"
            "a");
  // A byte that is no UTF-8 stands for itself and is kept as it was.
  std::string raw = "\xe9x";
  Edit r;
  r.run(raw, 127, "<End>y<Enter>");
  EXPECT_EQ(raw, "\xe9xy");
  // The capacity counts bytes: a two-byte character does not fit into one byte left.
  std::string nearlyFull = letters(125);
  Edit n;
  n.run(nearlyFull, 127, "\x82<Enter>");
  // 125 bytes and the two of é make 127, one more than the 126 allowed, so the key is refused
  // whole and no half character is stored.
  EXPECT_EQ(nearlyFull, letters(125));
  EXPECT_EQ(n.beeps(), 1);
}

// A character of East Asian scripts takes two cells: the view scrolls by characters so that the
// cursor's stays whole in the field, and one that would cross its end is left to a blank.
TEST(LineEditor, WideCharactersTakeTwoCells) {
  std::string kanji;
  for (int i = 0; i < 40; ++i) kanji += "漢";
  const std::string text = "a" + kanji;  // 81 cells
  std::string k34;
  for (int i = 0; i < 34; ++i) k34 += "漢";
  struct Case {
    const char* keys;
    std::string field;
    int cursor;
  } cases[] = {
      {"", "a" + k34, 0},             // 69 cells: the 35th would cross the end
      {"<End>", k34 + " ", 68},       // the last 34 and the cursor after them
      {"<Right*34>", "a" + k34, 67},  // the cursor on the last whole one
      {"<Right*35>", k34 + " ", 66},  // two characters scrolled out for it
      {"<End><Home>", "a" + k34, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    std::string t = text;
    Edit e;
    e.run(t, kUnlimitedText, c.keys);
    EXPECT_EQ(e.field(), c.field);
    EXPECT_EQ(e.cursorCell(), c.cursor);
    EXPECT_EQ(t, text);
  }
  Edit e;
  std::string t = text;
  e.run(t, kUnlimitedText, "<Right*34>");
  std::string attrs(kWidth, 'f');
  attrs[67] = attrs[68] = 'c';  // both halves of the character under the cursor
  EXPECT_EQ(rowAttrs(e.s, kY, kX, kX + kWidth, {{0x70, 'f'}, {0x07, 'c'}}), attrs);
}

// A typed character that code page 437 lacks reads as "?", a wildcard in a file name: the field
// shows the character itself (a control as '?'), and the text keeps the character typed.
TEST(LineEditor, CharactersTheCodePageLacksAreKeptAsTyped) {
  struct Case {
    char32_t typed;
    std::string bytes;
    std::string shown;
  };
  const Case cases[] = {
      {U'€', "\xe2\x82\xac", "€"},
      {U'\U0001F600', "\xf0\x9f\x98\x80", "😀"},  // in two cells
      {U'\u0085', "\xc2\x85", "?"},              // a control: no terminal shows it
      {U'○', "\xe2\x97\x8b", "○"},               // in the code page, but as the tab's code
  };
  for (const Case& c : cases) {
    std::string text = ".txt";
    Edit e;
    e.backend.key('p');
    e.backend.typeOutside(c.typed);
    script(e.backend, "x<Enter>");
    e.run(text, 127, "");
    EXPECT_EQ(text, "p" + c.bytes + "x.txt");
    EXPECT_EQ(e.field().substr(0, 7 + c.shown.size()), "p" + c.shown + "x.txt ");
  }
}

TEST(LineEditor, FixedBufferIsEditedInPlace) {
  char buffer[127];
  std::memset(buffer, 'a', 126);
  buffer[126] = '\0';
  Edit e;
  script(e.backend, "x<Ins>y<Enter>");
  // Called directly because run() edits a std::string; this call takes an array and its size.
  EXPECT_EQ(editLine(*e.t, buffer, sizeof buffer, kX, kY, kWidth), key::kEnter);
  // The 126 letters and the terminator fill the array, so x is refused with the one beep, and y in
  // overwrite mode replaces the first letter.
  EXPECT_EQ(std::string(buffer), "y" + std::string(125, 'a'));
  EXPECT_EQ(e.beeps(), 1);
  char small[4] = "ab";
  Edit s;
  script(s.backend, "cd<Enter>");
  EXPECT_EQ(editLine(*s.t, small, sizeof small, kX, kY, kWidth), key::kEnter);
  // Four bytes hold three characters and the terminator: c goes in, d no longer fits.
  EXPECT_STREQ(small, "cab");
  EXPECT_EQ(s.field().substr(0, 5), "cab  ");
}

TEST(FileNameDialog, EachKindExplainsWhatToType) {
  struct Case {
    FileNameKind kind;
    const char* first;
    const char* last;
    const char* title;
  } cases[] = {
      {FileNameKind::ProgramFile, "The file TILO.EXE could not be found on the current",
       "the text.  Else, press F3 to Quit.", "File Name to be updated"},
      {FileNameKind::PrintFiles, "Enter the file names to be printed.  You can use the",
       "Separate multiple file specifications with a blank.", "File Name(s) to be printed"},
      {FileNameKind::UserFont, "Enter the file name of the soft font file that is",
       "suited for downloading.  Use a blank name to cancel.",
       "File Name of User Supplied Soft Font"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Edit e;
    std::string text = "name.txt";
    script(e.backend, "<End>");
    // The script has no ending key, so the exception shows that the dialog was still waiting, and
    // its window stays on the screen for the checks below.
    EXPECT_THROW(fileNameDialog(*e.t, text, c.kind), ScriptEnded);
    EXPECT_NE(rowText(e.s, 11).find(c.first), std::string::npos);
    EXPECT_NE(rowText(e.s, 14).find(c.last), std::string::npos);
    const std::string top = "╔═╡" + std::string(c.title) + "╞═";
    // find() counts bytes, and each of the three background cells before the corner takes three
    // bytes in UTF-8, so column 3 is offset 9.
    EXPECT_EQ(rowText(e.s, 22).find(top), 3 * 3u) << rowText(e.s, 22);  // column 3
    // The title starts at column 6, after three line characters, and each of the three titles
    // begins with "File Name", which puts the N at column 11.
    EXPECT_EQ(rowAttrs(e.s, 22, 11, 12, {{0x74, 'h'}}), "h");           // the N of Name
    EXPECT_EQ(rowText(e.s, 23, 3, 5), "║ ");
    EXPECT_EQ(rowText(e.s, 23, 5, 14), "name.txt ");
    EXPECT_EQ(rowText(e.s, 23, 74, 75), "║");
    EXPECT_EQ(rowText(e.s, 24, 3, 4), "╚");
    EXPECT_EQ(rowText(e.s, 18, 0, 2), "░░");   // rows 16-21 are background
    EXPECT_FALSE(e.backend.pointerVisible());  // the mouse plays no part in the edit
  }
}

}  // namespace
