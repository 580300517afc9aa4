// The drawing side of the renderer: one side at a time, in dots of 1/300 inch from the top left
// corner of the paper as it is read (a landscape side is wider than high). Text comes as runs of
// glyphs of one font of the job, whose glyph numbers name definitions of the glyph store. Image
// sides are drawn with cairo; a PDF is written directly, its glyphs as Type 3 fonts with the text
// of each character beside it.
#pragma once

#include <cairo.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

#include "render/glyph_store.h"

struct DocumentInfo;

struct PaperFrame {
  int width = 0, height = 0;         // dots
  double widthPt = 0, heightPt = 0;  // points, for a PDF page
};

enum class Fill { Black, White, Shade };

// The font of a run of glyphs: what the PDF needs to make a font of the document for it whose
// text a reader finds over the glyphs, at their size.
struct RunFont {
  int serial = -1;                       // the job's font: SoftFont::serial or a built-in set's
  int fixedAdvance = 0;                  // units: the advance of every glyph; 0: proportional
  double height = 0;                     // dots: the size of the font (its em)
  const std::int32_t* glyphs = nullptr;  // the font's glyph numbers by code, -1 where none
};

class Canvas {
 public:
  explicit Canvas(const GlyphStore& store) : store_(store) {}
  virtual ~Canvas() = default;
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  virtual bool beginPage(const PaperFrame& frame) = 0;
  // A rectangle of whole dots; a shade is percent of ink, darkening what is under it.
  virtual void fillRect(int x, int y, int width, int height, Fill fill, int percent) = 0;
  // Glyph numbers are definition number x 4 + quarter turns from the bitmap's frame to the page;
  // the positions are the glyphs' reference points.
  virtual void showGlyphs(const RunFont& font, const cairo_glyph_t* glyphs, int count) = 0;
  virtual bool endPage() = 0;
  // Finished sides once more after the last one, in their order, as a copy that the printer
  // makes: `count` of them, from the side `back` before the end (back 1 or 2, the last two sides).
  // False when the pictures could not be written.
  virtual bool repeatSides(int back, int count) = 0;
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
  virtual bool lineRuns() const { return false; }

  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  const std::string& failedPath() const { return failedPath_; }
  const std::string& reason() const { return reason_; }  // the system's words, for a file

 protected:
  void fail(const std::string& path, const std::string& what);

  const GlyphStore& store_;
  std::string error_;
  std::string failedPath_;
  std::string reason_;
};

std::unique_ptr<Canvas> makePdfCanvas(const GlyphStore& store, const std::string& path,
                                      const DocumentInfo& info);
std::unique_ptr<Canvas> makePngCanvas(const GlyphStore& store, const std::string& prefix,
                                      bool grey);
// Draws every side and writes nothing: for the fuzzer and for timing the interpreter.
std::unique_ptr<Canvas> makeDiscardCanvas(const GlyphStore& store, bool grey);
