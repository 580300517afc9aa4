// Line output: every line carries its own absolute position (the printer's line advance is never
// used). x0 = boxX + textInset, baseline y = boxY + lineY, in printer dots. A printable line
// holds no line feed of its own; one there is a symbol's glyph, so it is never translated.
#include "textflow/line_output.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstring>

#include "pcl/pcl.h"
#include "platform/text_file.h"
#include "textflow/line_numbers.h"
#include "textflow/source_styles.h"
#include "textflow/text_flow.h"

int makePrintable(const char* source, char* target, int size, PageRun* run,
                  const TextMetrics* metrics) {
  int out = 0;
  // The character printed last, over which a mark goes: a code of the text's own font, or a
  // character beyond the code page (its width is looked up only for a mark after it).
  int lastCode = ' ';
  char32_t last = 0;
  const bool measured = metrics && metrics->forms.measured;
  for (const char* p = source; *p != '\0'; ++p) {
    if (isCharForm(p)) {
      const char32_t u = charFormCode(p);
      p += kCharFormSize - 1;
      if (!run) {  // no page fonts: the code page's question mark
        if (out + 1 > size - 1) break;
        target[out++] = '?';
        continue;
      }
      if (out + PageRun::kMostBytes + kMostOwnFontBytes + 1 > size - 1) break;
      int before = 0;
      if (measured && charCells(u) == 0) {
        before = last != 0 ? formWidth(*metrics, last) : metrics->charWidths[lastCode];
      } else {
        last = u;
      }
      out = static_cast<int>(run->put(target + out, u, GlyphStyle::Regular, before) - target);
      continue;
    }
    if (run && run->selected >= 0) {
      if (out + kMostOwnFontBytes > size - 1) break;
      out = static_cast<int>(run->end(target + out) - target);
    }
    last = 0;
    lastCode = static_cast<unsigned char>(*p);
    if (*p != 27) {
      if (out + 1 > size - 1) break;
      target[out++] = *p;
    } else if (isGlyphForm(p)) {
      const int n = static_cast<int>(kTransparentGlyph.size());
      if (out + n + 1 > size - 1) break;
      std::memcpy(target + out, kTransparentGlyph.data(), n);
      target[out + n] = static_cast<char>(glyphFormCode(p));
      lastCode = glyphFormCode(p);
      out += n + 1;
      p += kGlyphFormSize - 1;
    } else if (p[1] == 27 && !isGlyphForm(p + 1) && !isCharForm(p + 1)) {
      if (out + 1 > size - 1) break;
      target[out++] = 27;
      ++p;
    } else {
      int n = static_cast<int>(kTransparentEscape.size());
      if (out + n > size - 1) break;
      std::memcpy(target + out, kTransparentEscape.data(), n);
      out += n;
    }
  }
  if (run && run->selected >= 0 && out + kMostOwnFontBytes <= size - 1) {
    out = static_cast<int>(run->end(target + out) - target);
  }
  target[out] = '\0';
  return out;
}

namespace {

template <bool kNoEscapes>
void justify(TextFlow& flow, char* text, int len, int x0, int y);

// `length` is that of the output line that `printable` was made from.
void printLine(TextFlow& flow, char* printable, int n, int length, bool noEscapes = false) {
  PageLayout& page = flow;
  if (page.streams.discardAll) {
    flow.tick(4);
    endOutputLine(page.box, page.seq, flow.settings);
    return;
  }
  LineForms& forms = flow.output.forms;
  const Settings& s = flow.settings;
  BoxLayout& b = page.box;
  Sequencing& q = page.seq;
  OutStream& out = page.outputStream();
  shadeGreyBar(s, q, b, flow.metrics, out, forms);
  int x0 = b.boxX + b.textInset;
  int y = b.boxY + b.lineY;
  if (s.numbers) x0 = printLineNumber(flow, length, x0, y);
  if (s.justify) {
    if (noEscapes) {
      justify<true>(flow, printable, n, x0, y);
    } else {
      justify<false>(flow, printable, n, x0, y);
    }
  } else {
    // Output lines never hold a line feed: it ends them.
    printPlainAt(out, forms, x0, y, std::string_view(printable, n));
  }
  flow.tick(4);
  endOutputLine(b, q, s);
}

}  // namespace

void emitLine(TextFlow& flow, const char* text) {
  if (flow.styles.tracking && emitStyledLine(flow, text)) return;
  const std::size_t length = std::strlen(text);
  if (!std::memchr(text, 27, length)) {
    emitPlainLine(flow, text, static_cast<int>(length));
    return;
  }
  if (flow.seq.newBoxPending) startPageBox(flow);
  char* printable = flow.output.printLine;
  if (flow.streams.discardAll) {
    printLine(flow, printable, 0, static_cast<int>(length));
    return;
  }
  PageRun run = pageRun(flow, flow.metrics, bodyFontSelection(flow));
  const int n = makePrintable(text, printable, kPrintLineSize, &run, &flow.metrics);
  printLine(flow, printable, n, static_cast<int>(length));
}

void emitPlainLine(TextFlow& flow, const char* text, int n) {
  if (flow.seq.newBoxPending) startPageBox(flow);
  // A plain line is its own printable form; justification cuts blanks off a copy of it.
  char* printable = const_cast<char*>(text);
  if (flow.settings.justify && !flow.streams.discardAll) {
    printable = flow.output.printLine;
    std::memcpy(printable, text, n + 1);
  }
  printLine(flow, printable, n, n, shortcutsApply(flow));
}

void printFinishedLine(TextFlow& flow, char* printable, int n, int length) {
  printLine(flow, printable, n, length);
}

namespace {

// The width of a piece of a printable line. A line that holds no escape holds no printer
// command: with uniform widths its width is its length times the width.
template <bool kNoEscapes>
int pieceWidth(const PageLayout& page, const char* text, int n) {
  const TextMetrics& metrics = page.metrics;
  if (!kNoEscapes) return textWidth(metrics, text, n, &page.pageFonts);
  if (metrics.uniformWidth >= 0) return n * metrics.uniformWidth;
  int width = 0;
  for (int i = 0; i < n; ++i) width += metrics.charWidths[static_cast<unsigned char>(text[i])];
  return width;
}

// From i on, the first byte that is a blank (kBlank) or is not, or len. A plain line to justify
// is a copy in the print line, which has room for sixteen bytes past it: it is searched sixteen
// bytes at a time.
template <bool kNoEscapes, bool kBlank>
int nextWhere(const char* text, int i, int len) {
#if defined(__SSE2__)
  if (kNoEscapes) {
    for (const __m128i blank = _mm_set1_epi8(' '); i < len; i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
      unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, blank)));
      if (!kBlank) mask = ~mask & 0xFFFF;
      if (mask != 0) {
        const int at = i + __builtin_ctz(mask);
        return at < len ? at : len;
      }
    }
    return len;
  }
#endif
  // A page font's character of the blank's code goes as transparent data: no gap.
  const std::size_t n = kTransparentGlyph.size();
  while (i < len && (text[i] == ' ') != kBlank) {
    if (kBlank && text[i] == 27 && i + static_cast<int>(n) < len &&
        std::memcmp(text + i, kTransparentGlyph.data(), n) == 0) {
      i += static_cast<int>(n);
    }
    ++i;
  }
  return i;
}

// Whether the blank at text[i] is a page font's character, sent as transparent data.
bool transparentBlank(const char* text, int i) {
  const int n = static_cast<int>(kTransparentGlyph.size());
  return i >= n && std::memcmp(text + i - n, kTransparentGlyph.data(), n) == 0;
}

template <bool kNoEscapes>
void justify(TextFlow& flow, char* text, int len, int x0, int y) {
  const TextMetrics& metrics = flow.metrics;
  const int b = metrics.charWidths[static_cast<unsigned char>(' ')];
  const int W = flow.box.lineWidth;
  OutputLine& line = flow.line;
  LinePieces pieces(flow.outputStream(), y);

  while (len > 1 && text[len - 1] == ' ' && (kNoEscapes || !transparentBlank(text, len - 1))) {
    text[--len] = '\0';
    line.width -= b;
  }
  const int slack = W - line.width;
  const int gaps = line.words > 1 ? line.words - 1 : 1;
  int gap = slack / gaps + b;
  if (gap > 3 * b) gap = b;
  int rest = slack - gaps * (gap - b);

  // The first piece runs to the first blank after a non-blank, leading blanks included.
  int start = 0;
  int end = 0;
  end = nextWhere<kNoEscapes, false>(text, end, len);
  end = nextWhere<kNoEscapes, true>(text, end, len);
  int x = x0;
  int ticks = 0;
  while (end < len) {
    if (rest != 0 && x != x0) {
      ++x;
      --rest;
    }
    pieces.print(x, std::string_view(text + start, end - start));
    x += pieceWidth<kNoEscapes>(flow, text + start, end - start) + gap;
    flow.tick(4);
    ++ticks;
    start = nextWhere<kNoEscapes, false>(text, end, len);
    end = nextWhere<kNoEscapes, true>(text, start, len);
  }
  if (ticks == 0) flow.tick(4);
  if (rest < 2 && line.words > 1) {
    x = x0 + W - pieceWidth<kNoEscapes>(flow, text + start, end - start);
  }
  pieces.print(x, std::string_view(text + start, end - start));
}

}  // namespace
