// The sink ties the interpreter to the canvas of the chosen kind. Once the pictures cannot be
// written the rest of the job is only swallowed, so the caller's stream still sees every write
// succeed until it asks; finish() then reports what went wrong.
#include "render/render.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "render/canvas.h"
#include "render/glyph_store.h"
#include "render/interpreter.h"

class RenderEngine {
 public:
  RenderEngine(const RenderOptions& options, const DocumentInfo& info)
      : canvas(options.kind == PictureKind::Pdf ? makePdfCanvas(store, options.path, info)
                                                : makePngCanvas(store, options.path, options.grey)),
        interpreter(store, *canvas) {}

  GlyphStore store;
  std::unique_ptr<Canvas> canvas;
  PclInterpreter interpreter;
};

PictureSink::PictureSink(const RenderOptions& options, const DocumentInfo& info)
    : engine_(std::make_unique<RenderEngine>(options, info)) {}

PictureSink::~PictureSink() = default;

bool PictureSink::write(const char* data, std::size_t size) {
  if (finished_ || engine_->canvas->failed()) return false;
  engine_->interpreter.feed(reinterpret_cast<const unsigned char*>(data), size);
  return !engine_->canvas->failed();
}

RenderResult PictureSink::finish() {
  RenderResult result;
  if (!finished_) {
    finished_ = true;
    if (!engine_->canvas->failed()) engine_->interpreter.finish();
    engine_->canvas->finish();
  }
  const Canvas& canvas = *engine_->canvas;
  result.ok = !canvas.failed();
  result.error = canvas.error();
  result.failedPath = canvas.failedPath();
  result.reason = canvas.reason();
  result.sides = engine_->interpreter.sides();
  result.notes = engine_->interpreter.notes();
  return result;
}

const std::string& PictureSink::error() const {
  return engine_->canvas->error();
}

const std::string& PictureSink::reason() const {
  return engine_->canvas->reason();
}

bool PictureSink::fileIdentity(dev_t* device, ino_t* inode) const {
  return !finished_ && engine_->canvas->fileIdentity(device, inode);
}

RenderResult renderPclFile(const std::string& pclPath, const RenderOptions& options,
                           const DocumentInfo& info) {
  const int fd = ::open(pclPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    RenderResult result;
    result.error = "Cannot read " + pclPath + ": " + std::strerror(errno);
    result.unreadable = true;
    return result;
  }
  PictureSink sink(options, info);
  static char buffer[1 << 16];
  std::string readError;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) readError = "Cannot read " + pclPath + ": " + std::strerror(errno);
    if (n <= 0) break;
    if (!sink.write(buffer, static_cast<std::size_t>(n))) break;
  }
  ::close(fd);
  if (!readError.empty()) {
    // The job is not whole: no picture of it is kept under the target name.
    RenderResult result;
    result.error = readError;
    result.unreadable = true;
    return result;
  }
  return sink.finish();
}
