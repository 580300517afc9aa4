// Image sides keep ink as alpha (A1 or A8): drawing is plain OVER compositing, a shade darkens
// what is under it as a printer's transparent pattern does, and the dots are inverted into the
// black-on-white grey of the PNG as each row is written. The PNG is written with libpng, since
// cairo's own writer widens one-bit images to eight bits. The sides of a job are written into a
// folder of their own beside them and take their names only when the whole job is complete.
#include "render/canvas.h"

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/removed_on_signal.h"
#include "render/atomic_file.h"

namespace {

const cairo_user_data_key_t kStoreKey = {};

// Glyphs are drawn in dots inside an em of this many dots: cairo cuts a user font's glyph
// drawing to a box near its em, so the em is larger than any glyph.
constexpr double kEm = 1000;

// The pixel order of cairo's one-bit images follows the machine's byte order.
std::uint8_t a1Byte(std::uint8_t msbFirst) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  msbFirst = static_cast<std::uint8_t>((msbFirst & 0xF0) >> 4 | (msbFirst & 0x0F) << 4);
  msbFirst = static_cast<std::uint8_t>((msbFirst & 0xCC) >> 2 | (msbFirst & 0x33) << 2);
  msbFirst = static_cast<std::uint8_t>((msbFirst & 0xAA) >> 1 | (msbFirst & 0x55) << 1);
#endif
  return msbFirst;
}

// The bitmap turned upright on the page, as a one-bit image.
cairo_surface_t* uprightSurface(const UprightGlyph& g) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A1, g.width, g.height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return s;
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  const int rowBytes = (g.width + 7) / 8;
  for (int v = 0; v < g.height; ++v) {
    for (int k = 0; k < rowBytes; ++k) {
      data[static_cast<std::size_t>(v) * stride + k] = a1Byte(g.bits[v * rowBytes + k]);
    }
  }
  cairo_surface_mark_dirty(s);
  return s;
}

// A glyph number is a definition and the quarter turns that bring its bitmap upright on the page.
cairo_status_t renderGlyph(cairo_scaled_font_t* font, unsigned long glyph, cairo_t* cr,
                           cairo_text_extents_t* extents) {
  auto* store = static_cast<const GlyphStore*>(
      cairo_font_face_get_user_data(cairo_scaled_font_get_font_face(font), &kStoreKey));
  const GlyphDef* d = store ? store->def(static_cast<int>(glyph >> 2)) : nullptr;
  if (!d) return CAIRO_STATUS_SUCCESS;
  extents->x_advance = static_cast<double>(d->advance) / kUnitsPerDot / kEm;
  const UprightGlyph g = uprightGlyph(*d, static_cast<int>(glyph & 3));
  if (g.width == 0 || g.height == 0) return CAIRO_STATUS_SUCCESS;
  cairo_surface_t* bits = uprightSurface(g);
  // The ink box: cairo sizes the glyph's image by it.
  extents->x_bearing = g.left / kEm;
  extents->y_bearing = g.top / kEm;
  extents->width = g.width * g.scale / kEm;
  extents->height = g.height * g.scale / kEm;
  cairo_scale(cr, 1 / kEm, 1 / kEm);
  cairo_translate(cr, g.left, g.top);
  cairo_scale(cr, g.scale, g.scale);
  cairo_pattern_t* p = cairo_pattern_create_for_surface(bits);
  cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
  cairo_mask(cr, p);
  cairo_pattern_destroy(p);
  cairo_surface_destroy(bits);
  return CAIRO_STATUS_SUCCESS;
}

// An 8 x 8 ordered dither: the tile with n of its 64 dots inked.
cairo_pattern_t* ditherTile(int n) {
  static const int kBayer[8][8] = {
      {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
      {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
      {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
      {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 8, 8);
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) data[y * stride + x] = kBayer[y][x] < n ? 255 : 0;
  }
  cairo_surface_mark_dirty(s);
  cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
  cairo_surface_destroy(s);
  cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
  return p;
}

std::string errnoText() {
  return std::strerror(errno);
}

// The folder of the PNG sides, known to be missing before the first side is drawn.
std::string missingFolder(const std::string& prefix) {
  const std::size_t slash = prefix.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : prefix.substr(0, slash);
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) return errnoText();
  return S_ISDIR(st.st_mode) ? std::string() : std::strerror(ENOTDIR);
}

// ---- PNG ----

// One bit per dot, leftmost first, set (white) where the ink is below half: eight dots at a
// time, their top bits gathered by one multiplication.
void packWhiteBits(const unsigned char* in, int width, std::uint8_t* out) {
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    std::uint64_t v;
    std::memcpy(&v, in + x, 8);
#if __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    const std::uint64_t white = (~v & 0x8080808080808080ULL) >> 7;  // dot i in bit 8 i
    out[x >> 3] = static_cast<std::uint8_t>((white * 0x8040201008040201ULL) >> 56);
  }
  if (x < width) {
    std::uint8_t b = 0;
    for (int k = 0; x + k < width; ++k) {
      if (in[x + k] < 128) b |= static_cast<std::uint8_t>(0x80 >> k);
    }
    out[x >> 3] = b;
  }
}

// libpng reports errors by a long jump; this function holds no object that needs destroying.
bool writePngRows(AtomicFile& file, cairo_surface_t* surface, bool grey, std::uint8_t* row) {
  // Its errors are told by the canvas: libpng itself says nothing on standard error.
  png_structp png = png_create_write_struct(
      PNG_LIBPNG_VER_STRING, nullptr, [](png_structp p, png_const_charp) { png_longjmp(p, 1); },
      [](png_structp, png_const_charp) {});
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  png_set_write_fn(
      png, &file,
      [](png_structp p, png_bytep bytes, png_size_t size) {
        if (!static_cast<AtomicFile*>(png_get_io_ptr(p))->write(bytes, size)) {
          png_error(p, "write");
        }
      },
      nullptr);
  png_set_IHDR(png, info, width, height, grey ? 8 : 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_pHYs(png, info, 11811, 11811, PNG_RESOLUTION_METER);  // 300 dots per inch
  png_set_compression_level(png, 1);
  png_set_compression_strategy(png, Z_RLE);  // long runs of white: quick and small
  if (!grey) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    const unsigned char* in = data + static_cast<std::size_t>(y) * stride;
    // Ink is alpha: inverted into grey, or for one bit a white dot where less than half inked.
    if (grey) {
      for (int x = 0; x < width; ++x) row[x] = static_cast<std::uint8_t>(~in[x]);
    } else {
      packWhiteBits(in, width, row);
    }
    png_write_row(png, row);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// The folder that holds the finished sides of a job until the job is complete: private, beside
// the pictures, removed with what is in it on every failure and on SIGINT, SIGTERM and SIGHUP.
class SideFolder {
 public:
  ~SideFolder() { abandon(); }

  // False with errno set.
  bool make(const std::string& prefix) {
    path_ = prefix + ".XXXXXX";
    const SignalsHeldBack wait;
    if (!::mkdtemp(path_.data())) {
      path_.clear();
      return false;
    }
    if (held_.holdFolder(path_)) return true;
    ::rmdir(path_.c_str());  // made, but it could not be held
    path_.clear();
    errno = ENAMETOOLONG;
    return false;
  }
  // The file of side n in the folder.
  std::string side(int n) {
    last_ = std::max(last_, n);
    return path_ + "/" + std::to_string(n) + ".png";
  }

  // Every side takes its name, none of them while a signal could stop the renaming halfway; the
  // first name that could not be taken, or empty.
  std::string commit(const std::string& prefix, int sides, int* error) {
    std::string failed;
    const SignalsHeldBack wait;
    const mode_t mode = static_cast<mode_t>(newFileMode());
    for (int n = 1; n <= sides; ++n) {
      const std::string name = prefix + "-" + std::to_string(n) + ".png";
      if ((::chmod(side(n).c_str(), mode) != 0 || ::rename(side(n).c_str(), name.c_str()) != 0) &&
          failed.empty()) {
        failed = name;
        *error = errno;
      }
    }
    abandon();
    return failed;
  }

  void abandon() {
    if (path_.empty()) return;
    for (int n = 1; n <= last_; ++n) ::unlink(side(n).c_str());
    ::rmdir(path_.c_str());
    held_.release();
    path_.clear();
  }

 private:
  std::string path_;
  int last_ = 0;
  RemovedOnSignal held_;
};

class ImageCanvas : public Canvas {
 public:
  ImageCanvas(const GlyphStore& store, const std::string& prefix, bool grey, bool write)
      : Canvas(store), prefix_(prefix), grey_(grey), write_(write) {
    face_ = cairo_user_font_face_create();
    cairo_user_font_face_set_render_glyph_func(face_, &renderGlyph);
    cairo_font_face_set_user_data(face_, &kStoreKey, const_cast<GlyphStore*>(&store_), nullptr);
    if (!write_) return;
    if (std::string problem = missingFolder(prefix); !problem.empty()) {
      fail(prefix + "-1.png", problem);
    } else if (!folder_.make(prefix)) {
      fail(prefix + "-1.png", errnoText());
    }
  }
  ~ImageCanvas() override {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
    for (cairo_pattern_t* p : dots_) {
      if (p) cairo_pattern_destroy(p);
    }
    cairo_font_face_destroy(face_);
  }

  bool lineRuns() const override { return true; }

  bool finish() override {
    if (failed() || !write_) return !failed();
    int error = 0;
    if (std::string name = folder_.commit(prefix_, sides_, &error); !name.empty()) {
      fail(name, std::strerror(error));
    }
    return !failed();
  }

  bool beginPage(const PaperFrame& frame) override;
  void fillRect(int x, int y, int width, int height, Fill fill, int percent) override;
  void showGlyphs(const RunFont& font, const cairo_glyph_t* glyphs, int count) override;
  bool endPage() override;
  bool repeatSides(int back, int count) override;

 private:
  void setupContext(cairo_surface_t* surface);
  cairo_surface_t* pageSurface(const PaperFrame& frame);
  bool writeSide();
  bool copySide(int from);

  std::string prefix_;
  bool grey_;
  bool write_;
  SideFolder folder_;
  AtomicFile file_;
  cairo_t* cr_ = nullptr;
  cairo_font_face_t* face_ = nullptr;
  cairo_pattern_t* dots_[65] = {};  // ordered dither tiles by ink dots of 64, for one-bit sides
  bool pageOpen_ = false;
  cairo_surface_t* surface_ = nullptr;
  std::vector<std::uint8_t> row_;
  int sides_ = 0;
};

cairo_surface_t* ImageCanvas::pageSurface(const PaperFrame& frame) {
  if (!surface_ || cairo_image_surface_get_width(surface_) != frame.width ||
      cairo_image_surface_get_height(surface_) != frame.height) {
    if (cr_) cairo_destroy(cr_);
    cr_ = nullptr;
    if (surface_) cairo_surface_destroy(surface_);
    // Eight bits of ink also for one-bit sides: pixman composites glyphs into A8 on its fast
    // paths, and the bits are taken from it as the rows are written.
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_A8, frame.width, frame.height);
    setupContext(surface_);
    row_.resize(static_cast<std::size_t>(frame.width) + 8);
  } else {
    cairo_surface_flush(surface_);
    std::memset(cairo_image_surface_get_data(surface_), 0,
                static_cast<std::size_t>(cairo_image_surface_get_stride(surface_)) * frame.height);
    cairo_surface_mark_dirty(surface_);
  }
  return surface_;
}

void ImageCanvas::setupContext(cairo_surface_t* surface) {
  cr_ = cairo_create(surface);
  cairo_set_font_face(cr_, face_);
  cairo_set_font_size(cr_, kEm);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(cr_, options);
  cairo_font_options_destroy(options);
  // Ink only adds up (saturating) on an image side: the same as painting over for whole dots,
  // and a compositing operator that pixman does fast on eight-bit alpha.
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
  cairo_set_operator(cr_, CAIRO_OPERATOR_ADD);
}

bool ImageCanvas::beginPage(const PaperFrame& frame) {
  if (failed()) return false;
  cairo_surface_t* s = pageSurface(frame);
  if (!cr_ || cairo_status(cr_) != CAIRO_STATUS_SUCCESS || !s ||
      cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    error_ = "Cannot draw a side of the job: out of memory";
    return false;
  }
  pageOpen_ = true;
  cairo_save(cr_);
  // A printer cannot mark the outer sixth of an inch of the sheet.
  constexpr int kUnprintable = 50;
  cairo_rectangle(cr_, kUnprintable, kUnprintable, frame.width - 2 * kUnprintable,
                  frame.height - 2 * kUnprintable);
  cairo_clip(cr_);
  cairo_set_source_rgb(cr_, 0, 0, 0);
  return true;
}

void ImageCanvas::fillRect(int x, int y, int width, int height, Fill fill, int percent) {
  if (!pageOpen_ || width <= 0 || height <= 0) return;
  cairo_rectangle(cr_, x, y, width, height);
  if (fill == Fill::Black || (fill == Fill::Shade && percent >= 100)) {
    cairo_fill(cr_);
    return;
  }
  if (fill == Fill::White) {
    cairo_save(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr_);
    cairo_restore(cr_);
    return;
  }
  if (percent <= 0) {
    cairo_new_path(cr_);
    return;
  }
  cairo_save(cr_);
  if (!grey_) {
    const int n = (percent * 64 + 50) / 100;
    const int dots = n < 1 ? 1 : n;
    if (!dots_[dots]) dots_[dots] = ditherTile(dots);
    cairo_set_source(cr_, dots_[dots]);
  } else {
    cairo_set_source_rgba(cr_, 0, 0, 0, percent / 100.0);
  }
  cairo_fill(cr_);
  cairo_restore(cr_);
}

void ImageCanvas::showGlyphs(const RunFont&, const cairo_glyph_t* glyphs, int count) {
  if (!pageOpen_ || count <= 0) return;
  cairo_show_glyphs(cr_, glyphs, count);
}

bool ImageCanvas::endPage() {
  if (!pageOpen_) return false;
  pageOpen_ = false;
  cairo_restore(cr_);
  if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
    if (error_.empty()) {
      error_ = std::string("Cannot draw a side of the job: ") +
               cairo_status_to_string(cairo_status(cr_));
    }
    return false;
  }
  ++sides_;
  return !write_ || writeSide();
}

// The side goes into the folder under its number; its name is checked now, so that a job whose
// pictures could not all take their names fails before it replaces any of them.
bool ImageCanvas::writeSide() {
  cairo_surface_flush(surface_);
  const std::string name = prefix_ + "-" + std::to_string(sides_) + ".png";
  if (std::string problem = whyNotReplaceable(name); !problem.empty()) {
    fail(name, problem);
    return false;
  }
  if (!file_.open(folder_.side(sides_))) {
    fail(name, errnoText());
    return false;
  }
  errno = 0;
  if (!writePngRows(file_, surface_, grey_, row_.data())) {
    const int saved = errno;
    file_.abandon();
    fail(name, saved ? std::strerror(saved) : "the image could not be encoded");
    return false;
  }
  if (!file_.commit(0600)) {  // private until every side takes its name
    fail(name, errnoText());
    return false;
  }
  return true;
}

bool ImageCanvas::repeatSides(int back, int count) {
  if (failed() || pageOpen_ || count < 1 || count > back || back > sides_) return false;
  const int first = sides_ - back + 1;
  for (int k = 0; k < count; ++k) {
    ++sides_;
    if (write_ && !copySide(first + k)) return false;
  }
  return true;
}

// A copy of a side is its file again under the next number, as it was written.
bool ImageCanvas::copySide(int from) {
  const std::string name = prefix_ + "-" + std::to_string(sides_) + ".png";
  if (std::string problem = whyNotReplaceable(name); !problem.empty()) {
    fail(name, problem);
    return false;
  }
  const int in = ::open(folder_.side(from).c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0 || !file_.open(folder_.side(sides_))) {
    fail(name, errnoText());
    if (in >= 0) ::close(in);
    return false;
  }
  bool ok = true;
  unsigned char buffer[1 << 15];
  for (;;) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || (n > 0 && !file_.write(buffer, static_cast<std::size_t>(n)))) ok = false;
    if (n <= 0 || !ok) break;
  }
  const int saved = errno;
  ::close(in);
  if (!ok) {
    file_.abandon();
    fail(name, std::strerror(saved));
    return false;
  }
  if (!file_.commit(0600)) {
    fail(name, errnoText());
    return false;
  }
  return true;
}

}  // namespace

void Canvas::fail(const std::string& path, const std::string& what) {
  if (!error_.empty()) return;
  failedPath_ = path;
  reason_ = what;
  error_ = "Cannot write " + path + ": " + what;
}

std::unique_ptr<Canvas> makePngCanvas(const GlyphStore& store, const std::string& prefix,
                                      bool grey) {
  return std::make_unique<ImageCanvas>(store, prefix, grey, true);
}

std::unique_ptr<Canvas> makeDiscardCanvas(const GlyphStore& store, bool grey) {
  return std::make_unique<ImageCanvas>(store, "", grey, false);
}
