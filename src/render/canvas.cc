// Image sides keep ink as alpha (A1 or A8): drawing is plain OVER compositing, a shade darkens
// what is under it as a printer's transparent pattern does, and the dots are inverted into the
// black-on-white grey of the PNG as each row is written. The PNG is written with libpng, since
// cairo's own writer widens one-bit images to eight bits. The PDF draws the
// same operations in colour, scaled from dots to points.
#include "render/canvas.h"

#include <cairo-pdf.h>
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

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

// The bitmap turned upright on the page by `turn` quarter turns, as a one-bit image: turned here
// dot by dot rather than by cairo, whose PDF output draws a turned image mask wrongly.
cairo_surface_t* uprightSurface(const GlyphDef& d, int turn) {
  // Only the rows that arrived are drawn: a character that claims more makes no bigger image.
  const int w = d.width;
  const int h = d.stride > 0 ? static_cast<int>(std::min<std::size_t>(
                                   d.height, (d.bits.size() + d.stride - 1) / d.stride))
                             : 0;
  const bool across = turn % 2 == 1;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A1, across ? h : w, across ? w : h);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return s;
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int r = 0; r < h; ++r) {
    const std::size_t at = static_cast<std::size_t>(r) * d.stride;
    for (int c = 0; c < w; ++c) {
      const std::size_t byte = at + c / 8;
      if (byte >= d.bits.size() || !(d.bits[byte] & (0x80 >> (c % 8)))) continue;
      int u = c, v = r;
      switch (turn) {
        case 1:
          u = h - 1 - r, v = c;
          break;
        case 2:
          u = w - 1 - c, v = h - 1 - r;
          break;
        case 3:
          u = r, v = w - 1 - c;
          break;
      }
      data[static_cast<std::size_t>(v) * stride + u / 8] |=
          a1Byte(static_cast<std::uint8_t>(0x80 >> (u % 8)));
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
  if (d->width <= 0 || d->height <= 0 || d->bits.empty()) return CAIRO_STATUS_SUCCESS;
  const int turn = static_cast<int>(glyph & 3);
  cairo_surface_t* bits = uprightSurface(*d, turn);
  // Where the turned bitmap lies: its corners turned about the middle of the reference dot (the
  // reference point names a dot, and a turned bitmap keeps that dot in place).
  static const double kTurns[4][4] = {{1, 0, 0, 1}, {0, 1, -1, 0}, {-1, 0, 0, -1}, {0, -1, 1, 0}};
  const double* t = kTurns[turn];
  cairo_matrix_t m, toMiddle, back;
  cairo_matrix_init_translate(&toMiddle, -0.5, -0.5);
  cairo_matrix_init(&m, t[0], t[1], t[2], t[3], 0, 0);
  cairo_matrix_init_translate(&back, 0.5, 0.5);
  cairo_matrix_multiply(&m, &toMiddle, &m);
  cairo_matrix_multiply(&m, &m, &back);
  const double rows =
      turn % 2 ? cairo_image_surface_get_width(bits) : cairo_image_surface_get_height(bits);
  double x0 = d->left, y0 = -d->top, x1 = d->left + d->width * d->scale,
         y1 = -d->top + rows * d->scale;
  cairo_matrix_transform_point(&m, &x0, &y0);
  cairo_matrix_transform_point(&m, &x1, &y1);
  const double left = std::min(x0, x1), top = std::min(y0, y1);
  // The ink box: cairo sizes the glyph's image by it.
  extents->x_bearing = left / kEm;
  extents->y_bearing = top / kEm;
  extents->width = std::fabs(x1 - x0) / kEm;
  extents->height = std::fabs(y1 - y0) / kEm;
  cairo_scale(cr, 1 / kEm, 1 / kEm);
  cairo_translate(cr, left, top);
  cairo_scale(cr, d->scale, d->scale);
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

// A file written under a temporary name beside its target and renamed over it when complete.
class AtomicFile {
 public:
  ~AtomicFile() { abandon(); }
  bool open(const std::string& target) {
    target_ = target;
    temp_ = target + ".XXXXXX";
    fd_ = ::mkstemp(temp_.data());
    if (fd_ < 0) return false;
    // mkstemp makes the file private; a picture gets the permissions of any new file.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, 0666 & ~mask);
    used_ = 0;
    return true;
  }
  bool write(const unsigned char* data, std::size_t size) {
    if (fd_ < 0) return false;
    if (used_ + size > sizeof buffer_) {
      if (!drain()) return false;
      if (size > sizeof buffer_) return writeAll(data, size);
    }
    std::memcpy(buffer_ + used_, data, size);
    used_ += size;
    return true;
  }
  // Flushes, closes and renames; false with errno set when any of it failed.
  bool commit() {
    if (fd_ < 0) return false;
    bool ok = drain();
    int saved = errno;
    if (::close(fd_) != 0 && ok) {
      ok = false;
      saved = errno;
    }
    fd_ = -1;
    if (ok && ::rename(temp_.c_str(), target_.c_str()) != 0) {
      ok = false;
      saved = errno;
    }
    if (!ok) ::unlink(temp_.c_str());
    temp_.clear();
    errno = saved;
    return ok;
  }
  bool identity(dev_t* device, ino_t* inode) const {
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return false;
    *device = st.st_dev;
    *inode = st.st_ino;
    return true;
  }
  void abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
  }

 private:
  bool drain() {
    bool ok = writeAll(buffer_, used_);
    used_ = 0;
    return ok;
  }
  bool writeAll(const unsigned char* data, std::size_t size) {
    while (size > 0) {
      ssize_t n = ::write(fd_, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (n == 0) errno = EIO;
        return false;
      }
      data += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }

  std::string target_, temp_;
  int fd_ = -1;
  std::size_t used_ = 0;
  unsigned char buffer_[1 << 16];
};

// A PDF replaces its target by a rename when it is complete: a device node or a pipe under the
// name would be swapped for a file, and a directory cannot be replaced at all.
std::string unreplaceable(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
  return S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file";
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

// ---- PDF ----

class PdfCanvas : public Canvas {
 public:
  PdfCanvas(const GlyphStore& store, const std::string& path) : Canvas(store), path_(path) {
    if (std::string problem = unreplaceable(path); !problem.empty()) {
      fail(path, problem);
      return;
    }
    if (!file_.open(path)) {
      fail(path, errnoText());
      return;
    }
    surface_ = cairo_pdf_surface_create_for_stream(&PdfCanvas::writeOut, this, 612, 792);
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "tilo");
    setupContext(surface_, 72.0 / 300.0, false, false);
  }
  ~PdfCanvas() override {
    if (cr_) cairo_destroy(cr_);
    cr_ = nullptr;
    if (surface_) cairo_surface_destroy(surface_);
  }

  bool finish() override {
    if (failed()) return false;
    if (!sides_) {
      // A document holds at least one page: the job printed none, so it is blank.
      cairo_show_page(cr_);
    }
    cairo_destroy(cr_);
    cr_ = nullptr;
    cairo_surface_finish(surface_);
    const cairo_status_t status = cairo_surface_status(surface_);
    if (failed()) return false;
    if (status != CAIRO_STATUS_SUCCESS) {
      fail(path_, cairo_status_to_string(status));
      file_.abandon();
      return false;
    }
    if (!file_.commit()) {
      fail(path_, errnoText());
      return false;
    }
    return true;
  }
  bool fileIdentity(dev_t* device, ino_t* inode) const override {
    return file_.identity(device, inode);
  }

 protected:
  cairo_surface_t* pageSurface(const PaperFrame& frame) override {
    cairo_pdf_surface_set_size(surface_, frame.widthPt, frame.heightPt);
    return surface_;
  }
  bool pageDone(cairo_surface_t*) override {
    cairo_show_page(cr_);
    ++sides_;
    return !failed();
  }

 private:
  static cairo_status_t writeOut(void* closure, const unsigned char* data, unsigned int size) {
    auto* self = static_cast<PdfCanvas*>(closure);
    if (self->failed()) return CAIRO_STATUS_WRITE_ERROR;
    if (!self->file_.write(data, size)) {
      self->fail(self->path_, errnoText());
      return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
  }

  std::string path_;
  AtomicFile file_;
  cairo_surface_t* surface_ = nullptr;
  int sides_ = 0;
};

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
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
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

class ImageCanvas : public Canvas {
 public:
  ImageCanvas(const GlyphStore& store, const std::string& prefix, bool grey, bool write)
      : Canvas(store), prefix_(prefix), grey_(grey), write_(write) {
    if (!write_) return;
    if (std::string problem = missingFolder(prefix); !problem.empty()) {
      fail(prefix + "-1.png", problem);
    }
  }
  ~ImageCanvas() override {
    if (cr_) cairo_destroy(cr_);
    cr_ = nullptr;
    if (surface_) cairo_surface_destroy(surface_);
  }
  bool finish() override { return !failed(); }

 protected:
  cairo_surface_t* pageSurface(const PaperFrame& frame) override {
    if (!surface_ || cairo_image_surface_get_width(surface_) != frame.width ||
        cairo_image_surface_get_height(surface_) != frame.height) {
      if (cr_) cairo_destroy(cr_);
      cr_ = nullptr;
      if (surface_) cairo_surface_destroy(surface_);
      // Eight bits of ink also for one-bit sides: pixman composites glyphs into A8 on its fast
      // paths, and the bits are taken from it as the rows are written.
      surface_ = cairo_image_surface_create(CAIRO_FORMAT_A8, frame.width, frame.height);
      setupContext(surface_, 1.0, true, !grey_);
      row_.resize(static_cast<std::size_t>(frame.width) + 8);
    } else {
      cairo_surface_flush(surface_);
      std::memset(
          cairo_image_surface_get_data(surface_), 0,
          static_cast<std::size_t>(cairo_image_surface_get_stride(surface_)) * frame.height);
      cairo_surface_mark_dirty(surface_);
    }
    return surface_;
  }

  bool pageDone(cairo_surface_t* surface) override {
    ++sides_;
    if (!write_) return true;
    cairo_surface_flush(surface);
    const std::string name = prefix_ + "-" + std::to_string(sides_) + ".png";
    if (!file_.open(name)) {
      fail(name, errnoText());
      return false;
    }
    errno = 0;
    if (!writePngRows(file_, surface, grey_, row_.data())) {
      const int saved = errno;
      file_.abandon();
      fail(name, saved ? std::strerror(saved) : "the image could not be encoded");
      return false;
    }
    if (!file_.commit()) {
      fail(name, errnoText());
      return false;
    }
    return true;
  }

 private:
  std::string prefix_;
  bool grey_;
  bool write_;
  AtomicFile file_;
  cairo_surface_t* surface_ = nullptr;
  std::vector<std::uint8_t> row_;
  int sides_ = 0;
};

}  // namespace

Canvas::Canvas(const GlyphStore& store) : store_(store) {
  face_ = cairo_user_font_face_create();
  cairo_user_font_face_set_render_glyph_func(face_, &renderGlyph);
  cairo_font_face_set_user_data(face_, &kStoreKey, const_cast<GlyphStore*>(&store_), nullptr);
}

Canvas::~Canvas() {
  if (cr_) cairo_destroy(cr_);
  for (cairo_pattern_t* p : dots_) {
    if (p) cairo_pattern_destroy(p);
  }
  cairo_font_face_destroy(face_);
}

void Canvas::fail(const std::string& path, const std::string& what) {
  if (!error_.empty()) return;
  failedPath_ = path;
  error_ = "Cannot write " + path + ": " + what;
}

void Canvas::setupContext(cairo_surface_t* surface, double scale, bool inkIsAlpha, bool dither) {
  cr_ = cairo_create(surface);
  inkIsAlpha_ = inkIsAlpha;
  dither_ = dither;
  cairo_scale(cr_, scale, scale);
  cairo_set_font_face(cr_, face_);
  cairo_set_font_size(cr_, kEm);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(cr_, options);
  cairo_font_options_destroy(options);
  if (inkIsAlpha) {
    // Ink only adds up (saturating) on an image side: the same as painting over for whole dots,
    // and a compositing operator that pixman does fast on eight-bit alpha.
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(cr_, CAIRO_OPERATOR_ADD);
  }
}

bool Canvas::beginPage(const PaperFrame& frame) {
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
  if (!inkIsAlpha_) {
    cairo_set_source_rgb(cr_, 1, 1, 1);
    cairo_paint(cr_);
  }
  cairo_set_source_rgb(cr_, 0, 0, 0);
  return true;
}

void Canvas::fillRect(int x, int y, int width, int height, Fill fill, int percent) {
  if (!pageOpen_ || width <= 0 || height <= 0) return;
  cairo_rectangle(cr_, x, y, width, height);
  if (fill == Fill::Black || (fill == Fill::Shade && percent >= 100)) {
    cairo_fill(cr_);
    return;
  }
  if (fill == Fill::White) {
    cairo_save(cr_);
    if (inkIsAlpha_) {
      cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    } else {
      cairo_set_source_rgb(cr_, 1, 1, 1);
    }
    cairo_fill(cr_);
    cairo_restore(cr_);
    return;
  }
  if (percent <= 0) {
    cairo_new_path(cr_);
    return;
  }
  cairo_save(cr_);
  if (dither_) {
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

void Canvas::showGlyphs(const cairo_glyph_t* glyphs, int count, const char* utf8, int bytes,
                        const cairo_text_cluster_t* clusters, int clusterCount) {
  if (!pageOpen_ || count <= 0) return;
  cairo_show_text_glyphs(cr_, utf8, bytes, glyphs, count, clusters, clusterCount,
                         static_cast<cairo_text_cluster_flags_t>(0));
}

bool Canvas::endPage() {
  if (!pageOpen_) return false;
  pageOpen_ = false;
  cairo_restore(cr_);
  if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
    if (error_.empty())
      error_ = std::string("Cannot draw a side of the job: ") +
               cairo_status_to_string(cairo_status(cr_));
    return false;
  }
  return pageDone(cairo_get_target(cr_));
}

std::unique_ptr<Canvas> makePdfCanvas(const GlyphStore& store, const std::string& path) {
  return std::make_unique<PdfCanvas>(store, path);
}

std::unique_ptr<Canvas> makePngCanvas(const GlyphStore& store, const std::string& prefix,
                                      bool grey) {
  return std::make_unique<ImageCanvas>(store, prefix, grey, true);
}

std::unique_ptr<Canvas> makeDiscardCanvas(const GlyphStore& store, bool grey) {
  return std::make_unique<ImageCanvas>(store, "", grey, false);
}
