// The picture forms of the device name and the --render command. A picture device takes the
// job's bytes untouched, as a file would, and draws them as they arrive; whatever goes wrong with
// the pictures is told at the job's end, where the job's code 5 shows the device's note.
#include "render/picture_device.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/devices.h"
#include "platform/retry.h"
#include "render/render.h"

namespace {

struct PictureForm {
  const char* prefix;
  PictureKind kind;
  bool grey;
  const char* usage;  // what the note asks for when the name after the prefix is missing
};

constexpr PictureForm kForms[] = {
    {"pdf:", PictureKind::Pdf, false, "name the PDF file: -Dpdf:FILE"},
    {"png:", PictureKind::Png, false, "name the pictures: -Dpng:PREFIX makes PREFIX-1.png, ..."},
    {"png8:", PictureKind::Png, true, "name the pictures: -Dpng8:PREFIX makes PREFIX-1.png, ..."},
};

const PictureForm* findForm(std::string_view name) {
  for (const PictureForm& form : kForms) {
    if (name.starts_with(form.prefix)) return &form;
  }
  return nullptr;
}

RenderOptions optionsOf(const PictureForm& form, const std::string& name) {
  RenderOptions options;
  options.kind = form.kind;
  options.grey = form.grey;
  options.path = name.substr(std::strlen(form.prefix));
  return options;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string line;
  for (const std::string& l : lines) line += (line.empty() ? "" : "; ") + l;
  return line;
}

// Names from outside shown on the terminal: their control bytes are no commands to it.
std::string shown(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  }
  return text;
}

// A PDF for standard output is made in a file of its own in the temporary directory (the PDF is
// complete only at the end of the job) and copied there when it is.
class StagedPdf {
 public:
  ~StagedPdf() { discard(); }

  // A new empty file; false with errno set.
  bool make() {
    const char* dir = std::getenv("TMPDIR");
    path_ = std::string(dir && *dir ? dir : "/tmp") + "/tilo-XXXXXX.pdf";
    const int fd = mkstemps(path_.data(), 4);
    if (fd < 0) {
      path_.clear();
      return false;
    }
    ::close(fd);
    return true;
  }
  const std::string& path() const { return path_; }

  // Copies the PDF to standard output; false with the reason.
  bool deliver(std::string* error) {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      *error = "standard output: the PDF is gone: " + std::string(std::strerror(errno));
      return false;
    }
    char buffer[1 << 16];
    bool ok = true;
    for (;;) {
      const ssize_t n = retryInterrupted([&] { return ::read(fd, buffer, sizeof buffer); });
      if (n <= 0) {
        ok = n == 0;
        break;
      }
      for (ssize_t done = 0; ok && done < n;) {
        const ssize_t w =
            retryInterrupted([&] { return ::write(STDOUT_FILENO, buffer + done, n - done); });
        if (w <= 0) ok = false;
        if (w > 0) done += w;
      }
      if (!ok) break;
    }
    if (!ok) *error = "standard output: " + std::string(std::strerror(errno));
    ::close(fd);
    return ok;
  }

  void discard() {
    if (!path_.empty()) ::unlink(path_.c_str());
    path_.clear();
  }

 private:
  std::string path_;
};

class PictureDevice : public Device {
 public:
  PictureDevice(const std::string& name, const PictureForm& form)
      : Device(name), form_(form), options_(optionsOf(form, name)) {}

  // A PDF is one file, which the job must not be reading; PNG sides are many.
  std::string filePath() const override {
    return options_.kind == PictureKind::Pdf && !toStandardOutput() ? options_.path : std::string();
  }

  bool open() override {
    if (options_.path.empty()) {
      setNote(form_.usage);
      return false;
    }
    if (toStandardOutput()) {
      if (options_.kind != PictureKind::Pdf) {
        setNote("PNG sides are files of their own; name a prefix: -Dpng:PREFIX");
        return false;
      }
      if (!staged_.make()) {
        setNote("no file for the PDF in the temporary directory: " +
                std::string(std::strerror(errno)));
        return false;
      }
      options_.path = staged_.path();
    }
    sink_ = std::make_unique<PictureSink>(options_);
    if (!sink_->error().empty()) {
      setNote(shown(sink_->error()));
      sink_.reset();
      return false;
    }
    return true;
  }

  // Pictures that can no longer be written swallow the rest of the job: the stream goes on, and
  // end() tells what went wrong.
  bool write(const char* data, std::size_t n) override {
    if (!sink_) return false;
    sink_->write(data, n);
    return true;
  }

  bool end() override {
    if (!sink_) return false;
    const RenderResult result = sink_->finish();
    sink_.reset();
    if (!result.ok) {
      setNote(shown(result.error));
      return false;
    }
    std::string error;
    if (!staged_.path().empty() && !staged_.deliver(&error)) {
      setNote(error);
      return false;
    }
    receipt_ = joined(result.notes);
    return true;
  }

  bool identity(dev_t* device, ino_t* inode) const override {
    return sink_ && sink_->fileIdentity(device, inode);
  }

  // The renderer's remarks (a font the job never downloaded), in the one line a device has.
  std::string receipt() const override { return receipt_; }

 private:
  bool toStandardOutput() const { return name() == std::string(form_.prefix) + "-"; }

  const PictureForm& form_;
  RenderOptions options_;
  StagedPdf staged_;
  std::unique_ptr<PictureSink> sink_;
  std::string receipt_;
};

std::unique_ptr<Device> makeAnyPicture(const std::string& name) {
  return makePictureDevice(name);
}

constexpr const char* kRenderUsage =
    "Usage: tilo --render JOB.pcl -Dpdf:FILE | -Dpng:PREFIX | -Dpng8:PREFIX\n";

RenderCommandResult badRenderLine(const std::string& problem) {
  RenderCommandResult r;
  r.code = 4;
  r.text = "tilo --render: " + shown(problem) + "\n" + kRenderUsage;
  return r;
}

RenderCommandResult picturesFailed(const std::string& device, const std::string& note) {
  RenderCommandResult r;
  r.code = 5;
  r.device = device;
  r.note = shown(note);
  return r;
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace

void addPictureDeviceKinds() {
  static const bool added = [] {
    for (const PictureForm& form : kForms) addDeviceKind({form.prefix, &makeAnyPicture});
    return true;
  }();
  (void)added;
}

std::unique_ptr<Device> makePictureDevice(const std::string& name) {
  const PictureForm* form = findForm(name);
  if (!form) return nullptr;
  return std::make_unique<PictureDevice>(name, *form);
}

RenderCommandResult renderCommand(int argc, const char* const* argv) {
  std::string job, device;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.starts_with("-D") && device.empty()) {
      device = arg.substr(2);
      if (!findForm(device)) return badRenderLine("not a picture device: " + arg);
    } else if (!arg.starts_with("-") && job.empty()) {
      job = arg;
    } else {
      return badRenderLine("one job file and one picture device only, not also " + arg);
    }
  }
  if (job.empty() || device.empty()) return badRenderLine("name a job file and a picture device");

  const PictureForm& form = *findForm(device);
  const RenderOptions options = optionsOf(form, device);
  if (options.path.empty()) return picturesFailed(device, form.usage);
  if (options.kind == PictureKind::Pdf && sameFile(job, options.path)) {
    return picturesFailed(device, job + " is the job file itself; name another file for the PDF");
  }
  const RenderResult result = renderPclFile(job, options);
  RenderCommandResult r;
  if (result.unreadable) {
    // The job file itself could not be read (the table's codes all speak of something else).
    r.code = 1;
    r.text = shown(result.error) + "\n";
    return r;
  }
  if (!result.ok) return picturesFailed(device, result.error);
  r.notes = result.notes;
  return r;
}
