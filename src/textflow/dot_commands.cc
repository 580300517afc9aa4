// The keyword table and the argument forms. Tokens are read the way strtok reads them: each
// token's end character is consumed, and every argument form has its own separators.
#include "textflow/dot_commands.h"

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "base/termination.h"
#include "layout/geometry.h"
#include "pcl/pcl.h"
#include "pcl/user_font.h"
#include "platform/cp437.h"
#include "platform/text_file.h"
#include "textflow/source_styles.h"
#include "textflow/text_flow.h"

namespace {

constexpr const char* kKeywordSeparators = " \t\n";
constexpr const char* kSwitchSeparators = " \t\n,";
constexpr const char* kNumberSeparators = " \t,";
constexpr const char* kNameSeparators = " \t\n,";

// The arguments of a command line, read token by token; the whole line is what a message about
// the command shows.
struct Tokens {
  const char* p;
  const char* line;
  bool next(const char* separators, std::string_view& token) {
    while (*p != '\0' && std::strchr(separators, *p)) ++p;
    if (*p == '\0') return false;
    const char* start = p;
    while (*p != '\0' && !std::strchr(separators, *p)) ++p;
    token = std::string_view(start, p - start);
    if (*p != '\0') ++p;
    return true;
  }
};

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool dotSwitch(Tokens& t) {
  std::string_view token;
  if (!t.next(kSwitchSeparators, token)) return true;
  std::string word = upper(token);
  return word != "OFF" && word != "NO";
}

int dotNumber(Tokens& t, int low, int high) {
  std::string_view token;
  if (!t.next(kNumberSeparators, token)) terminate(17, t.line);
  std::size_t i = 0;
  while (i < token.size() && std::isspace(static_cast<unsigned char>(token[i]))) ++i;
  bool negative = i < token.size() && token[i] == '-';
  if (i < token.size() && (token[i] == '-' || token[i] == '+')) ++i;
  long long value = 0;
  for (; i < token.size() && std::isdigit(static_cast<unsigned char>(token[i])); ++i) {
    if (value < 1000000000000LL) value = value * 10 + (token[i] - '0');
  }
  if (negative) value = -value;
  if (value < low || value > high) terminate(17, t.line);
  return static_cast<int>(value);
}

std::string dotName(Tokens& t) {
  std::string_view token;
  if (!t.next(kNameSeparators, token)) return {};
  return std::string(token);
}

// A file name from the text. A line read as UTF-8 holds code page 437 codes for its characters;
// the file system knows the name by its UTF-8 bytes, so they are put back.
std::string dotFileName(TextFlow& flow, Tokens& t) {
  std::string name = dotName(t);
  const TextFile* file = flow.reader.inputFile;
  if (!file || !file->lineWasDecoded()) return name;
  std::string bytes;
  for (char c : name) appendUtf8(bytes, static_cast<unsigned char>(c));
  return bytes;
}

void endCurrentLine(TextFlow& flow) {
  if (flow.line.len > 0) endLine(flow);
}

bool topLeftWithoutBand(const TextFlow& flow) {
  const BoxLayout& b = flow.box;
  return b.boxRow == 0 && b.boxColumn == 0 && b.boxY == flow.settings.topMargin;
}

void requestNewSheet(TextFlow& flow) {
  flow.seq.newBoxPending = true;
  flow.seq.newSheetPending = true;
}

// Sets the flags unless the current box is the top-left one with no band above it; says
// whether it was exempt.
bool newSheetRule(TextFlow& flow) {
  if (topLeftWithoutBand(flow)) return true;
  requestNewSheet(flow);
  return false;
}

// The geometry changes under the current box. When the rule let the top-left box stay but that
// box has already printed lines, the new layout begins on a fresh sheet, so that no line can
// print over the lines already there.
void recomputeLayout(TextFlow& flow, bool exempt) {
  if (exempt && !flow.seq.firstBoxPending) requestNewSheet(flow);
  computeBoxGeometry(flow.box, flow.settings, flow.metrics, flow.bodyFont, flow.headers);
}

void layoutRule(TextFlow& flow, Tokens& t, int& field, int low, int high, int offset = 0) {
  int value = dotNumber(t, low, high) + offset;
  if (value == field) return;
  field = value;
  recomputeLayout(flow, newSheetRule(flow));
}

// Columns or rows of boxes.
void boxCountRule(TextFlow& flow, Tokens& t, int& field) {
  layoutRule(flow, t, field, kBoxCountRange.low, kBoxCountRange.high);
}

void marginRule(TextFlow& flow, Tokens& t, int& field) {
  bool exempt = newSheetRule(flow);
  int value = dotNumber(t, 100, 500);
  if (value == field) return;
  field = value;
  recomputeLayout(flow, exempt);
}

void lineSpacing(TextFlow& flow, Tokens& t) {
  int n = dotNumber(t, 0, 999);
  flow.settings.leading = n;
  BoxLayout& b = flow.box;
  const int lineHeight = flow.metrics.lineHeight;
  if (n >= 25) {
    int q = (b.boxHeight - 100) / n;
    b.extraLeading = q < lineHeight ? 0 : q - lineHeight;
  } else {
    b.extraLeading = n;
  }
  b.linePitch = lineHeight + b.extraLeading;
}

void include(TextFlow& flow, Tokens& t) {
  ReaderState& r = flow.reader;
  if (r.includeDepth >= kIncludeLimit - 1) terminate(19, t.line);
  ++r.includeDepth;
  std::string name = dotFileName(flow, t);
  TextFile& file = r.files[r.includeDepth];
  bool opened = !name.empty() && (!r.regularFilesOnly || namesRegularFile(name)) && file.open(name);
  if (opened && flow.streams.identified && file.device() == flow.streams.device &&
      file.inode() == flow.streams.inode) {
    file.close();  // the printer's own output is never read back
    opened = false;
  }
  if (!opened) terminate(18, t.line);
  r.includeStack[r.includeDepth] = &file;
  r.inputFile = &file;
  includeStyles(flow, name);
}

void underline(TextFlow& flow, Tokens& t) {
  std::string word = upper(dotName(t));
  bool on = word == "YES" || word == "ON";
  std::string_view bytes = on ? kUnderlineOnInLine : kUnderlineOffInLine;
  OutputLine& line = flow.line;
  if (line.len + static_cast<int>(bytes.size()) > kOutLineSize - 1) endLine(flow);
  std::memcpy(line.text + line.len, bytes.data(), bytes.size());
  line.len += static_cast<int>(bytes.size());
  line.commandChars += on ? static_cast<int>(bytes.size()) - 1 : static_cast<int>(bytes.size());
}

void userFont(TextFlow& flow, Tokens& t, bool send) {
  int id = dotNumber(t, 1, 32767);
  std::string name = dotFileName(flow, t);
  loadUserFont(flow.streams.printer, flow.metrics, flow.bodyFont, flow.settings, flow.progress(),
               id, name, send, t.line);
  flow.bodyFont.fromText = true;
  if (send) flow.pageFonts.userFontLoaded(id);
  computeTextArea(flow.box, flow.settings, flow.metrics, flow.bodyFont, flow.headers);
}

// Whether a command would open a file, from its arguments. They are read from a copy of the
// tokens, so that the command itself still reads them all when it is carried out.
// .IN: an include, even one that lacks its name.
bool alwaysAFile(Tokens) {
  return true;
}

// .DN and .FN: a font ID, then the font file's name.
bool fontFileNamed(Tokens t) {
  std::string_view token;
  return t.next(kNumberSeparators, token) && t.next(kNameSeparators, token);
}

enum class Ends { No, Yes };

struct DotCommand {
  const char* keyword;
  Ends endsLine;
  void (*run)(TextFlow&, Tokens&);
  bool (*namesFile)(Tokens) = nullptr;  // for the commands that open a file
};

const DotCommand kCommands[] = {
    {"B", Ends::No, [](TextFlow& r, Tokens& t) { r.settings.breakOnNewFile = dotSwitch(t); }},
    {"BM", Ends::Yes, [](TextFlow& r, Tokens& t) { marginRule(r, t, r.settings.bottomMargin); }},
    {"C", Ends::Yes, [](TextFlow& r, Tokens& t) { boxCountRule(r, t, r.settings.columns); }},
    {"CO", Ends::Yes, [](TextFlow& r, Tokens& t) { boxCountRule(r, t, r.settings.columns); }},
    {"DN", Ends::Yes, [](TextFlow& r, Tokens& t) { userFont(r, t, true); }, fontFileNamed},
    {"E", Ends::No, [](TextFlow& r, Tokens&) { r.settings.sides = Sides::EvenOnly; }},
    {"F", Ends::No, [](TextFlow& r, Tokens& t) { r.settings.respectFormfeeds = dotSwitch(t); }},
    {"FN", Ends::Yes, [](TextFlow& r, Tokens& t) { userFont(r, t, false); }, fontFileNamed},
    {"G", Ends::No, [](TextFlow& r, Tokens& t) { r.settings.gridLines = dotSwitch(t); }},
    {"H", Ends::No, [](TextFlow&, Tokens&) {}},
    {"IN", Ends::No, include, alwaysAFile},
    {"J", Ends::No, [](TextFlow& r, Tokens& t) { r.settings.justify = dotSwitch(t); }},
    {"LD", Ends::No, lineSpacing},
    {"LM", Ends::Yes, [](TextFlow& r, Tokens& t) { marginRule(r, t, r.settings.leftMargin); }},
    {"MB", Ends::Yes, [](TextFlow& r, Tokens& t) { marginRule(r, t, r.settings.bottomMargin); }},
    {"ML", Ends::Yes, [](TextFlow& r, Tokens& t) { marginRule(r, t, r.settings.leftMargin); }},
    {"MR", Ends::Yes, [](TextFlow& r, Tokens& t) { marginRule(r, t, r.settings.rightMargin); }},
    {"MT", Ends::Yes, [](TextFlow& r, Tokens& t) { marginRule(r, t, r.settings.topMargin); }},
    {"O", Ends::No, [](TextFlow& r, Tokens&) { r.settings.sides = Sides::OddOnly; }},
    {"PA", Ends::Yes,
     [](TextFlow& r, Tokens&) {
       r.seq.newBoxPending = true;
       r.seq.newSheetPending = true;
     }},
    {"R", Ends::Yes, [](TextFlow& r, Tokens& t) { boxCountRule(r, t, r.settings.rows); }},
    {"RM", Ends::Yes, [](TextFlow& r, Tokens& t) { marginRule(r, t, r.settings.rightMargin); }},
    {"RO", Ends::Yes, [](TextFlow& r, Tokens& t) { boxCountRule(r, t, r.settings.rows); }},
    // The job set-up turned the sheet once, for the paper the job began with; a paper named in
    // the text keeps that orientation, so that the geometry, the fonts and the printer agree.
    {"S", Ends::Yes,
     [](TextFlow& r, Tokens& t) {
       layoutRule(r, t, r.settings.paperSize, 1, 4, landscapePaper(r.settings) ? 4 : 0);
     }},
    {"T", Ends::Yes, [](TextFlow& r, Tokens& t) { r.settings.tabSize = dotNumber(t, 1, 9); }},
    {"TM", Ends::Yes, [](TextFlow& r, Tokens& t) { marginRule(r, t, r.settings.topMargin); }},
    {"US", Ends::No, underline},
    {"W", Ends::No, [](TextFlow&, Tokens&) {}},
    {"WW", Ends::Yes, [](TextFlow& r, Tokens& t) { r.settings.wrap = dotSwitch(t); }},
    {"Z", Ends::Yes,
     [](TextFlow& r, Tokens& t) {
       bool zigzag = dotSwitch(t);
       if (zigzag == r.settings.zigzag) return;
       r.settings.zigzag = zigzag;
       newSheetRule(r);
     }},
};

}  // namespace

void runDotCommand(TextFlow& flow, const char* line) {
  Tokens tokens{line + 1, line};
  std::string_view token;
  if (!tokens.next(kKeywordSeparators, token)) terminate(16, line);
  std::string keyword = upper(token);
  const DotCommand* command = nullptr;
  for (const DotCommand& c : kCommands) {
    if (keyword == c.keyword) {
      command = &c;
      break;
    }
  }
  if (!command) terminate(16, line);
  // A text that may open no file has such a line skipped whole, before anything of it is done:
  // the file is never looked at. .DN or .FN without a name opens nothing and fails as it would.
  if (!flow.settings.textOpensFiles && command->namesFile && command->namesFile(tokens)) {
    flow.view->dotCommandRefused(command->keyword);
    return;
  }
  if (command->endsLine == Ends::Yes) endCurrentLine(flow);
  command->run(flow, tokens);
}
