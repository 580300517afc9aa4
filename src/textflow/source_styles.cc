// Styles of highlighted source text. The reader's line is decoded to Unicode once per line for
// the highlighter, and its styles come back per byte; a decoded symbol's three-byte form takes
// its character's style. Font selections go into the printable form only where the style of a
// printed character changes; blanks and printer commands carried in the text print in any form.
#include "textflow/source_styles.h"

#include <cstring>
#include <string_view>

#include "base/termination.h"
#include "pcl/builtin_font.h"
#include "pcl/pcl.h"
#include "pcl/pcl_text.h"
#include "platform/cp437.h"
#include "textflow/line_output.h"
#include "textflow/text_flow.h"

namespace {

constexpr std::string_view kOption = "--highlight";

// A note under the message comes from outside in part (a library's error): its control bytes
// are no commands to the terminal.
[[noreturn]] void unavailable(const char* arg, std::string note) {
  for (char& c : note) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  }
  terminate(4, arg, std::move(note));
}

// Tells the user once that the job prints plain.
void stopTracking(TextFlow& flow) {
  SourceStyles& st = flow.styles;
  st.tracking = false;
  if (st.noteGiven) return;
  st.noteGiven = true;
  flow.view->userLine(
      "A user font has no bold or oblique form: the text prints without highlighting");
}

// The first file of the job decides: the styled forms exist only for the built-in font.
void startStyles(TextFlow& flow) {
  SourceStyles& st = flow.styles;
  st.started = true;
  if (!st.highlighter) return;
  if (userFontInUse(flow.settings) || flow.bodyFont.fromText) {
    stopTracking(flow);
    return;
  }
  st.tracking = true;
  st.select[static_cast<int>(TextStyle::Regular)] =
      pclCommand(Pcl::SelectBuiltin, {flow.settings.proportional ? 1 : 0});
  st.select[static_cast<int>(TextStyle::Bold)] =
      pclCommand(Pcl::SelectById, {boldFontId(flow.settings)});
  st.select[static_cast<int>(TextStyle::Oblique)] =
      pclCommand(Pcl::SelectById, {obliqueFontId(flow.settings)});
}

// Downloads the bold and oblique forms of the font in use, at the first styled line of the job.
// They go to the printer itself, also while a skipped sheet goes to the discard stream, and in
// binary: their rasters hold line feed bytes.
void sendStyleForms(TextFlow& flow) {
  SourceStyles& st = flow.styles;
  st.formsSent = true;
  PrinterStreams& streams = flow.streams;
  OutStream* output = streams.output;
  const bool textMode = streams.printer.textMode();
  const TextMetrics metrics = flow.metrics;
  streams.output = &streams.printer;
  streams.printer.setTextMode(false);
  const int spacing = flow.settings.proportional ? 1 : 0;
  const Settings& s = flow.settings;
  loadBuiltinFont(streams.printer, flow.metrics, flow.progress(), s, spacing, boldFontId(s), true,
                  GlyphStyle::Bold);
  loadBuiltinFont(streams.printer, flow.metrics, flow.progress(), s, spacing, obliqueFontId(s),
                  true, GlyphStyle::Oblique);
  streams.printer.setTextMode(textMode);
  streams.output = output;
  flow.metrics = metrics;
}

void put(char* target, int& out, std::string_view bytes) {
  std::memcpy(target + out, bytes.data(), bytes.size());
  out += static_cast<int>(bytes.size());
}

// The byte length of the character or unit at i of the reader's line of n bytes: a decoded
// symbol's form is one character of three bytes.
int unitLength(const char* line, int i, int n) {
  if (i + kCharFormSize <= n && isCharForm(line + i)) return kCharFormSize;
  return i + kGlyphFormSize <= n && isGlyphForm(line + i) ? kGlyphFormSize : 1;
}

}  // namespace

bool highlightOption(SourceStyles& st, const char* arg) {
  const std::string_view a(arg);
  if (a.substr(0, kOption.size()) != kOption) return false;
  std::string_view rest = a.substr(kOption.size());
  if (!rest.empty() && rest[0] != '=') return false;
  std::string why =
      "This tilo was built without syntax highlighting (KF5SyntaxHighlighting was not found)";
  if (!st.highlighter || !st.highlighter->ready(&why)) unavailable(arg, why);
  st.language.clear();
  if (!rest.empty()) {
    std::string_view name = rest.substr(1);
    if (name.empty() || !st.highlighter->hasLanguage(name)) {
      unavailable(arg,
                  "No language of that name: the names are those of the syntax-highlighting "
                  "library, such as C, C++, Python, Bash");
    }
    st.language = name;
  }
  st.requested = true;
  return true;
}

int boldFontId(const Settings& s) {
  const int inUse = s.permanentFont || s.residentFont ? 2 : 1;
  return (s.fontId + inUse) % 32768;
}

int obliqueFontId(const Settings& s) {
  return (boldFontId(s) + 1) % 32768;
}

void startFileStyles(TextFlow& flow, const std::string& path) {
  SourceStyles& st = flow.styles;
  if (!st.requested) return;
  if (!st.started) startStyles(flow);
  if (!st.tracking) return;
  st.known[0] = st.highlighter->beginFile(0, path, st.language);
}

void includeStyles(TextFlow& flow, const std::string& name) {
  SourceStyles& st = flow.styles;
  if (!st.tracking) return;
  const int depth = flow.reader.includeDepth;
  st.known[depth] = st.highlighter->beginFile(depth, name, st.language);
}

bool styleInputLine(TextFlow& flow, int length) {
  SourceStyles& st = flow.styles;
  std::memset(st.input, 0, length);
  if (flow.bodyFont.fromText) {
    stopTracking(flow);
    return false;
  }
  const int depth = flow.reader.includeDepth;
  if (!st.known[depth]) return false;
  const char* line = flow.reader.lineBuffer;
  int n = length;
  if (n > 0 && line[n - 1] == '\n') --n;  // the line end is no part of the source line
  int k = 0;
  for (int i = 0; i < n; ++k) {
    const int u = unitLength(line, i, n);
    if (u == kCharFormSize) {  // beyond the plane of UTF-16's single units: a letter to it
      const char32_t w = charFormCode(line + i);
      st.text[k] = w < 0x10000 ? static_cast<char16_t>(w) : u'\uFFFD';
      i += u;
      continue;
    }
    const auto c = static_cast<unsigned char>(u == 1 ? line[i] : glyphFormCode(line + i));
    // Tabs, formfeeds and the file's own control bytes stay what they are to the tokeniser.
    st.text[k] = u == 1 && c < 128 ? c : static_cast<char16_t>(cp437ToUnicode[c]);
    i += u;
  }
  st.highlighter->styleLine(depth, std::u16string_view(st.text, k),
                            flow.reader.inputFile->lastPieceWasFull(), st.textStyles);
  bool styled = false;
  k = 0;
  for (int i = 0; i < n; ++k) {
    const int u = unitLength(line, i, n);
    const TextStyle s = st.textStyles[k];
    for (int j = 0; j < u; ++j) st.input[i + j] = s;
    styled = styled || s != TextStyle::Regular;
    i += u;
  }
  return styled;
}

int makeStyledPrintable(const SourceStyles& st, const char* text, const TextStyle* style,
                        char* target, PageRun* run) {
  int out = 0;
  int afterLastCharacter = 0;
  bool styled = false;
  TextStyle current = TextStyle::Regular;
  for (int i = 0; text[i] != '\0';) {
    const char* p = text + i;
    if (run && run->selected >= 0 && !isCharForm(p)) {
      out = static_cast<int>(run->end(target + out) - target);
    }
    if (*p == ' ') {
      target[out++] = ' ';
      ++i;
      continue;
    }
    if (const int command = inlineCommandLength(p); command > 0) {
      target[out++] = 27;  // the doubled escape sends one real escape, then the command
      put(target, out, std::string_view(p + 2, command - 2));
      i += command;
      continue;
    }
    if (style[i] != current) {
      current = style[i];
      styled = true;
      put(target, out, st.select[static_cast<int>(current)]);
    }
    if (isCharForm(p)) {
      if (run) {
        run->ownFont = st.select[static_cast<int>(current)];
        out = static_cast<int>(
            run->put(target + out, charFormCode(p), static_cast<GlyphStyle>(current), 0) - target);
      } else {
        target[out++] = '?';
      }
      i += kCharFormSize;
    } else if (isGlyphForm(p)) {
      put(target, out, kTransparentGlyph);
      target[out++] = static_cast<char>(glyphFormCode(p));
      i += kGlyphFormSize;
    } else if (*p == 27) {
      put(target, out, kTransparentEscape);
      ++i;
    } else {
      target[out++] = *p;
      ++i;
    }
    afterLastCharacter = out;
  }
  if (run && run->selected >= 0) {
    out = static_cast<int>(run->end(target + out) - target);
    afterLastCharacter = out;
  }
  if (!styled) return -1;
  // Back to the regular form right after the last character, before any trailing blanks, which
  // justification cuts off.
  if (current != TextStyle::Regular) {
    const std::string& regular = st.select[static_cast<int>(TextStyle::Regular)];
    const int n = static_cast<int>(regular.size());
    std::memmove(target + afterLastCharacter + n, target + afterLastCharacter,
                 out - afterLastCharacter);
    std::memcpy(target + afterLastCharacter, regular.data(), n);
    out += n;
  }
  target[out] = '\0';
  return out;
}

bool emitStyledLine(TextFlow& flow, const char* text) {
  SourceStyles& st = flow.styles;
  if (text != flow.line.text) return false;
  PageRun run = pageRun(flow, flow.metrics, st.select[static_cast<int>(TextStyle::Regular)]);
  const int n = makeStyledPrintable(st, text, st.output, st.printable, &run);
  if (n < 0) return false;
  if (!st.formsSent) sendStyleForms(flow);
  if (flow.seq.newBoxPending) startPageBox(flow);
  printFinishedLine(flow, st.printable, n, static_cast<int>(std::strlen(text)));
  return true;
}
