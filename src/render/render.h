// Pictures of a PCL job: the bytes a printer would receive are interpreted as a PCL 5 printer
// does and every printed side becomes a PDF page or a PNG image at 300 dots per inch, each copy
// that the printer makes of it too. Memory stays flat: one side is held at a time, whatever the
// length of the job.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

enum class PictureKind {
  Pdf,  // one document, one page per side, each page the size of its paper
  Png,  // one image per side: PREFIX-1.png, PREFIX-2.png, ...
};

// The most copies of a page that the pictures make, as a printer does: a job that asks for more
// (Esc&l#X) gets these.
constexpr int kMostCopies = 999;

// What a PDF says of itself, where readers and print queues show it: the title (a file name's
// bytes, UTF-8 or code page 437), the author (the user) and when it was made; empty or -1: not
// said.
struct DocumentInfo {
  std::string title;
  std::string author;
  std::time_t created = -1;
};

struct RenderOptions {
  PictureKind kind = PictureKind::Pdf;
  std::string path;   // the PDF file, or the prefix of the PNG files
  bool grey = false;  // PNG: eight bits of grey per dot instead of one bit
};

struct RenderResult {
  bool ok = false;
  std::string error;        // what went wrong, for the user, when !ok
  std::string failedPath;   // the file that could not be written, when that is what went wrong
  std::string reason;       // and the system's own words for why
  bool unreadable = false;  // renderPclFile: the job file could not be read whole
  int sides = 0;            // printed sides made into pictures, every copy of each
  std::vector<std::string> notes;  // one-line remarks for the user (a font that was not in the job)
};

class RenderEngine;

// A streaming sink for the job's bytes. The PDF goes to a temporary name beside its target and
// is renamed over it only when finish() succeeds; the PNG sides go into a folder of their own
// beside them and take their names only then, all of them. A sink that is destroyed without
// finish() leaves every earlier picture under the target names as it was, and nothing else.
class PictureSink {
 public:
  // `info` is what a PDF says of itself.
  explicit PictureSink(const RenderOptions& options, const DocumentInfo& info = {});
  ~PictureSink();
  PictureSink(const PictureSink&) = delete;
  PictureSink& operator=(const PictureSink&) = delete;

  // Feeds the next bytes of the job, in chunks of any size. False once writing the pictures has
  // failed (the rest of the job is then skipped; finish() tells why).
  bool write(const char* data, std::size_t size);
  // Ends the job: prints a side still in progress, completes the pictures.
  RenderResult finish();

  // What went wrong so far (a PDF whose file cannot be made fails at once), or empty; the
  // system's own words for it.
  const std::string& error() const;
  const std::string& reason() const;
  // The file being written now (the PDF under its temporary name), so that a job never reads
  // its own pictures back as input; false when there is none.
  bool fileIdentity(dev_t* device, ino_t* inode) const;

 private:
  std::unique_ptr<RenderEngine> engine_;
  bool finished_ = false;
};

// Turns a whole PCL file into pictures.
RenderResult renderPclFile(const std::string& pclPath, const RenderOptions& options,
                           const DocumentInfo& info = {});
