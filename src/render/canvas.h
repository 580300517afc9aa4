// The drawing side of the renderer: one side at a time on a cairo surface, in dots of 1/300 inch
// from the top left corner of the paper as it is read (a landscape side is wider than high).
// Text comes as runs of glyphs of one user font whose glyph numbers name definitions of the
// glyph store; the PDF gets them as a Type 3 font, each glyph defined once.
#pragma once

#include <cairo.h>
#include <sys/types.h>

#include <memory>
#include <string>

#include "render/glyph_store.h"

struct PaperFrame {
  int width = 0, height = 0;         // dots
  double widthPt = 0, heightPt = 0;  // points, for a PDF page
};

enum class Fill { Black, White, Shade };

class Canvas {
 public:
  explicit Canvas(const GlyphStore& store);
  virtual ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  bool beginPage(const PaperFrame& frame);
  // A rectangle of whole dots; a shade is percent of ink, darkening what is under it.
  void fillRect(int x, int y, int width, int height, Fill fill, int percent);
  // Glyph numbers are definition number x 4 + quarter turns from the bitmap's frame to the page.
  void showGlyphs(const cairo_glyph_t* glyphs, int count, const char* utf8, int bytes,
                  const cairo_text_cluster_t* clusters, int clusterCount);
  bool endPage();
  // Completes the pictures; false with error() set when they could not be written.
  virtual bool finish() = 0;
  // The file that is being written now, while it is still under its temporary name.
  virtual bool fileIdentity(dev_t* device, ino_t* inode) const {
    (void)device;
    (void)inode;
    return false;
  }

  // An image side composites a run through a mask of its whole extent, so it takes runs of one
  // line; a PDF takes longer runs in fewer calls.
  bool lineRuns() const { return inkIsAlpha_; }

  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  const std::string& failedPath() const { return failedPath_; }

 protected:
  virtual cairo_surface_t* pageSurface(const PaperFrame& frame) = 0;
  virtual bool pageDone(cairo_surface_t* surface) = 0;
  void fail(const std::string& path, const std::string& what);
  void setupContext(cairo_surface_t* surface, double scale, bool inkIsAlpha, bool dither);

  const GlyphStore& store_;
  cairo_t* cr_ = nullptr;
  cairo_font_face_t* face_ = nullptr;
  cairo_pattern_t* dots_[65] = {};  // ordered dither tiles by ink dots of 64, for one-bit sides
  bool inkIsAlpha_ = false;         // image sides: alpha is ink, inverted when written
  bool dither_ = false;
  bool pageOpen_ = false;
  std::string error_;
  std::string failedPath_;
};

std::unique_ptr<Canvas> makePdfCanvas(const GlyphStore& store, const std::string& path);
std::unique_ptr<Canvas> makePngCanvas(const GlyphStore& store, const std::string& prefix,
                                      bool grey);
// Draws every side and writes nothing: for the fuzzer and for timing the interpreter.
std::unique_ptr<Canvas> makeDiscardCanvas(const GlyphStore& store, bool grey);
