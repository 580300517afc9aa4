// The document filters: text through the program's job driver, PCL as it stands, JPEG and PNG
// decoded to grey and handed to PAPPL's image placement, which calls the raster callbacks. Each
// takes the printer's device turn first and prints a job only the first time it is started.
// A document that cannot be read ends its job with the reason; nothing of it reaches the server.
#include <fcntl.h>
#include <iconv.h>
// clang-format off
#include <cstdio>  // jpeglib.h needs FILE
#include <jpeglib.h>
// clang-format on
#include <png.h>
#include <setjmp.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "printer_app/driver.h"
#include "printer_app/job_gate.h"
#include "printer_app/text_job.h"

namespace {

constexpr long kMaxImagePixels = 100L * 1000 * 1000;  // 100 megapixels of grey
constexpr int kMaxImageSide = 30000;

void failJob(pappl_job_t* job, pappl_jreason_t reason, const std::string& message) {
  papplJobSetMessage(job, "%s", message.c_str());
  papplJobSetReasons(job, reason, PAPPL_JREASON_NONE);
  papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", message.c_str());
}

// The printer's device as a job's output. PAPPL's flush says nothing of a failure: the device's
// count of bytes written tells whether everything got through.
class DeviceOutput : public JobOutput {
 public:
  DeviceOutput(pappl_device_t* device, std::string where)
      : device_(device), where_(std::move(where)) {
    pappl_devmetrics_t m;
    papplDeviceGetMetrics(device_, &m);
    before_ = m.write_bytes;
  }
  bool write(const char* data, std::size_t n) override {
    if (failed_) return false;
    handed_ += n;
    if (papplDeviceWrite(device_, data, n) >= 0) return true;
    error_ = errno;
    failed_ = true;
    return false;
  }
  bool finish() override {
    papplDeviceFlush(device_);
    pappl_devmetrics_t m;
    papplDeviceGetMetrics(device_, &m);
    if (m.write_bytes - before_ < handed_ && !failed_) {
      failed_ = true;
      if (error_ == 0) error_ = EPIPE;
    }
    return !failed_;
  }
  std::string note() const override {
    return where_ + ": the printer stopped taking the job (" +
           std::strerror(error_ ? error_ : EIO) + ")";
  }

 private:
  pappl_device_t* device_;
  std::string where_;
  std::size_t before_ = 0, handed_ = 0;
  bool failed_ = false;
  int error_ = 0;
};

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The charset of "text/plain;charset=NAME", "" when none is given.
std::string charsetOf(const char* format) {
  const std::string f = lower(format ? format : "");
  const std::size_t at = f.find("charset=");
  if (at == std::string::npos) return "";
  std::string name = f.substr(at + 8);
  const std::size_t end = name.find_first_of("; ");
  if (end != std::string::npos) name.resize(end);
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
    name = name.substr(1, name.size() - 2);
  }
  return name;
}

// The text path reads UTF-8 (and code page 437 lines that are not UTF-8) as it stands; any
// other charset is converted to UTF-8 into a spool file of the job's own.
bool convertToUtf8(pappl_job_t* job, const std::string& charset, std::string* path,
                   std::string* error) {
  iconv_t cd = iconv_open("UTF-8", charset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    *error = "the document's charset " + charset + " is not one this printer knows";
    return false;
  }
  const int in = open(papplJobGetFilename(job), O_RDONLY | O_CLOEXEC);
  char name[1024];
  const int out = in < 0 ? -1 : papplJobOpenFile(job, name, sizeof name, nullptr, "utf8", "w");
  bool ok = in >= 0 && out >= 0;
  if (!ok) *error = std::string("the document cannot be read: ") + std::strerror(errno);
  std::vector<char> inBuf(65536), outBuf(65536 * 4 + 16);
  std::size_t kept = 0;
  while (ok) {
    const ssize_t n = read(in, inBuf.data() + kept, inBuf.size() - kept);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = std::string("the document cannot be read: ") + std::strerror(errno);
      ok = false;
      break;
    }
    std::size_t left = kept + static_cast<std::size_t>(n);
    char* src = inBuf.data();
    char* dst = outBuf.data();
    std::size_t room = outBuf.size();
    const bool last = n == 0;
    if (iconv(cd, &src, &left, &dst, &room) == static_cast<std::size_t>(-1) &&
        (errno == EILSEQ || (errno == EINVAL && last))) {
      *error = "the document is not valid " + charset + " text";
      ok = false;
    }
    const std::size_t made = outBuf.size() - room;
    if (ok && made > 0 && ::write(out, outBuf.data(), made) != static_cast<ssize_t>(made)) {
      *error = std::string("the converted document cannot be spooled: ") + std::strerror(errno);
      ok = false;
    }
    std::memmove(inBuf.data(), src, left);
    kept = left;
    if (last) break;
  }
  iconv_close(cd);
  if (in >= 0) close(in);
  if (out >= 0) close(out);
  if (out >= 0) {
    if (ok) {
      *path = name;
    } else {
      unlink(name);
    }
  }
  return ok;
}

std::string sidesName(pappl_sides_t sides) {
  return sides == PAPPL_SIDES_TWO_SIDED_LONG_EDGE    ? "two-sided-long-edge"
         : sides == PAPPL_SIDES_TWO_SIDED_SHORT_EDGE ? "two-sided-short-edge"
                                                     : "one-sided";
}

// The job's options as the text job applies them after the printer's defaults: the standard
// ones as PAPPL resolved them (the job's, else the printer's defaults), then the job's own
// number-up and vendor options.
IppOptions textOptions(pappl_job_t* job) {
  IppOptions o;
  pappl_pr_options_t* p = papplJobCreatePrintOptions(job, 0, false);
  if (p) {
    o.emplace_back("media", p->media.size_name);
    o.emplace_back("sides", sidesName(p->sides));
    o.emplace_back("orientation-requested",
                   std::to_string(static_cast<int>(p->orientation_requested)));
    o.emplace_back("copies", std::to_string(p->copies));
    papplJobDeletePrintOptions(p);
  }
  auto add = [&](const char* name) {
    ipp_attribute_t* a = papplJobGetAttribute(job, name);
    if (!a) return;
    if (ippGetValueTag(a) == IPP_TAG_TEXT || ippGetValueTag(a) == IPP_TAG_NAME ||
        ippGetValueTag(a) == IPP_TAG_TEXTLANG || ippGetValueTag(a) == IPP_TAG_NAMELANG) {
      const char* s = ippGetString(a, 0, nullptr);
      o.emplace_back(name, s ? s : "");
      return;
    }
    std::vector<char> value(4096);
    ippAttributeString(a, value.data(), value.size());
    o.emplace_back(name, value.data());
  };
  add("page-ranges");
  add("number-up");
  for (const VendorOption& v : vendorOptions()) add(v.name);
  return o;
}

bool textFilter(pappl_job_t* job, pappl_device_t* device, void* context) {
  (void)context;
  pappl_printer_t* printer = papplJobGetPrinter(job);
  DeviceTurn turn(printer, papplJobGetID(job));
  if (!turn.first()) return true;
  TextJobRequest request;
  request.path = papplJobGetFilename(job) ? papplJobGetFilename(job) : "";
  request.title = papplJobGetName(job) ? papplJobGetName(job) : "";
  request.defaults = printerDefaults(printer);
  request.options = textOptions(job);
  const std::string charset = charsetOf(papplJobGetFormat(job));
  std::string converted;
  if (!charset.empty() && charset != "utf-8" && charset != "utf8" && charset != "us-ascii") {
    std::string error;
    if (!convertToUtf8(job, charset, &converted, &error)) {
      failJob(job, PAPPL_JREASON_DOCUMENT_FORMAT_ERROR, error);
      return false;
    }
    request.path = converted;
  }
  DeviceOutput out(device, printerDevice(printer));
  const TextJobResult result = printTextJob(request, out);
  if (!converted.empty()) unlink(converted.c_str());
  for (const std::string& w : result.warnings)
    papplLogJob(job, PAPPL_LOGLEVEL_WARN, "%s", w.c_str());
  if (!result.completed) {
    failJob(job, PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR, result.message);
    return false;
  }
  papplJobSetImpressionsCompleted(job, 1);
  return true;
}

// A PCL document goes to the printer as it stands, once a copy.
bool pclFilter(pappl_job_t* job, pappl_device_t* device, void* context) {
  (void)context;
  pappl_printer_t* printer = papplJobGetPrinter(job);
  DeviceTurn turn(printer, papplJobGetID(job));
  if (!turn.first()) return true;
  int copies = 1;
  if (pappl_pr_options_t* p = papplJobCreatePrintOptions(job, 0, false)) {
    copies = p->copies;
    papplJobDeletePrintOptions(p);
  }
  DeviceOutput out(device, printerDevice(printer));
  std::vector<char> buffer(65536);
  for (int c = 0; c < copies && !papplJobIsCanceled(job); ++c) {
    const int fd = open(papplJobGetFilename(job), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      failJob(job, PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR,
              std::string("the document cannot be read: ") + std::strerror(errno));
      return false;
    }
    ssize_t n;
    while ((n = read(fd, buffer.data(), buffer.size())) > 0 || (n < 0 && errno == EINTR)) {
      if (n > 0 && !out.write(buffer.data(), static_cast<std::size_t>(n))) break;
    }
    close(fd);
    if (!out.finish()) {
      failJob(job, PAPPL_JREASON_PRINTER_STOPPED, out.note());
      return false;
    }
  }
  return true;
}

struct Image {
  std::vector<unsigned char> pixels;  // grey, a byte a dot
  int width = 0, height = 0, ppi = 0;
};

bool sizeAllowed(long width, long height, std::string* error) {
  if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
      width * height > kMaxImagePixels) {
    *error = "the image is " + std::to_string(width) + " x " + std::to_string(height) +
             " dots; this printer takes at most " + std::to_string(kMaxImageSide) +
             " on a side and 100 million in all";
    return false;
  }
  return true;
}

bool readPng(const char* path, Image* image, std::string* error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path)) {
    *error = std::string("the PNG image cannot be read: ") + png.message;
    return false;
  }
  if (!sizeAllowed(png.width, png.height, error)) {
    png_image_free(&png);
    return false;
  }
  png.format = PNG_FORMAT_GRAY;
  image->width = static_cast<int>(png.width);
  image->height = static_cast<int>(png.height);
  image->pixels.resize(PNG_IMAGE_SIZE(png));
  png_color white = {255, 255, 255};  // transparency prints as paper
  if (!png_image_finish_read(&png, &white, image->pixels.data(), 0, nullptr)) {
    *error = std::string("the PNG image cannot be read: ") + png.message;
    png_image_free(&png);
    return false;
  }
  return true;
}

struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void jpegExit(j_common_ptr info) {
  JpegError* e = reinterpret_cast<JpegError*>(info->err);
  (*info->err->format_message)(info, e->message);
  longjmp(e->jump, 1);
}

// Kept free of C++ objects between setjmp and longjmp: the pixels come in a malloc'd buffer.
unsigned char* decodeJpeg(FILE* file, int* width, int* height, int* ppi, char* why,
                          std::size_t whySize) {
  jpeg_decompress_struct info;
  JpegError err;
  unsigned char* volatile pixels = nullptr;
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpegExit;
  if (setjmp(err.jump)) {
    std::snprintf(why, whySize, "the JPEG image cannot be read: %s", err.message);
    jpeg_destroy_decompress(&info);
    std::free(pixels);
    return nullptr;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_GRAYSCALE;
  if (info.image_width == 0 || info.image_height == 0 || info.image_width > kMaxImageSide ||
      info.image_height > kMaxImageSide ||
      static_cast<long>(info.image_width) * info.image_height > kMaxImagePixels) {
    std::snprintf(why, whySize,
                  "the image is %u x %u dots; this printer takes at most %d on a side and 100 "
                  "million in all",
                  info.image_width, info.image_height, kMaxImageSide);
    jpeg_destroy_decompress(&info);
    return nullptr;
  }
  jpeg_start_decompress(&info);
  pixels = static_cast<unsigned char*>(
      std::malloc(static_cast<std::size_t>(info.output_width) * info.output_height));
  if (!pixels) {
    std::snprintf(why, whySize, "the image does not fit in memory");
    jpeg_destroy_decompress(&info);
    return nullptr;
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = pixels + static_cast<std::size_t>(info.output_scanline) * info.output_width;
    jpeg_read_scanlines(&info, &row, 1);
  }
  *width = static_cast<int>(info.output_width);
  *height = static_cast<int>(info.output_height);
  *ppi = info.density_unit == 1   ? info.X_density
         : info.density_unit == 2 ? info.X_density * 254 / 100
                                  : 0;
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return pixels;
}

bool readJpeg(const char* path, Image* image, std::string* error) {
  FILE* file = std::fopen(path, "rbe");
  if (!file) {
    *error = std::string("the JPEG image cannot be read: ") + std::strerror(errno);
    return false;
  }
  char why[JMSG_LENGTH_MAX + 64] = "";
  int width = 0, height = 0, ppi = 0;
  unsigned char* pixels = decodeJpeg(file, &width, &height, &ppi, why, sizeof why);
  std::fclose(file);
  if (!pixels) {
    *error = why;
    return false;
  }
  image->width = width;
  image->height = height;
  image->ppi = ppi;
  image->pixels.assign(pixels, pixels + static_cast<std::size_t>(width) * height);
  std::free(pixels);
  return true;
}

bool imageFilter(pappl_job_t* job, pappl_device_t* device, void* context) {
  const bool png = context != nullptr;
  pappl_printer_t* printer = papplJobGetPrinter(job);
  DeviceTurn turn(printer, papplJobGetID(job));
  if (!turn.first()) return true;
  Image image;
  std::string error;
  const char* path = papplJobGetFilename(job);
  if (!(png ? readPng(path, &image, &error) : readJpeg(path, &image, &error))) {
    failJob(job, PAPPL_JREASON_DOCUMENT_FORMAT_ERROR, error);
    return false;
  }
  pappl_pr_options_t* options = papplJobCreatePrintOptions(job, 1, false);
  if (!options) {
    failJob(job, PAPPL_JREASON_ABORTED_BY_SYSTEM, "the job's options cannot be made");
    return false;
  }
  const bool ok = papplJobFilterImage(job, device, options, image.pixels.data(), image.width,
                                      image.height, 1, image.ppi, false);
  papplJobDeletePrintOptions(options);
  return ok;
}

const char* const kTextFormats[] = {
    "text/plain",
    "text/plain;charset=utf-8",
    "text/plain;charset=us-ascii",
    "text/plain;charset=ibm437",
    "text/plain;charset=iso-8859-1",
    "text/plain;charset=windows-1252",
    "text/plain;charset=utf-16",
};

// What a document sent as application/octet-stream is, when PAPPL's own look finds nothing:
// PCL begins with an escape (a reset, a job language's exit), text has no NUL in its start.
const char* documentType(const unsigned char* header, std::size_t size, void* context) {
  (void)context;
  if (size == 0) return "text/plain";
  if (header[0] == 0x1b) return "application/vnd.hp-pcl";
  for (std::size_t i = 0; i < size; ++i) {
    if (header[i] == 0) return nullptr;
  }
  return "text/plain";
}

}  // namespace

void addDocumentFilters(pappl_system_t* system) {
  papplSystemSetMIMECallback(system, documentType, nullptr);
  for (const char* format : kTextFormats) {
    papplSystemAddMIMEFilter(system, format, "application/vnd.hp-pcl", textFilter, nullptr);
  }
  papplSystemAddMIMEFilter(system, "application/vnd.hp-pcl", "application/vnd.hp-pcl", pclFilter,
                           nullptr);
  static int pngTag = 1;
  papplSystemAddMIMEFilter(system, "image/jpeg", "application/vnd.hp-pcl", imageFilter, nullptr);
  papplSystemAddMIMEFilter(system, "image/png", "application/vnd.hp-pcl", imageFilter, &pngTag);
}
