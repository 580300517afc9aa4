// The test sheet: a text that shows what the printer's defaults do, printed by the program's
// job driver into memory and drawn by the renderer, its first side a PNG of 300 dots per inch
// in eight bits of grey, which the page shows scaled to its width.
#include "printer_app/web_pages.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "printer_app/driver.h"
#include "printer_app/job_gate.h"
#include "printer_app/text_job.h"
#include "render/render.h"

namespace {

std::string workDirectory = "/tmp";
std::atomic<int> serial{0};

std::string testSheetText(pappl_printer_t* printer) {
  std::ostringstream t;
  t << "TILO test sheet of the printer " << papplPrinterGetName(printer) << "\n\n";
  t << "Each box of this sheet is one page of the text, laid out n-up with the\n"
       "program's own soft font, its headers, grid lines and grey bars, as the\n"
       "printer's defaults say:\n\n";
  for (const auto& [name, value] : printerDefaults(printer)) {
    if (!value.empty() && !name.starts_with("tilo-header-")) {
      t << "  " << name << " = " << value << "\n";
    }
  }
  t << "\f";
  for (int box = 2; box <= 4; ++box) {
    t << "Box " << box << "\n\n";
    for (int i = 1; i <= 40; ++i) {
      t << i << "\tThe quick brown fox jumps over the lazy dog; 0123456789\n";
    }
    t << "\f";
  }
  return t.str();
}

bool writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

class MemoryOutput : public JobOutput {
 public:
  bool write(const char* data, std::size_t n) override {
    bytes.append(data, n);
    return true;
  }
  bool finish() override { return true; }
  std::string note() const override { return "memory"; }
  std::string bytes;
};

std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The first side of the test sheet as a PNG; empty, with *error, when it cannot be made.
std::string testSheetPicture(pappl_printer_t* printer, std::string* error) {
  const std::string base =
      workDirectory + "/testsheet-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
  const std::string text = base + ".txt";
  if (!writeFile(text, testSheetText(printer))) {
    *error = "the test sheet cannot be written in " + workDirectory;
    return {};
  }
  TextJobRequest request;
  request.path = text;
  request.title = "Test sheet";
  request.defaults = printerDefaults(printer);
  MemoryOutput out;
  const TextJobResult printed = printTextJob(request, out);
  unlink(text.c_str());
  if (!printed.completed) {
    *error = printed.message;
    return {};
  }
  RenderOptions options;
  options.kind = PictureKind::Png;
  options.path = base;
  options.grey = true;
  PictureSink sink(options);
  sink.write(out.bytes.data(), out.bytes.size());
  const RenderResult drawn = sink.finish();
  std::string png;
  for (int side = 1; side <= drawn.sides; ++side) {
    const std::string file = base + "-" + std::to_string(side) + ".png";
    if (side == 1) png = readWhole(file);
    unlink(file.c_str());
  }
  if (!drawn.ok || png.empty()) *error = drawn.ok ? "the test sheet has no side" : drawn.error;
  return png;
}

bool picturePage(pappl_client_t* client, void* data) {
  auto* printer = static_cast<pappl_printer_t*>(data);
  std::string error;
  const std::string png = testSheetPicture(printer, &error);
  if (png.empty()) {
    papplLogPrinter(printer, PAPPL_LOGLEVEL_ERROR, "Test sheet: %s", error.c_str());
    return papplClientRespond(client, HTTP_STATUS_SERVER_ERROR, nullptr, nullptr, 0, 0);
  }
  if (!papplClientRespond(client, HTTP_STATUS_OK, nullptr, "image/png", 0, png.size())) {
    return false;
  }
  return httpWrite2(papplClientGetHTTP(client), png.data(), png.size()) ==
         static_cast<ssize_t>(png.size());
}

bool sheetPage(pappl_client_t* client, void* data) {
  auto* printer = static_cast<pappl_printer_t*>(data);
  char picture[256];
  papplPrinterGetPath(printer, "testsheet.png", picture, sizeof picture);
  papplClientHTMLPrinterHeader(client, printer, "Test Sheet", 0, nullptr, nullptr);
  papplClientHTMLPrintf(client,
                        "      <div class=\"row\">\n"
                        "        <div class=\"col-12\">\n"
                        "          <p>The first side of a test sheet as this printer prints it "
                        "with its printing defaults.</p>\n"
                        "          <img id=\"tilo-test-sheet\" src=\"%s\" alt=\"Test sheet\" "
                        "style=\"max-width: 100%%; border: thin solid #ccc;\">\n"
                        "        </div>\n"
                        "      </div>\n",
                        picture);
  papplClientHTMLPrinterFooter(client);
  return true;
}

}  // namespace

void addOptionLabels(pappl_system_t* system) {
  std::string strings;
  for (const VendorOption& o : vendorOptions()) {
    strings += '"';
    strings += o.name;
    strings += "\" = \"";
    strings += o.label;
    strings += "\";\n";
  }
  strings += "\"tilo-order.down\" = \"Down each column first\";\n";
  strings += "\"tilo-order.across\" = \"Across each row first\";\n";
  static std::string kept;  // PAPPL keeps the pointer
  kept = strings;
  papplSystemAddStringsData(system, "/tilo/en.strings", "en", kept.c_str());
}

void setWorkDirectory(const std::string& directory) {
  workDirectory = directory;
}

void addPrinterPages(pappl_printer_t* printer, void* context) {
  (void)context;
  pappl_system_t* system = papplPrinterGetSystem(printer);
  char path[256];
  papplPrinterGetPath(printer, "testsheet", path, sizeof path);
  papplSystemAddResourceCallback(system, path, "text/html", sheetPage, printer);
  papplPrinterAddLink(
      printer, "Test Sheet", path,
      static_cast<pappl_loptions_t>(PAPPL_LOPTIONS_NAVIGATION | PAPPL_LOPTIONS_STATUS));
  papplPrinterGetPath(printer, "testsheet.png", path, sizeof path);
  papplSystemAddResourceCallback(system, path, "image/png", picturePage, printer);
}

void removePrinterPages(pappl_printer_t* printer, pappl_pr_driver_data_t* data) {
  (void)data;
  // PAPPL removes the printer's resources itself (its paths, and those it is the data of),
  // holding the system's lock while it calls this.
  forgetPrinterTurns(printer);
}

const char* testPageFile(pappl_printer_t* printer, char* buffer, std::size_t size) {
  const std::string path = workDirectory + "/testpage-" + std::to_string(getpid()) + "-" +
                           std::to_string(++serial) + ".txt";
  if (!writeFile(path, testSheetText(printer))) return nullptr;
  std::snprintf(buffer, size, "%s", path.c_str());
  return buffer;
}
