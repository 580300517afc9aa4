// The driver data, the vendor attributes and the raster callbacks. Raster rows arrive as one
// bit a dot (PAPPL dithers grey to the printer's bitmap); each becomes a PCL raster row.
#include "printer_app/driver.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "printer_app/job_gate.h"
#include "printer_app/pcl_raster.h"
#include "printer_app/web_pages.h"

pappl_pr_driver_t tiloDrivers[1] = {
    {kDriverName, kDriverDescription, "CMD:PCL;", nullptr},
};

namespace {

// A raster job's state between the callbacks.
struct RasterState {
  RasterRows rows;
  unsigned left = 0, right = 0, top = 0, bottom = 0;  // the rows and dots that print, in dots
  std::string buffer;
  bool turn = false;
};

bool flushTo(pappl_job_t* job, pappl_device_t* device, std::string& buffer) {
  if (buffer.empty()) return true;
  const bool ok = papplDeviceWrite(device, buffer.data(), buffer.size()) >= 0;
  if (!ok) {
    const std::string where = printerDevice(papplJobGetPrinter(job));
    papplJobSetMessage(job, "%s: the printer stopped taking the job (%s)", where.c_str(),
                       std::strerror(errno));
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s: the printer stopped taking the job (%s)",
                where.c_str(), std::strerror(errno));
  }
  buffer.clear();
  return ok;
}

bool rasterStartJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device) {
  (void)device;
  auto* state = new RasterState;
  papplJobSetData(job, state);
  takeDeviceTurn(papplJobGetPrinter(job), papplJobGetID(job));
  state->turn = true;
  RasterJob r;
  r.paperCode = pclPaperCode(options->media.size_name);
  r.duplex = options->sides == PAPPL_SIDES_TWO_SIDED_LONG_EDGE    ? 1
             : options->sides == PAPPL_SIDES_TWO_SIDED_SHORT_EDGE ? 2
                                                                  : 0;
  startRasterJob(state->buffer, r);
  return true;
}

bool rasterStartPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device,
                     unsigned page) {
  (void)page;
  auto* state = static_cast<RasterState*>(papplJobGetData(job));
  const cups_page_header2_t& h = options->header;
  const unsigned xres = h.HWResolution[0] ? h.HWResolution[0] : 300;
  const unsigned yres = h.HWResolution[1] ? h.HWResolution[1] : 300;
  // The margins that the printer cannot print stay out of the raster it gets.
  state->left = static_cast<unsigned>(options->media.left_margin) * xres / 2540;
  state->right = h.cupsWidth - static_cast<unsigned>(options->media.right_margin) * xres / 2540;
  state->top = static_cast<unsigned>(options->media.top_margin) * yres / 2540;
  state->bottom = h.cupsHeight - static_cast<unsigned>(options->media.bottom_margin) * yres / 2540;
  state->left &= ~7u;  // whole bytes
  if (state->right <= state->left || state->bottom <= state->top) {
    state->left = state->top = 0;
    state->right = h.cupsWidth;
    state->bottom = h.cupsHeight;
  }
  startRasterPage(state->buffer, static_cast<int>(xres),
                  static_cast<int>(state->right - state->left), static_cast<int>(state->left),
                  static_cast<int>(state->top));
  return flushTo(job, device, state->buffer);
}

bool rasterWriteLine(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device,
                     unsigned y, const unsigned char* line) {
  auto* state = static_cast<RasterState*>(papplJobGetData(job));
  if (y < state->top || y >= state->bottom) return true;
  if (options->header.cupsBitsPerPixel != 1) return false;  // the driver asks for bitmaps
  const unsigned first = state->left / 8;
  const unsigned bytes = (state->right - state->left + 7) / 8;
  state->rows.row(state->buffer, line + first, bytes);
  if (state->buffer.size() < 65536) return true;
  return flushTo(job, device, state->buffer);
}

bool rasterEndPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device,
                   unsigned page) {
  (void)options;
  (void)page;
  auto* state = static_cast<RasterState*>(papplJobGetData(job));
  state->rows.end(state->buffer);
  return flushTo(job, device, state->buffer);
}

bool rasterEndJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device) {
  (void)options;
  auto* state = static_cast<RasterState*>(papplJobGetData(job));
  if (!state) return false;
  endRasterJob(state->buffer);
  const bool ok = flushTo(job, device, state->buffer);
  papplDeviceFlush(device);
  if (state->turn) giveDeviceTurn(papplJobGetPrinter(job), papplJobGetID(job));
  papplJobSetData(job, nullptr);
  delete state;
  return ok;
}

// A 16 x 16 ordered dither (Bayer): grey levels as even patterns of dots.
void makeDither(pappl_dither_t dither) {
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      int v = 0;
      for (int bit = 0; bit < 4; ++bit) {
        const int xb = (x >> bit) & 1, yb = (y >> bit) & 1;
        v |= ((xb ^ yb) << (7 - 2 * bit)) | (yb << (6 - 2 * bit));
      }
      dither[y][x] = static_cast<unsigned char>(v);
    }
  }
}

void addVendorAttributes(ipp_t* attrs, const IppOptions& defaults) {
  for (const VendorOption& o : vendorOptions()) {
    const std::string supported = std::string(o.name) + "-supported";
    const std::string def = std::string(o.name) + "-default";
    std::string value;
    for (const auto& [name, v] : defaults) {
      if (name == o.name) value = v;
    }
    switch (o.syntax) {
      case OptionSyntax::Boolean:
        ippAddBoolean(attrs, IPP_TAG_PRINTER, supported.c_str(), 1);
        ippAddBoolean(attrs, IPP_TAG_PRINTER, def.c_str(), value == "true");
        break;
      case OptionSyntax::Range:
        ippAddRange(attrs, IPP_TAG_PRINTER, supported.c_str(), o.lower, o.upper);
        ippAddInteger(attrs, IPP_TAG_PRINTER, IPP_TAG_INTEGER, def.c_str(),
                      static_cast<int>(std::strtol(value.c_str(), nullptr, 10)));
        break;
      case OptionSyntax::Keyword:
        ippAddStrings(attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, supported.c_str(),
                      static_cast<int>(o.keywords.size()), nullptr, o.keywords.data());
        ippAddString(attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, def.c_str(), nullptr, value.c_str());
        break;
      case OptionSyntax::Text:
        ippAddString(attrs, IPP_TAG_PRINTER, IPP_TAG_TEXT, def.c_str(), nullptr, value.c_str());
        break;
    }
  }
}

}  // namespace

bool tiloDriverCallback(pappl_system_t* system, const char* driverName, const char* deviceUri,
                        const char* deviceId, pappl_pr_driver_data_t* data, ipp_t** attrs,
                        void* context) {
  (void)system;
  (void)deviceUri;
  (void)deviceId;
  (void)context;
  if (!driverName || std::strcmp(driverName, kDriverName) != 0) return false;
  const IppOptions defaults = storedDefaults();
  auto stored = [&](const char* name) {
    for (const auto& [n, v] : defaults) {
      if (n == name) return v;
    }
    return std::string();
  };

  makeDither(data->gdither);
  std::memcpy(data->pdither, data->gdither, sizeof data->pdither);
  data->printfile_cb = nullptr;
  data->testpage_cb = testPageFile;
  data->delete_cb = removePrinterPages;
  data->rstartjob_cb = rasterStartJob;
  data->rstartpage_cb = rasterStartPage;
  data->rwriteline_cb = rasterWriteLine;
  data->rendpage_cb = rasterEndPage;
  data->rendjob_cb = rasterEndJob;
  data->format = "application/vnd.hp-pcl";
  std::strncpy(data->make_and_model, kDriverDescription, sizeof data->make_and_model - 1);
  data->ppm = 20;
  data->color_supported = PAPPL_COLOR_MODE_MONOCHROME;
  data->color_default = PAPPL_COLOR_MODE_MONOCHROME;
  data->raster_types = static_cast<pappl_raster_type_t>(PAPPL_PWG_RASTER_TYPE_BLACK_1 |
                                                        PAPPL_PWG_RASTER_TYPE_BLACK_8 |
                                                        PAPPL_PWG_RASTER_TYPE_SGRAY_8);
  data->force_raster_type = PAPPL_PWG_RASTER_TYPE_BLACK_1;
  // print-quality: draft 150, normal 300, high 600 dots per inch.
  data->num_resolution = 3;
  const int resolutions[3] = {150, 300, 600};
  for (int i = 0; i < 3; ++i) data->x_resolution[i] = data->y_resolution[i] = resolutions[i];
  data->x_default = data->y_default = 300;
  data->quality_default = IPP_QUALITY_NORMAL;
  data->orient_default = IPP_ORIENT_PORTRAIT;  // PAPPL 1.3.1 leaves it "none" otherwise
  data->content_default = PAPPL_CONTENT_AUTO;
  data->scaling_default = PAPPL_SCALING_AUTO;
  data->duplex = PAPPL_DUPLEX_NORMAL;
  data->sides_supported = static_cast<pappl_sides_t>(
      PAPPL_SIDES_ONE_SIDED | PAPPL_SIDES_TWO_SIDED_LONG_EDGE | PAPPL_SIDES_TWO_SIDED_SHORT_EDGE);
  const std::string sides = stored("sides");
  data->sides_default = sides == "two-sided-long-edge"    ? PAPPL_SIDES_TWO_SIDED_LONG_EDGE
                        : sides == "two-sided-short-edge" ? PAPPL_SIDES_TWO_SIDED_SHORT_EDGE
                                                          : PAPPL_SIDES_ONE_SIDED;
  data->num_media = static_cast<int>(paperNames().size());
  for (int i = 0; i < data->num_media; ++i) data->media[i] = paperNames()[i];
  data->left_right = 635;  // a quarter inch, in hundredths of a millimetre
  data->bottom_top = 423;  // a sixth of an inch
  data->num_source = 1;
  data->source[0] = "main";
  data->num_type = 1;
  data->type[0] = "stationery";
  pappl_media_col_t& media = data->media_ready[0];
  const std::string paper = stored("media");
  std::strncpy(media.size_name, paper.c_str(), sizeof media.size_name - 1);
  if (pwg_media_t* pwg = pwgMediaForPWG(media.size_name)) {
    media.size_width = pwg->width;
    media.size_length = pwg->length;
  }
  media.left_margin = media.right_margin = data->left_right;
  media.top_margin = media.bottom_margin = data->bottom_top;
  std::strncpy(media.source, "main", sizeof media.source - 1);
  std::strncpy(media.type, "stationery", sizeof media.type - 1);
  data->media_default = media;

  data->num_vendor = 0;
  for (const VendorOption& o : vendorOptions()) {
    if (data->num_vendor < PAPPL_MAX_VENDOR) data->vendor[data->num_vendor++] = o.name;
  }
  *attrs = ippNew();
  addVendorAttributes(*attrs, defaults);
  const std::vector<int>& up = numberUpValues();
  ippAddIntegers(*attrs, IPP_TAG_PRINTER, IPP_TAG_INTEGER, "number-up-supported",
                 static_cast<int>(up.size()), up.data());
  ippAddInteger(*attrs, IPP_TAG_PRINTER, IPP_TAG_INTEGER, "number-up-default", 1);
  ippAddBoolean(*attrs, IPP_TAG_PRINTER, "page-ranges-supported", 1);
  return true;
}

const char* tiloAutoAdd(const char* deviceInfo, const char* deviceUri, const char* deviceId,
                        void* context) {
  (void)deviceInfo;
  (void)deviceUri;
  (void)context;
  if (!deviceId) return nullptr;
  const char* cmd = std::strstr(deviceId, "CMD:");
  if (!cmd) cmd = std::strstr(deviceId, "COMMAND SET:");
  if (!cmd) return nullptr;
  const char* end = std::strchr(cmd, ';');
  const std::string commands(cmd, end ? static_cast<std::size_t>(end - cmd) : std::strlen(cmd));
  return commands.find("PCL") != std::string::npos ? kDriverName : nullptr;
}

IppOptions printerDefaults(pappl_printer_t* printer) {
  IppOptions defaults;
  ipp_t* attrs = papplPrinterGetDriverAttributes(printer);
  for (const VendorOption& o : vendorOptions()) {
    const std::string def = std::string(o.name) + "-default";
    if (ipp_attribute_t* a = ippFindAttribute(attrs, def.c_str(), IPP_TAG_ZERO)) {
      char value[1024];
      if (ippGetValueTag(a) == IPP_TAG_TEXT || ippGetValueTag(a) == IPP_TAG_TEXTLANG) {
        const char* s = ippGetString(a, 0, nullptr);
        defaults.emplace_back(o.name, s ? s : "");
      } else {
        ippAttributeString(a, value, sizeof value);
        defaults.emplace_back(o.name, value);
      }
    }
  }
  ippDelete(attrs);
  return defaults;
}

std::string printerDevice(pappl_printer_t* printer) {
  const char* uri = papplPrinterGetDeviceURI(printer);
  return uri ? uri : "";
}
