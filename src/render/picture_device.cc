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
#include <ctime>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/devices.h"
#include "platform/removed_on_signal.h"
#include "platform/retry.h"
#include "platform/system_names.h"
#include "render/atomic_file.h"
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

constexpr const char* kPngNotOnStandardOutput =
    "PNG sides are files of their own; name a prefix: -Dpng:PREFIX";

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
// complete only at the end of the job) and copied there when it is: in $TMPDIR, or in /tmp when
// that cannot take it. The file is private and held for removal on the signals while it exists.
class StagedPdf {
 public:
  ~StagedPdf() { discard(); }

  // A new empty file; false with the note that says why not.
  bool make(std::string* note) {
    std::vector<std::string> folders;
    if (const char* dir = std::getenv("TMPDIR"); dir && *dir) folders.emplace_back(dir);
    if (folders.empty() || folders[0] != "/tmp") folders.emplace_back("/tmp");
    std::string why;
    for (const std::string& folder : folders) {
      path_ = folder + "/tilo-XXXXXX.pdf";
      const int fd = makeHeldFile(&path_, 4, &held_);
      if (fd >= 0) {
        ::close(fd);
        folder_ = folder;
        return true;
      }
      why += (why.empty() ? "no file for the PDF in " : "; nor in ") + folder + ": " +
             std::strerror(errno);
    }
    path_.clear();
    *note = "standard output: " + why;
    return false;
  }
  const std::string& path() const { return path_; }
  const std::string& folder() const { return folder_; }

  // Copies the PDF to standard output; false with the note.
  bool deliver(std::string* note) {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      *note = "standard output: the PDF in " + folder_ + " is gone: " + std::strerror(errno);
      return false;
    }
    char buffer[1 << 16];
    bool ok = true;
    for (;;) {
      const ssize_t n = retryInterrupted([&] { return ::read(fd, buffer, sizeof buffer); });
      if (n < 0) *note = "standard output: the PDF in " + folder_ + ": " + std::strerror(errno);
      if (n <= 0) {
        ok = n == 0;
        break;
      }
      for (ssize_t done = 0; ok && done < n;) {
        const ssize_t w =
            retryInterrupted([&] { return ::write(STDOUT_FILENO, buffer + done, n - done); });
        if (w <= 0) {
          ok = false;
          *note = std::string("standard output: ") + std::strerror(w < 0 ? errno : ENOSPC);
        }
        if (w > 0) done += w;
      }
      if (!ok) break;
    }
    ::close(fd);
    discard();
    return ok;
  }

  void discard() {
    if (!path_.empty()) ::unlink(path_.c_str());
    held_.release();
    path_.clear();
  }

 private:
  std::string path_, folder_;
  RemovedOnSignal held_;
};

// What went wrong with pictures for standard output: said of standard output, where the user
// sent them, with the temporary directory they were made in.
std::string stagedNote(const StagedPdf& staged, const std::string& error,
                       const std::string& reason) {
  if (reason.empty()) return "standard output: " + error;
  return "standard output: the PDF cannot be made in " + staged.folder() + ": " + reason;
}

// A PDF made now, titled as given, by the job's owner (this user when none is given).
DocumentInfo documentInfo(std::string title, const std::string& owner) {
  return {std::move(title), owner.empty() ? loginName() : owner, std::time(nullptr)};
}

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
        setNote(kPngNotOnStandardOutput);
        return false;
      }
      std::string note;
      if (!staged_.make(&note)) {
        setNote(shown(note));
        return false;
      }
      options_.path = staged_.path();
    }
    sink_ = std::make_unique<PictureSink>(options_, documentInfo(jobTitle(), jobOwner()));
    if (!sink_->error().empty()) {
      setNote(shown(toStandardOutput() ? stagedNote(staged_, sink_->error(), sink_->reason())
                                       : sink_->error()));
      sink_.reset();
      staged_.discard();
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
      setNote(shown(toStandardOutput() ? stagedNote(staged_, result.error, result.reason)
                                       : result.error));
      staged_.discard();
      return false;
    }
    std::string note;
    if (!staged_.path().empty() && !staged_.deliver(&note)) {
      setNote(shown(note));
      return false;
    }
    receipt_ = joined(result.notes);
    return true;
  }

  // A job that did not complete leaves no pictures: an earlier file of the name stays as it was.
  void abandon() override {
    sink_.reset();
    staged_.discard();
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
    for (const PictureForm& form : kForms) {
      addDeviceKind({form.prefix, &makeAnyPicture, false, &picturesOnStandardOutput});
    }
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
  RenderOptions options = optionsOf(form, device);
  if (options.path.empty()) return picturesFailed(device, form.usage);
  // pdf:- puts the PDF on standard output, as it does for a job.
  const bool toStandardOutput = options.path == "-";
  if (toStandardOutput && options.kind != PictureKind::Pdf) {
    return picturesFailed(device, kPngNotOnStandardOutput);
  }
  if (!toStandardOutput && options.kind == PictureKind::Pdf && sameFile(job, options.path)) {
    return picturesFailed(device, job + " is the job file itself; name another file for the PDF");
  }
  StagedPdf staged;
  if (toStandardOutput) {
    std::string note;
    if (!staged.make(&note)) return picturesFailed(device, note);
    options.path = staged.path();
  }
  const RenderResult result =
      renderPclFile(job, options, documentInfo(job.substr(job.rfind('/') + 1), ""));
  RenderCommandResult r;
  r.device = device;
  if (result.unreadable) {
    // The job file itself could not be read (the table's codes all speak of something else).
    r.code = 1;
    r.text = shown(result.error) + "\n";
    return r;
  }
  if (!result.ok) {
    return picturesFailed(
        device, toStandardOutput ? stagedNote(staged, result.error, result.reason) : result.error);
  }
  std::string note;
  if (toStandardOutput && !staged.deliver(&note)) return picturesFailed(device, note);
  r.notes = result.notes;
  return r;
}
