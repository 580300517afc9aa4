// The PDF is written as it is drawn: each page's content is deflated straight into the file, and
// the fonts, the page tree and the cross-reference table follow the last page, so memory stays
// flat. A page is in points from its bottom left corner; its content first turns that into dots
// from the top left, the frame of the drawing.
//
// Each font of the job at each advance is a Type 3 font of the document (a second one when it
// prints more than 255 codes), its codes the job's character codes, each glyph an image mask
// defined once, with the text of every code. Readers of the text take the size of a Type 3 font
// from the width of its glyph named "m" (0.6 of the size), box each character by the font's
// ascent and descent, and join words and lines by distances in that size: every font has such a
// glyph, blank and never shown, at a code that it does not print, and an ascent and descent as
// far as its letters' ink reaches. So search, copy and text extraction find each character over
// its glyph, at the glyph's size.
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "render/atomic_file.h"
#include "render/canvas.h"
#include "render/render.h"

namespace {

constexpr double kPointsPerDot = 72.0 / 300.0;
constexpr int kUnprintable = 50;  // dots: a printer cannot mark the outer sixth of an inch
constexpr int kCatalog = 1, kPageTree = 2;
constexpr int kMaxCodes = 255;  // a font's codes for glyphs: one more is its "m"
constexpr std::size_t kMaxFonts = 4096;

// Numbers as PDF writes them: up to five decimals, no exponent.
void putNumber(std::string& out, double v) {
  constexpr long long kScale = 100000;
  long long scaled = std::llround(v * kScale);
  if (scaled < 0) {
    out += '-';
    scaled = -scaled;
  }
  char digits[24];
  int n = 0;
  long long whole = scaled / kScale;
  do {
    digits[n++] = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole > 0);
  while (n > 0) out += digits[--n];
  long long fraction = scaled % kScale;
  if (fraction == 0) return;
  out += '.';
  for (long long unit = kScale / 10; fraction > 0; unit /= 10) {
    out += static_cast<char>('0' + fraction / unit);
    fraction %= unit;
  }
}

// The size of a font's text for a reader: about 1.8 times its letters' height (below twice
// it, so that lines as far apart as their letters are high stay lines of their own), taken from
// the sizes whose glyph units (1000 to the size) are dots times a number of few decimals, so that
// every width and position a reader adds up from the numbers written lands exactly on its dot.
double readingSize(double letterHeight) {
  static const double kMantissas[] = {1, 1.25, 1.6, 2, 2.5, 3.2, 4, 5, 6.4, 8};
  const double want = 1.8 * letterHeight;
  double best = 0;
  for (double scale = 1e-3; scale <= 1e3; scale *= 10) {
    for (double m : kMantissas) {
      const double size = 1000 / (m * scale);  // m * scale glyph units to the dot
      if (size >= 2 * letterHeight) continue;
      if (best == 0 || std::fabs(std::log(size / want)) < std::fabs(std::log(best / want))) {
        best = size;
      }
    }
  }
  return best > 0 ? best : want;
}

void putNumbers(std::string& out, std::initializer_list<double> values) {
  for (double v : values) {
    putNumber(out, v);
    out += ' ';
  }
}

// A character code of a literal string.
void putCode(std::string& out, unsigned char c) {
  switch (c) {
    case '(':
    case ')':
    case '\\':
      out += '\\';
      out += static_cast<char>(c);
      break;
    case '\r':
      out += "\\r";  // a reader takes a bare carriage return for a line end
      break;
    default:
      out += static_cast<char>(c);
  }
}

// A text of the document's information as a PDF text string: UTF-16BE with its byte order mark,
// in hex, so that no byte of it needs escaping. The text is taken as file names are (UTF-8 when
// it is wholly that, else code page 437 bytes); a control character shows as '?'.
std::string textString(std::string_view text) {
  std::vector<char32_t> chars;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const bool utf8 = isUtf8Text(text);
  for (std::size_t i = 0; i < text.size();) {
    char32_t u = p[i];
    const int length = utf8 ? decodeUtf8(p + i, text.size() - i, &u) : 0;
    if (length == 0 && p[i] >= 128) u = cp437ToUnicode[p[i]];
    i += length == 0 ? 1 : length;
    chars.push_back(u < 32 || u == 127 ? U'?' : u);
  }
  std::string out = "<FEFF";
  auto unit = [&out](unsigned value) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", value);
    out += hex;
  };
  for (char32_t u : chars) {
    if (u < 0x10000) {
      unit(static_cast<unsigned>(u));
    } else {
      unit(0xD800 + ((u - 0x10000) >> 10));
      unit(0xDC00 + ((u - 0x10000) & 0x3FF));
    }
  }
  return out + ">";
}

// A moment as PDF writes dates: local time and its offset from UTC, D:YYYYMMDDHHmmSS+HH'mm'.
std::string pdfDate(std::time_t moment) {
  std::tm local{};
  if (!localtime_r(&moment, &local)) return {};
  char date[64];
  const long offset = local.tm_gmtoff / 60;  // minutes east of UTC
  const int away = static_cast<int>((offset < 0 ? -offset : offset) % (24 * 60));
  std::snprintf(date, sizeof date, "(D:%04d%02d%02d%02d%02d%02d%c%02d'%02d')", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                offset < 0 ? '-' : '+', away / 60, away % 60);
  return date;
}

// The document information dictionary.
std::string infoDictionary(const DocumentInfo& info) {
  std::string d = "<< /Creator (tilo) /Producer (tilo)";
  if (!info.title.empty()) d += " /Title " + textString(info.title);
  if (!info.author.empty()) d += " /Author " + textString(info.author);
  if (info.created >= 0) {
    const std::string date = pdfDate(info.created);
    if (!date.empty()) d += " /CreationDate " + date;
  }
  return d + " >>";
}

// One font of the document: the glyphs of one job font at one advance.
struct PdfFont {
  int object = 0;   // the font dictionary, also its resource name /F<object>; 0 until used
  double size = 0;  // dots: the size of its text for a reader, 1000 glyph units
  int fixedAdvance = 0;
  double top = 0;           // dots: how far its letters' ink reaches above the baseline (negative)
  double bottom = 0;        // and below it
  std::int32_t glyph[256];  // the glyph number of each code, -1 where none
  int count = 0;
  PdfFont* next = nullptr;  // the font's further codes, once this one has kMaxCodes

  double unitsPerDot() const { return 1000 / size; }
};

class PdfCanvas : public Canvas {
 public:
  PdfCanvas(const GlyphStore& store, const std::string& path, const DocumentInfo& info)
      : Canvas(store), path_(path), info_(infoDictionary(info)) {
    offsets_.assign(kPageTree + 1, 0);
    content_.reserve(kContentChunk + 1024);
    if (std::string problem = whyNotReplaceable(path); !problem.empty()) {
      fail(path, problem);
      return;
    }
    if (!file_.open(path)) {
      fail(path, std::strerror(errno));
      return;
    }
    put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  }
  ~PdfCanvas() override {
    if (deflating_) deflateEnd(&zs_);
  }

  bool beginPage(const PaperFrame& frame) override;
  void fillRect(int x, int y, int width, int height, Fill fill, int percent) override;
  void showGlyphs(const RunFont& font, const cairo_glyph_t* glyphs, int count) override;
  bool endPage() override;
  bool repeatSides(int back, int count) override;
  bool finish() override;
  bool fileIdentity(dev_t* device, ino_t* inode) const override {
    return file_.identity(device, inode);
  }

 private:
  static constexpr std::size_t kContentChunk = 1 << 16;

  struct FontKey {
    int serial, turn, fixedAdvance;
    auto operator<=>(const FontKey&) const = default;
  };

  void put(const std::string& text) { put(text.data(), text.size()); }
  void put(const char* data, std::size_t size);
  int newObject();
  void startObject(int object);
  void deflateContent(bool end);
  void endText();
  PdfFont* fontFor(const RunFont& font, int turn);
  PdfFont* slotFor(PdfFont* font, std::int32_t glyph, unsigned char code);
  void writeFont(const PdfFont& font);
  void writeStream(const std::string& dictionary, const std::string& data);

  std::string path_;
  std::string info_;  // the information dictionary, written at the end
  AtomicFile file_;
  std::vector<std::size_t> offsets_;  // of each object, by number
  std::vector<int> pages_;
  // The dictionaries of the last two pages: a copy of a page is another page of the same
  // content and resources.
  std::string lastPages_[2];
  std::vector<std::unique_ptr<PdfFont>> fonts_;
  std::map<FontKey, PdfFont*> fontOf_;

  // The page being drawn.
  bool pageOpen_ = false;
  PaperFrame frame_;
  int contentObject_ = 0, lengthObject_ = 0;
  std::string content_;
  z_stream zs_{};
  bool deflating_ = false;
  std::size_t contentLength_ = 0;
  std::vector<int> pageFonts_;  // the fonts the page uses, by object
  bool pageShades_[101] = {};

  // The text object and the text state of the page.
  bool inText_ = false, lineSet_ = false, inArray_ = false, inString_ = false;
  const PdfFont* textFont_ = nullptr;
  double lineX_ = 0, lineY_ = 0, penX_ = 0;
};

void PdfCanvas::put(const char* data, std::size_t size) {
  if (failed()) return;
  if (!file_.write(data, size)) fail(path_, std::strerror(errno));
}

int PdfCanvas::newObject() {
  offsets_.push_back(0);
  return static_cast<int>(offsets_.size()) - 1;
}

void PdfCanvas::startObject(int object) {
  offsets_[object] = file_.written();
  put(std::to_string(object) + " 0 obj\n");
}

bool PdfCanvas::beginPage(const PaperFrame& frame) {
  if (failed()) return false;
  if (deflateInit(&zs_, Z_DEFAULT_COMPRESSION) != Z_OK) {
    error_ = "Cannot draw a side of the job: out of memory";
    return false;
  }
  deflating_ = true;
  pageOpen_ = true;
  frame_ = frame;
  contentObject_ = newObject();
  lengthObject_ = newObject();
  contentLength_ = 0;
  pageFonts_.clear();
  std::fill(std::begin(pageShades_), std::end(pageShades_), false);
  inText_ = lineSet_ = inArray_ = inString_ = false;
  textFont_ = nullptr;
  startObject(contentObject_);
  put("<< /Length " + std::to_string(lengthObject_) + " 0 R /Filter /FlateDecode >>\nstream\n");
  content_.clear();
  putNumbers(content_, {kPointsPerDot, 0, 0, -kPointsPerDot, 0, frame.heightPt});
  content_ += "cm\n";
  putNumbers(content_, {static_cast<double>(kUnprintable), static_cast<double>(kUnprintable),
                        static_cast<double>(frame.width - 2 * kUnprintable),
                        static_cast<double>(frame.height - 2 * kUnprintable)});
  content_ += "re W n\n";
  return !failed();
}

void PdfCanvas::deflateContent(bool end) {
  unsigned char out[1 << 15];
  zs_.next_in = reinterpret_cast<Bytef*>(content_.data());
  zs_.avail_in = static_cast<uInt>(content_.size());
  int status = Z_OK;
  do {
    zs_.next_out = out;
    zs_.avail_out = sizeof out;
    status = deflate(&zs_, end ? Z_FINISH : Z_NO_FLUSH);
    const std::size_t made = sizeof out - zs_.avail_out;
    put(reinterpret_cast<const char*>(out), made);
    contentLength_ += made;
  } while (zs_.avail_out == 0 || (end && status == Z_OK));
  content_.clear();
}

void PdfCanvas::endText() {
  if (inString_) content_ += ')';
  if (inArray_) content_ += "]TJ\n";
  inString_ = inArray_ = false;
  if (inText_) content_ += "ET\n";
  inText_ = lineSet_ = false;
}

void PdfCanvas::fillRect(int x, int y, int width, int height, Fill fill, int percent) {
  if (!pageOpen_ || width <= 0 || height <= 0) return;
  if (fill == Fill::Shade && percent <= 0) return;
  endText();
  const bool black = fill == Fill::Black || (fill == Fill::Shade && percent >= 100);
  const int shade = std::clamp(percent, 1, 99);
  if (fill == Fill::White) {
    content_ += "1 g ";
  } else if (!black) {
    content_ += "q /A" + std::to_string(shade) + " gs ";
    pageShades_[shade] = true;
  }
  putNumbers(content_, {static_cast<double>(x), static_cast<double>(y), static_cast<double>(width),
                        static_cast<double>(height)});
  content_ += "re f";
  content_ += fill == Fill::White ? " 0 g\n" : black ? "\n" : " Q\n";
  if (content_.size() > kContentChunk) deflateContent(false);
}

PdfFont* PdfCanvas::fontFor(const RunFont& run, int turn) {
  const FontKey key{run.serial, turn, run.fixedAdvance};
  if (auto found = fontOf_.find(key); found != fontOf_.end()) return found->second;
  if (fonts_.size() >= kMaxFonts) return fonts_.back().get();
  auto font = std::make_unique<PdfFont>();
  std::fill(std::begin(font->glyph), std::end(font->glyph), -1);
  font->fixedAdvance = run.fixedAdvance;
  // How far the font's letters and digits reach: what the text of a line covers.
  bool measured = false;
  for (int code = '0'; run.glyphs && code <= 'z'; ++code) {
    const bool alphanumeric = (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
                              (code >= 'a' && code <= 'z');
    const GlyphDef* d =
        alphanumeric && run.glyphs[code] >= 0 ? store_.def(run.glyphs[code] >> 2) : nullptr;
    double top, bottom;
    if (!d || !inkRows(*d, run.glyphs[code] & 3, &top, &bottom)) continue;
    font->top = measured ? std::min(font->top, top) : top;
    font->bottom = measured ? std::max(font->bottom, bottom) : bottom;
    measured = true;
  }
  if (!measured) {
    // No letters to measure: the part of the em that letters take in most fonts.
    const double em = std::clamp(run.height, 1.0, 10000.0);
    font->top = -0.55 * em;
    font->bottom = 0.15 * em;
  }
  font->size = readingSize(std::max(font->bottom - font->top, 1.0));
  fontOf_[key] = font.get();
  fonts_.push_back(std::move(font));
  return fonts_.back().get();
}

// The font of the document that prints the glyph under its code.
PdfFont* PdfCanvas::slotFor(PdfFont* font, std::int32_t glyph, unsigned char code) {
  for (;;) {
    if (font->glyph[code] == glyph) return font;
    if (font->glyph[code] < 0 && font->count < kMaxCodes) {
      font->glyph[code] = glyph;
      ++font->count;
      return font;
    }
    if (!font->next) {
      if (fonts_.size() >= kMaxFonts) return nullptr;
      auto more = std::make_unique<PdfFont>(*font);
      std::fill(std::begin(more->glyph), std::end(more->glyph), -1);
      more->count = 0;
      more->object = 0;
      font->next = more.get();
      fonts_.push_back(std::move(more));
    }
    font = font->next;
  }
}

void PdfCanvas::showGlyphs(const RunFont& run, const cairo_glyph_t* glyphs, int count) {
  if (!pageOpen_ || count <= 0) return;
  PdfFont* const first = fontFor(run, static_cast<int>(glyphs[0].index & 3));
  for (int i = 0; i < count; ++i) {
    const cairo_glyph_t& g = glyphs[i];
    const GlyphDef* d = store_.def(static_cast<int>(g.index >> 2));
    PdfFont* font = d ? slotFor(first, static_cast<std::int32_t>(g.index), d->code) : nullptr;
    if (!font) continue;
    if (!inText_) {
      content_ += "BT\n";
      inText_ = true;
    }
    if (font != textFont_) {
      if (inString_) content_ += ')';
      if (inArray_) content_ += "]TJ\n";
      inString_ = inArray_ = false;
      if (font->object == 0) font->object = newObject();
      if (std::find(pageFonts_.begin(), pageFonts_.end(), font->object) == pageFonts_.end()) {
        pageFonts_.push_back(font->object);
      }
      content_ += "/F" + std::to_string(font->object) + ' ';
      putNumber(content_, font->size);
      content_ += " Tf\n";
      textFont_ = font;
    }
    if (!lineSet_ || g.y != lineY_) {
      // A new line: its origin, flipped upright in the dots that run down the page.
      if (inString_) content_ += ')';
      if (inArray_) content_ += "]TJ\n";
      inString_ = inArray_ = false;
      if (lineSet_) {
        putNumbers(content_, {g.x - lineX_, lineY_ - g.y});
        content_ += "Td\n";
      } else {
        putNumbers(content_, {1, 0, 0, -1, g.x, g.y});
        content_ += "Tm\n";
      }
      lineSet_ = true;
      lineX_ = penX_ = g.x;
      lineY_ = g.y;
    }
    if (!inArray_) {
      content_ += '[';
      inArray_ = true;
    }
    if (std::fabs(g.x - penX_) > 1e-6) {
      if (inString_) content_ += ')';
      inString_ = false;
      putNumber(content_, (penX_ - g.x) * font->unitsPerDot());
    }
    if (!inString_) {
      content_ += '(';
      inString_ = true;
    }
    putCode(content_, d->code);
    penX_ = g.x + static_cast<double>(font->fixedAdvance ? font->fixedAdvance : d->advance) /
                      kUnitsPerDot;
  }
  if (content_.size() > kContentChunk) deflateContent(false);
}

bool PdfCanvas::endPage() {
  if (!pageOpen_) return false;
  pageOpen_ = false;
  endText();
  deflateContent(true);
  deflateEnd(&zs_);
  deflating_ = false;
  put("\nendstream\nendobj\n");
  startObject(lengthObject_);
  put(std::to_string(contentLength_) + "\nendobj\n");
  const int page = newObject();
  pages_.push_back(page);
  std::string dict = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
  putNumbers(dict, {frame_.widthPt, frame_.heightPt});
  dict += "] /Contents " + std::to_string(contentObject_) + " 0 R /Resources <<";
  if (!pageFonts_.empty()) {
    dict += " /Font <<";
    for (int object : pageFonts_) {
      dict += " /F" + std::to_string(object) + ' ' + std::to_string(object) + " 0 R";
    }
    dict += " >>";
  }
  std::string shades;
  for (int p = 1; p <= 99; ++p) {
    if (!pageShades_[p]) continue;
    shades += " /A" + std::to_string(p) + " << /ca ";
    putNumber(shades, p / 100.0);
    shades += " >>";
  }
  if (!shades.empty()) dict += " /ExtGState <<" + shades + " >>";
  dict += " >> >>\nendobj\n";
  startObject(page);
  put(dict);
  lastPages_[0].swap(lastPages_[1]);
  lastPages_[1].swap(dict);
  return !failed();
}

bool PdfCanvas::repeatSides(int back, int count) {
  if (failed() || pageOpen_ || back > 2 || count < 1 || count > back ||
      pages_.size() < static_cast<std::size_t>(back)) {
    return false;
  }
  for (int k = 2 - back; k < 2 - back + count; ++k) {
    const int page = newObject();
    pages_.push_back(page);
    startObject(page);
    put(lastPages_[k]);
  }
  return !failed();
}

void PdfCanvas::writeStream(const std::string& dictionary, const std::string& data) {
  put("<< " + dictionary + "/Length " + std::to_string(data.size()) + " >>\nstream\n");
  put(data);
  put("\nendstream\nendobj\n");
}

void PdfCanvas::writeFont(const PdfFont& font) {
  const double k = font.unitsPerDot();
  // The "m" that sizes the font for a reader stands at a code the font does not print.
  int mCode = 0;
  while (font.glyph[mCode] >= 0) ++mCode;
  std::string widths, encoding, procs;
  int low = mCode, high = mCode;
  for (int code = 0; code < 256; ++code) {
    if (font.glyph[code] >= 0) low = std::min(low, code), high = std::max(high, code);
  }
  double box[4] = {0, 0, 0, 0};
  bool boxed = false;
  for (int code = low; code <= high; ++code) {
    const GlyphDef* d = font.glyph[code] >= 0 ? store_.def(font.glyph[code] >> 2) : nullptr;
    if (code == mCode) {
      widths += "600 ";
      encoding += std::to_string(code) + " /m ";
      const int proc = newObject();
      procs += "/m " + std::to_string(proc) + " 0 R ";
      startObject(proc);
      writeStream("", "600 0 0 0 0 0 d1");
      continue;
    }
    if (!d) {
      widths += "0 ";
      continue;
    }
    const double advance =
        static_cast<double>(font.fixedAdvance ? font.fixedAdvance : d->advance) / kUnitsPerDot;
    const double width = advance * k;
    putNumber(widths, width);
    widths += ' ';
    const std::string name = "/c" + std::to_string(code);
    encoding += std::to_string(code) + ' ' + name + ' ';
    const int proc = newObject();
    procs += name + ' ' + std::to_string(proc) + " 0 R ";
    // The bitmap upright in glyph space: y up from the baseline, 1000 units to the size.
    const UprightGlyph g = uprightGlyph(*d, font.glyph[code] & 3);
    const double x0 = g.left * k, y0 = -(g.top + g.height * g.scale) * k;
    const double w = g.width * g.scale * k, h = g.height * g.scale * k;
    std::string text;
    const bool ink = std::any_of(g.bits.begin(), g.bits.end(), [](std::uint8_t b) { return b; });
    if (ink) {
      putNumbers(text, {width, 0, x0, y0, x0 + w, y0 + h});
      text += "d1\nq ";
      putNumbers(text, {w, 0, 0, h, x0, y0});
      text += "cm\nBI /IM true /W " + std::to_string(g.width) + " /H " + std::to_string(g.height) +
              " /BPC 1 /D [1 0] ID ";
      text.append(g.bits.begin(), g.bits.end());
      text += "\nEI Q";
      const double gb[4] = {x0, y0, x0 + w, y0 + h};
      for (int i = 0; i < 4; ++i)
        box[i] = boxed ? (i < 2 ? std::min(box[i], gb[i]) : std::max(box[i], gb[i])) : gb[i];
      boxed = true;
    } else {
      putNumbers(text, {width, 0, 0, 0, 0, 0});
      text += "d1";
    }
    startObject(proc);
    writeStream("", text);
  }

  // The text of each code.
  std::string cmap =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CIDSystemInfo << "
      "/Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n/CMapName /Adobe-Identity-UCS "
      "def\n/CMapType 2 def\n1 begincodespacerange\n<00> <ff>\nendcodespacerange\n";
  std::vector<int> codes;
  for (int code = 0; code < 256; ++code) {
    if (font.glyph[code] >= 0) codes.push_back(code);
  }
  static const char kHex[] = "0123456789abcdef";
  for (std::size_t at = 0; at < codes.size(); at += 100) {
    const std::size_t n = std::min<std::size_t>(100, codes.size() - at);
    cmap += std::to_string(n) + " beginbfchar\n";
    for (std::size_t i = at; i < at + n; ++i) {
      const int code = codes[i];
      const GlyphDef* d = store_.def(font.glyph[code] >> 2);
      const unsigned char c = d ? d->code : static_cast<unsigned char>(code);
      char32_t u = c == 0 ? U' ' : cp437ToUnicode[c];
      if (d && d->page >= 0) u = static_cast<char32_t>(d->page) << 8 | c;  // a page font's
      cmap += '<';
      cmap += kHex[code >> 4];
      cmap += kHex[code & 15];
      cmap += "> <";
      // UTF-16: a character past U+FFFF as its two surrogates.
      const auto putUnit = [&](char32_t unit) {
        for (int shift = 12; shift >= 0; shift -= 4) cmap += kHex[(unit >> shift) & 15];
      };
      if (u >= 0x10000) {
        putUnit(0xD800 + ((u - 0x10000) >> 10));
        putUnit(0xDC00 + ((u - 0x10000) & 0x3FF));
      } else {
        putUnit(u);
      }
      cmap += ">\n";
    }
    cmap += "endbfchar\n";
  }
  cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend";
  const int toUnicode = newObject();
  startObject(toUnicode);
  writeStream("", cmap);

  // Ascent and descent as far as the letters reach (never 0, which a reader takes for none).
  const double ascent = std::max(-font.top * k, 1.0);
  const double descent = std::min(-font.bottom * k, -1.0);
  std::string bbox;
  putNumbers(bbox, {box[0], box[1], box[2], box[3]});
  const int descriptor = newObject();
  startObject(descriptor);
  std::string d = "<< /Type /FontDescriptor /FontName /TiloF" + std::to_string(font.object) +
                  " /Flags " + std::to_string(font.fixedAdvance ? 33 : 32) + " /FontBBox [" + bbox +
                  "] /ItalicAngle 0 /Ascent ";
  putNumber(d, ascent);
  d += " /Descent ";
  putNumber(d, descent);
  d += " /CapHeight ";
  putNumber(d, ascent);
  d += " /StemV 80 >>\nendobj\n";
  put(d);

  startObject(font.object);
  put("<< /Type /Font /Subtype /Type3 /FontBBox [" + bbox +
      "] /FontMatrix [0.001 0 0 0.001 0 0] /FirstChar " + std::to_string(low) + " /LastChar " +
      std::to_string(high) + " /Widths [" + widths + "] /Encoding << /Type /Encoding " +
      "/Differences [" + encoding + "] >> /CharProcs << " + procs + ">> /Resources << >> " +
      "/FontDescriptor " + std::to_string(descriptor) + " 0 R /ToUnicode " +
      std::to_string(toUnicode) + " 0 R >>\nendobj\n");
}

bool PdfCanvas::finish() {
  if (failed()) return false;
  if (pages_.empty()) {
    // A document holds at least one page: the job printed none, so it is blank.
    PaperFrame letter{2550, 3300, 612, 792};
    beginPage(letter);
    endPage();
  }
  for (const auto& font : fonts_) {
    if (font->object != 0) writeFont(*font);
  }
  startObject(kPageTree);
  std::string tree = "<< /Type /Pages /Count " + std::to_string(pages_.size()) + " /Kids [";
  for (int page : pages_) tree += std::to_string(page) + " 0 R ";
  put(tree + "] >>\nendobj\n");
  startObject(kCatalog);
  put("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
  const int info = newObject();
  startObject(info);
  put(info_ + "\nendobj\n");
  const std::size_t xref = file_.written();
  std::string table = "xref\n0 " + std::to_string(offsets_.size()) + "\n0000000000 65535 f \n";
  for (std::size_t i = 1; i < offsets_.size(); ++i) {
    char line[24];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offsets_[i]);
    table += line;
  }
  table += "trailer\n<< /Size " + std::to_string(offsets_.size()) + " /Root 1 0 R /Info " +
           std::to_string(info) + " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  put(table);
  if (failed()) {
    file_.abandon();
    return false;
  }
  if (!file_.commit()) {
    fail(path_, std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<Canvas> makePdfCanvas(const GlyphStore& store, const std::string& path,
                                      const DocumentInfo& info) {
  return std::make_unique<PdfCanvas>(store, path, info);
}
