// tilo-printer-app as IPP clients and a print server meet it: a server of its own per test, a
// printer on a loopback listener, CUPS's ipptool for the requests. Text prints exactly as the
// program prints it (after the header's dates), PCL passes through, pictures become PCL raster
// graphics; many clients at once, a printer that goes away, a restart and a CUPS queue.
#include <cups/cups.h>
#include <cups/raster.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
// clang-format off
#include <jpeglib.h>
// clang-format on
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <map>
#include <regex>
#include <thread>

#include "tests/cups_server.h"
#include "tests/print_listener.h"
#include "tests/printer_app_server.h"
#include "tests/test_support.h"

namespace {

using namespace std::chrono_literals;

// One IPP request for ipptool: OPERATION with the operation attributes that every request
// carries, `extra` lines (ATTR ..., GROUP ..., FILE ...) and the status expected.
std::string request(const std::string& operation, const std::string& extra,
                    const std::string& status = "successful-ok") {
  return "{\n NAME \"" + operation + "\"\n OPERATION " + operation +
         "\n GROUP operation-attributes-tag\n"
         " ATTR charset attributes-charset utf-8\n"
         " ATTR naturalLanguage attributes-natural-language en\n"
         " ATTR uri printer-uri $uri\n"
         " ATTR name requesting-user-name tester\n" +
         extra + "\n STATUS " + status + "\n}\n";
}

std::string printJob(const std::string& name, const std::string& format,
                     const std::string& jobAttributes = "") {
  return request("Print-Job", " ATTR name job-name \"" + name +
                                  "\"\n ATTR mimeMediaType document-format " + format +
                                  "\n GROUP job-attributes-tag\n" + jobAttributes +
                                  "\n FILE $filename\n DISPLAY job-id");
}

// The dates and times that the default headers show, which differ between two runs.
std::string withoutDates(std::string pcl) {
  static const std::regex dates[] = {std::regex("[0-9]{2}/[0-9]{2}/[0-9]{2}"),
                                     std::regex("[A-Z][a-z]{2} [0-9]{2}, [0-9]{4}"),
                                     std::regex("[0-9]{2}:[0-9]{2}[AP]M")};
  for (const std::regex& d : dates) pcl = std::regex_replace(pcl, d, "#");
  return pcl;
}

// What tilo -NoM prints for the file `name` of dir with the options.
std::string programOutput(const TempDir& dir, const std::string& name,
                          std::vector<std::string> options = {}) {
  std::string out;
  options.insert(options.begin(), "-NoM");
  options.push_back("-D" + dir.file(name + ".pcl"));
  options.push_back(name);
  EXPECT_EQ(runTilo(dir.path, options, &out), 0) << out;
  return readFile(dir.file(name + ".pcl"));
}

std::string listing(int lines, const std::string& tag) {
  std::string text;
  for (int i = 1; i <= lines; ++i) {
    text += tag + " line " + std::to_string(i) + ": the quick brown fox jumps over the lazy dog\n";
  }
  return text;
}

// A PWG raster document: `pages` pages of Letter at 300 dpi in 8-bit grey, a black bar on each.
bool writePwgRaster(const std::string& path, int pages) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return false;
  cups_raster_t* r = cupsRasterOpen(fd, CUPS_RASTER_WRITE_PWG);
  cups_page_header2_t h;
  cupsRasterInitPWGHeader(&h, pwgMediaForPWG("na_letter_8.5x11in"), "sgray_8", 300, 300,
                          "one-sided", "normal");
  h.cupsInteger[CUPS_RASTER_PWG_TotalPageCount] = static_cast<unsigned>(pages);
  std::vector<unsigned char> row(h.cupsBytesPerLine);
  for (int p = 0; p < pages; ++p) {
    cupsRasterWriteHeader2(r, &h);
    for (unsigned y = 0; y < h.cupsHeight; ++y) {
      std::fill(row.begin(), row.end(), 255);
      if (y >= 300 && y < 400) std::fill(row.begin() + 300, row.begin() + 900, 0);
      cupsRasterWritePixels(r, row.data(), h.cupsBytesPerLine);
    }
  }
  cupsRasterClose(r);
  close(fd);
  return true;
}

// The same page as Apple raster (URF), as phones send it.
bool writeUrf(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return false;
  cups_raster_t* r = cupsRasterOpen(fd, CUPS_RASTER_WRITE_APPLE);
  cups_page_header2_t h;
  cupsRasterInitPWGHeader(&h, pwgMediaForPWG("iso_a4_210x297mm"), "sgray_8", 300, 300, "one-sided",
                          "normal");
  h.cupsInteger[CUPS_RASTER_PWG_TotalPageCount] = 1;
  std::vector<unsigned char> row(h.cupsBytesPerLine, 255);
  cupsRasterWriteHeader2(r, &h);
  for (unsigned y = 0; y < h.cupsHeight; ++y) {
    std::fill(row.begin(), row.end(), y % 100 < 50 ? 0 : 255);
    cupsRasterWritePixels(r, row.data(), h.cupsBytesPerLine);
  }
  cupsRasterClose(r);
  close(fd);
  return true;
}

bool writeJpeg(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = 300;
  info.image_height = 200;
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(300);
  while (info.next_scanline < info.image_height) {
    for (int x = 0; x < 300; ++x)
      row[x] = static_cast<unsigned char>((x + info.next_scanline) % 256);
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&info, &p, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(file);
  return true;
}

bool writePng(const std::string& path) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  image.width = 200;
  image.height = 100;
  image.format = PNG_FORMAT_GRAY;
  std::vector<unsigned char> pixels(200 * 100, 255);
  for (int y = 20; y < 80; ++y) {
    for (int x = 20; x < 180; ++x) pixels[y * 200 + x] = 0;
  }
  return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
}

// A server with the printer "laser" on a listener of the test.
struct Fixture {
  explicit Fixture(PrintListener::Mode mode = PrintListener::Mode::TakeJob, std::size_t limit = 0)
      : listener(mode, limit, Loopback::V4, 10s, 120s) {}
  bool ready() {
    if (!listener.ok()) {
      ADD_FAILURE() << listener.error();
      return false;
    }
    if (!server.ok()) {
      ADD_FAILURE() << server.error();
      return false;
    }
    const CommandResult added = server.addPrinter("laser", listener.uri());
    EXPECT_TRUE(added.ok()) << added.output << server.log();
    return added.ok();
  }
  std::string uri() const { return server.printerUri("laser"); }
  // Every byte the printer has received, in the order of the connections.
  std::string received() const {
    std::string all;
    for (const PrintListener::Connection& c : listener.connections()) all += c.bytes;
    return all;
  }
  // Waits until the listener holds `bytes` bytes.
  bool waitForBytes(std::size_t bytes, std::chrono::milliseconds timeout = 20s) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      if (received().size() >= bytes) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  PrintListener listener;
  PrinterAppServer server;
  TempDir dir;
};

TEST(PrinterApp, DescribesWhatItPrints) {
  SKIP_WITHOUT_PRINTER_APP();
  Fixture f;
  ASSERT_TRUE(f.ready());
  const CommandResult r = f.server.ipptool(
      f.uri(),
      request(
          "Get-Printer-Attributes",
          " EXPECT document-format-supported OF-TYPE mimeMediaType WITH-VALUE \"text/plain\"\n"
          " EXPECT document-format-supported WITH-VALUE \"application/vnd.hp-pcl\"\n"
          " EXPECT document-format-supported WITH-VALUE \"image/pwg-raster\"\n"
          " EXPECT document-format-supported WITH-VALUE \"image/urf\"\n"
          " EXPECT document-format-supported WITH-VALUE \"image/jpeg\"\n"
          " EXPECT document-format-supported WITH-VALUE \"image/png\"\n"
          " EXPECT document-format-supported WITH-VALUE \"text/plain;charset=iso-8859-1\"\n"
          " EXPECT printer-make-and-model WITH-VALUE \"TILO n-up for PCL laser printers\"\n"
          " EXPECT orientation-requested-default WITH-VALUE 3\n"
          " EXPECT sides-supported WITH-ALL-VALUES \"/^(one-sided|two-sided-long-edge|"
          "two-sided-short-edge)$/\"\n"
          " EXPECT media-supported WITH-VALUE iso_a4_210x297mm\n"
          " EXPECT media-supported WITH-VALUE na_legal_8.5x14in\n"
          " EXPECT printer-resolution-supported WITH-VALUE 600dpi\n"
          " EXPECT number-up-supported WITH-VALUE 16\n"
          " EXPECT page-ranges-supported WITH-VALUE true\n"
          " EXPECT tilo-columns-supported OF-TYPE rangeOfInteger WITH-VALUE 1-5\n"
          " EXPECT tilo-columns-default WITH-VALUE 2\n"
          " EXPECT tilo-order-supported WITH-VALUE across\n"
          " EXPECT tilo-grid-default WITH-VALUE true\n"
          " EXPECT tilo-header-top-2-default WITH-VALUE \"/^Marlow Products +[|]Size: %fsz/\"\n"));
  EXPECT_TRUE(r.ok()) << r.output;
  // Validate-Job takes what the printer offers and refuses what it does not.
  EXPECT_TRUE(f.server
                  .ipptool(f.uri(), request("Validate-Job",
                                            " ATTR mimeMediaType document-format text/plain\n"
                                            " GROUP job-attributes-tag\n"
                                            " ATTR keyword sides two-sided-long-edge\n"
                                            " ATTR keyword media iso_a4_210x297mm"))
                  .ok());
  const CommandResult bad = f.server.ipptool(
      f.uri(), request("Validate-Job",
                       " ATTR mimeMediaType document-format text/plain\n"
                       " GROUP job-attributes-tag\n ATTR keyword media iso_a3_297x420mm",
                       "client-error-attributes-or-values-not-supported"));
  EXPECT_TRUE(bad.ok()) << bad.output;
}

TEST(PrinterApp, PrintsTextAsTheProgramPrintsIt) {
  SKIP_WITHOUT_PRINTER_APP();
  Fixture f;
  ASSERT_TRUE(f.ready());
  f.dir.write("notes.txt", "Caf\xc3\xa9 au lait\n" + listing(150, "notes"));
  const CommandResult r =
      f.server.ipptool(f.uri(), printJob("notes.txt", "text/plain"), f.dir.file("notes.txt"));
  ASSERT_TRUE(r.ok()) << r.output;
  const int id = jobIdFromIpptool(r.output);
  EXPECT_EQ(f.server.waitForJob("laser", id).state, 9) << f.server.log();
  ASSERT_TRUE(f.listener.waitForEnded(1));
  EXPECT_EQ(withoutDates(f.listener.firstJob()), withoutDates(programOutput(f.dir, "notes.txt")));
}

// The job's options, the printer's defaults set over IPP, and the charset of the document:
// each job prints as the program prints with the same settings.
TEST(PrinterApp, MapsOptionsAndDefaultsOntoTheSettings) {
  SKIP_WITHOUT_PRINTER_APP();
  Fixture f;
  ASSERT_TRUE(f.ready());
  f.dir.write("a.txt", listing(300, "a"));
  const CommandResult set =
      f.server.ipptool(f.uri(), request("Set-Printer-Attributes",
                                        " GROUP printer-attributes-tag\n"
                                        " ATTR integer tilo-columns-default 3\n"
                                        " ATTR boolean tilo-grid-default false"));
  ASSERT_TRUE(set.ok()) << set.output;
  struct Case {
    std::string attributes;
    std::vector<std::string> options;
  } cases[] = {
      {"", {"-C3", "-NoG"}},
      {" ATTR integer number-up 6\n ATTR keyword media iso_a4_210x297mm",
       {"-R3", "-C2", "-NoG", "-S4"}},
      {" ATTR integer tilo-rows 1\n ATTR keyword tilo-order across\n ATTR boolean tilo-wrap true\n"
       " ATTR keyword sides two-sided-long-edge",
       {"-C3", "-R1", "-Z", "-W", "-X", "-NoG"}},
      {" ATTR integer copies 2\n ATTR boolean tilo-numbers true", {"-C3", "-NoG", "--numbers"}},
  };
  for (const Case& c : cases) {
    const std::size_t before = f.listener.connections().size();
    const CommandResult r = f.server.ipptool(f.uri(), printJob("a.txt", "text/plain", c.attributes),
                                             f.dir.file("a.txt"));
    ASSERT_TRUE(r.ok()) << r.output;
    EXPECT_EQ(f.server.waitForJob("laser", jobIdFromIpptool(r.output)).state, 9) << c.attributes;
    ASSERT_TRUE(f.listener.waitForEnded(before + 1)) << c.attributes;
    std::string got = f.listener.connections()[before].bytes;
    if (c.attributes.find("copies 2") != std::string::npos) {
      // The printer makes the copies, as the filter asks: the same job with Esc&l2X.
      const std::size_t at = got.find("\x1b&l2X");
      ASSERT_NE(at, std::string::npos);
      got.erase(at, 5);
    }
    EXPECT_EQ(withoutDates(got), withoutDates(programOutput(f.dir, "a.txt", c.options)))
        << c.attributes;
  }
  // Latin-1 text is read as what it says.
  f.dir.write("latin.txt", "Caf\xe9 cr\xe8me\n");
  f.dir.write("utf8.txt", "Caf\xc3\xa9 cr\xc3\xa8me\n");
  const std::size_t before = f.listener.connections().size();
  const CommandResult r = f.server.ipptool(
      f.uri(), printJob("utf8.txt", "text/plain;charset=iso-8859-1"), f.dir.file("latin.txt"));
  ASSERT_TRUE(r.ok()) << r.output;
  ASSERT_TRUE(f.listener.waitForEnded(before + 1));
  EXPECT_EQ(withoutDates(f.listener.connections()[before].bytes),
            withoutDates(programOutput(f.dir, "utf8.txt", {"-C3", "-NoG"})));
}

#ifdef TILO_HIGHLIGHT_MODULE_PATH
TEST(PrinterApp, HighlightsSourceAsTheProgramDoes) {
  SKIP_WITHOUT_PRINTER_APP();
  Fixture f;
  ASSERT_TRUE(f.ready());
  f.dir.write("m.cc", "int main() {\n  // a comment\n  return 0;\n}\n");
  const CommandResult r = f.server.ipptool(
      f.uri(), printJob("m.cc", "text/plain", " ATTR text tilo-highlight C++"), f.dir.file("m.cc"));
  ASSERT_TRUE(r.ok()) << r.output;
  ASSERT_TRUE(f.listener.waitForEnded(1));
  EXPECT_EQ(withoutDates(f.listener.firstJob()),
            withoutDates(programOutput(f.dir, "m.cc", {"--highlight=C++"})));
}
#endif

TEST(PrinterApp, PassesPclAndPrintsPicturesAsRasterGraphics) {
  SKIP_WITHOUT_PRINTER_APP();
  Fixture f;
  ASSERT_TRUE(f.ready());
  const std::string pcl =
      "\x1b"
      "E\x1b&l26Ahello from PCL\f\x1b"
      "E";
  f.dir.write("job.pcl", pcl);
  // Create-Job, then Send-Document.
  const CommandResult created =
      f.server.ipptool(f.uri(), request("Create-Job",
                                        " GROUP job-attributes-tag\n"
                                        " ATTR name job-name pcl\n DISPLAY job-id"));
  ASSERT_TRUE(created.ok()) << created.output;
  const int id = jobIdFromIpptool(created.output);
  const CommandResult sent = f.server.ipptool(
      f.uri(),
      request("Send-Document", " ATTR integer job-id " + std::to_string(id) +
                                   "\n ATTR boolean last-document true\n"
                                   " ATTR mimeMediaType document-format application/vnd.hp-pcl\n"
                                   " FILE $filename"),
      f.dir.file("job.pcl"));
  ASSERT_TRUE(sent.ok()) << sent.output;
  EXPECT_EQ(f.server.waitForJob("laser", id).state, 9);
  ASSERT_TRUE(f.listener.waitForEnded(1));
  EXPECT_EQ(f.listener.firstJob(), pcl);

  // Raster (streamed), PNG and JPEG: each a job of PCL raster rows.
  ASSERT_TRUE(writePwgRaster(f.dir.file("page.pwg"), 2));
  ASSERT_TRUE(writePng(f.dir.file("box.png")));
  ASSERT_TRUE(writeUrf(f.dir.file("page.urf")));
  ASSERT_TRUE(writeJpeg(f.dir.file("ramp.jpg")));
  struct Case {
    const char* file;
    const char* format;
    int pages;
  } cases[] = {{"page.pwg", "image/pwg-raster", 2},
               {"page.urf", "image/urf", 1},
               {"box.png", "image/png", 1},
               {"ramp.jpg", "image/jpeg", 1}};
  for (const Case& c : cases) {
    const std::size_t before = f.listener.connections().size();
    const CommandResult r =
        f.server.ipptool(f.uri(), printJob(c.file, c.format), f.dir.file(c.file));
    ASSERT_TRUE(r.ok()) << r.output;
    EXPECT_EQ(f.server.waitForJob("laser", jobIdFromIpptool(r.output)).state, 9)
        << c.file << f.server.log();
    ASSERT_TRUE(f.listener.waitForEnded(before + 1)) << c.file;
    const std::string job = f.listener.connections()[before].bytes;
    EXPECT_EQ(job.substr(0, 2),
              "\x1b"
              "E")
        << c.file;
    EXPECT_EQ(job.substr(job.size() - 2),
              "\x1b"
              "E")
        << c.file;
    std::size_t pages = 0, rows = 0;
    for (std::size_t at = 0; (at = job.find("\x1b*r1A", at)) != std::string::npos; ++at) ++pages;
    for (std::size_t at = 0; (at = job.find("\x1b*b", at)) != std::string::npos; ++at) ++rows;
    EXPECT_EQ(pages, static_cast<std::size_t>(c.pages)) << c.file;
    EXPECT_GT(rows, 50u) << c.file;
    EXPECT_NE(job.find("\x1b*b2M"), std::string::npos) << c.file;  // compressed rows
  }
}

// A document that is not what it says ends its job with a reason; the server goes on.
TEST(PrinterApp, EndsAMalformedDocumentsJobAndGoesOn) {
  SKIP_WITHOUT_PRINTER_APP();
  Fixture f;
  ASSERT_TRUE(f.ready());
  f.dir.write("bad.png", std::string("\x89PNG\r\n\x1a\nnot really", 18));
  f.dir.write("bad.jpg", std::string("\xff\xd8\xff\xe0garbage", 11));
  f.dir.write("bad.txt", "Caf\xe9\n");
  f.dir.write("bad.pwg", std::string("RaS2") + std::string(2000, '\x7f'));
  struct Case {
    const char* file;
    const char* format;
    const char* why;
  } cases[] = {{"bad.png", "image/png", "the PNG image cannot be read"},
               {"bad.jpg", "image/jpeg", "the JPEG image cannot be read"},
               {"bad.txt", "text/plain;charset=utf-16", "not valid utf-16 text"},
               {"bad.pwg", "image/pwg-raster", ""}};
  for (const Case& c : cases) {
    const CommandResult r =
        f.server.ipptool(f.uri(), printJob(c.file, c.format), f.dir.file(c.file));
    ASSERT_TRUE(r.ok()) << r.output;
    const JobEnd end = f.server.waitForJob("laser", jobIdFromIpptool(r.output));
    EXPECT_EQ(end.state, 8) << c.file;
    EXPECT_NE(end.message.find(c.why), std::string::npos) << c.file << ": " << end.message;
  }
  f.dir.write("good.txt", "still printing\n");
  const CommandResult r =
      f.server.ipptool(f.uri(), printJob("good.txt", "text/plain"), f.dir.file("good.txt"));
  ASSERT_TRUE(r.ok()) << r.output;
  EXPECT_EQ(f.server.waitForJob("laser", jobIdFromIpptool(r.output)).state, 9);
}

TEST(PrinterApp, ListsAndCancelsJobs) {
  SKIP_WITHOUT_PRINTER_APP();
  Fixture f;
  ASSERT_TRUE(f.ready());
  f.dir.write("held.txt", "held\n");
  const CommandResult held = f.server.ipptool(
      f.uri(), printJob("held.txt", "text/plain", " ATTR keyword job-hold-until indefinite"),
      f.dir.file("held.txt"));
  ASSERT_TRUE(held.ok()) << held.output;
  const int id = jobIdFromIpptool(held.output);
  const CommandResult jobs = f.server.ipptool(
      f.uri(), request("Get-Jobs",
                       " ATTR keyword which-jobs not-completed\n"
                       " ATTR keyword requested-attributes job-id,job-name\n"
                       " EXPECT job-id WITH-VALUE " +
                           std::to_string(id) + "\n EXPECT job-name WITH-VALUE held.txt"));
  EXPECT_TRUE(jobs.ok()) << jobs.output;
  const CommandResult cancel = f.server.ipptool(
      f.uri(), request("Cancel-Job", " ATTR integer job-id " + std::to_string(id)));
  EXPECT_TRUE(cancel.ok()) << cancel.output;
  EXPECT_EQ(f.server.waitForJob("laser", id).state, 7);
  EXPECT_TRUE(f.listener.connections().empty());
}

std::string firstDifference(const std::string& a, const std::string& b) {
  const std::string x = withoutDates(a), y = withoutDates(b);
  std::size_t i = 0;
  while (i < x.size() && i < y.size() && x[i] == y[i]) ++i;
  const std::size_t from = i < 60 ? 0 : i - 60;
  return "; first difference at " + std::to_string(i) + ": [" + x.substr(from, 120) + "] and [" +
         y.substr(from, 120) + "]";
}

// The files of the jobs in a stream, in the order their first lines come.
std::string jobOrder(const std::string& stream) {
  std::string order;
  static const std::regex first("(job[0-9]+) line 1:");
  for (auto it = std::sregex_iterator(stream.begin(), stream.end(), first);
       it != std::sregex_iterator(); ++it) {
    order += (*it)[1].str() + " ";
  }
  return order;
}

// Twenty clients send at once: every job prints once, whole, one after the other, in the order
// in which the server started them (the order their documents arrived), as its log says.
TEST(PrinterApp, PrintsTwentyJobsSentAtOnceEachOnceInOrder) {
  SKIP_WITHOUT_PRINTER_APP();
  Fixture f;
  ASSERT_TRUE(f.ready());
  constexpr int kJobs = 20;
  for (int i = 0; i < kJobs; ++i) {
    f.dir.write("job" + std::to_string(i) + ".txt", listing(20 + i * 7, "job" + std::to_string(i)));
  }
  std::vector<int> ids(kJobs, 0);
  std::vector<std::thread> clients;
  for (int i = 0; i < kJobs; ++i) {
    clients.emplace_back([&, i] {
      const std::string name = "job" + std::to_string(i) + ".txt";
      const CommandResult r =
          f.server.ipptool(f.uri(), printJob(name, "text/plain"), f.dir.file(name));
      ids[i] = r.ok() ? jobIdFromIpptool(r.output) : -1;
    });
  }
  for (std::thread& t : clients) t.join();
  std::map<int, int> fileOf;  // job id -> file
  for (int i = 0; i < kJobs; ++i) {
    ASSERT_GT(ids[i], 0) << "client " << i;
    fileOf[ids[i]] = i;
  }
  for (const auto& [id, file] : fileOf) {
    EXPECT_EQ(f.server.waitForJob("laser", id, 60s).state, 9) << "job " << id;
  }
  std::vector<int> started;
  const std::string log = readFile(f.server.file("log"));
  static const std::regex start("\\[Job ([0-9]+)\\] Starting print job\\.");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), start); it != std::sregex_iterator();
       ++it) {
    started.push_back(std::stoi((*it)[1]));
  }
  ASSERT_EQ(started.size(), static_cast<std::size_t>(kJobs)) << "a job was started twice";
  std::string expected;
  for (int id : started) {
    ASSERT_EQ(fileOf.count(id), 1u) << id;
    expected += programOutput(f.dir, "job" + std::to_string(fileOf[id]) + ".txt");
  }
  ASSERT_TRUE(f.waitForBytes(expected.size(), 30s)) << f.server.log();
  std::this_thread::sleep_for(300ms);  // nothing more comes
  EXPECT_EQ(f.received().size(), expected.size());
  EXPECT_TRUE(withoutDates(f.received()) == withoutDates(expected))
      << "the printer received the jobs mixed, twice or out of order: " << jobOrder(f.received())
      << " and not " << jobOrder(expected) << firstDifference(f.received(), expected);
}

// The printer drops the connection in the middle of a job: the job ends aborted, its message
// names the device, and the next job prints.
TEST(PrinterApp, AJobWhosePrinterGoesAwayEndsNamingTheDevice) {
  SKIP_WITHOUT_PRINTER_APP();
  Fixture f(PrintListener::Mode::CloseAfter, 100000);
  ASSERT_TRUE(f.ready());
  // More than the loopback connection's buffers can hold, so the printer's close comes while
  // the job is still being sent, however slow the printer is to close.
  f.dir.write("big.txt", listing(200000, "big"));
  const CommandResult r =
      f.server.ipptool(f.uri(), printJob("big.txt", "text/plain"), f.dir.file("big.txt"));
  ASSERT_TRUE(r.ok()) << r.output;
  const JobEnd end = f.server.waitForJob("laser", jobIdFromIpptool(r.output), 60s);
  EXPECT_EQ(end.state, 8) << f.server.log();
  EXPECT_NE(end.message.find(f.listener.uri()), std::string::npos) << end.message;
  f.dir.write("small.txt", "a short one\n");
  const CommandResult next =
      f.server.ipptool(f.uri(), printJob("small.txt", "text/plain"), f.dir.file("small.txt"));
  ASSERT_TRUE(next.ok()) << next.output;
  EXPECT_EQ(f.server.waitForJob("laser", jobIdFromIpptool(next.output)).state, 9) << f.server.log();
  ASSERT_TRUE(f.listener.waitForEnded(2));
  EXPECT_EQ(withoutDates(f.listener.connections()[1].bytes),
            withoutDates(programOutput(f.dir, "small.txt")));
}

TEST(PrinterApp, KeepsItsPrintersAndDefaultsAcrossARestart) {
  SKIP_WITHOUT_PRINTER_APP();
  Fixture f;
  ASSERT_TRUE(f.ready());
  const CommandResult set =
      f.server.ipptool(f.uri(), request("Set-Printer-Attributes",
                                        " GROUP printer-attributes-tag\n"
                                        " ATTR integer tilo-rows-default 4\n"
                                        " ATTR text tilo-header-box-1-default \"Box %pn\""));
  ASSERT_TRUE(set.ok()) << set.output;
  ASSERT_TRUE(f.server.restart()) << f.server.error();
  const CommandResult got = f.server.ipptool(
      f.uri(), request("Get-Printer-Attributes",
                       " EXPECT tilo-rows-default WITH-VALUE 4\n"
                       " EXPECT tilo-header-box-1-default WITH-VALUE \"Box %pn\"\n"
                       " EXPECT printer-make-and-model WITH-VALUE \"TILO n-up for PCL laser "
                       "printers\""));
  EXPECT_TRUE(got.ok()) << got.output << f.server.log();
  f.dir.write("r.txt", listing(10, "r"));
  const CommandResult r =
      f.server.ipptool(f.uri(), printJob("r.txt", "text/plain"), f.dir.file("r.txt"));
  ASSERT_TRUE(r.ok()) << r.output;
  ASSERT_TRUE(f.listener.waitForEnded(1));
  EXPECT_TRUE(std::regex_search(f.listener.firstJob(), std::regex("Box +1[^0-9]")));
}

TEST(PrinterApp, SubCommandsAndTheirHelp) {
  SKIP_WITHOUT_PRINTER_APP();
  Fixture f;
  ASSERT_TRUE(f.ready());
  EXPECT_NE(f.server.command("drivers", {}).output.find("tilo_pcl \"TILO n-up for PCL laser"),
            std::string::npos);
  EXPECT_NE(f.server.command("printers", {}).output.find("laser"), std::string::npos);
  f.dir.write("s.txt", "submitted\n");
  const CommandResult submit = f.server.command("submit", {"-d", "laser", f.dir.file("s.txt")});
  EXPECT_TRUE(submit.ok()) << submit.output;
  ASSERT_TRUE(f.listener.waitForEnded(1)) << f.server.log();
  EXPECT_NE(f.listener.firstJob().find("submitted"), std::string::npos);
  for (const char* sub : {"server", "add", "delete", "devices", "drivers", "default", "jobs",
                          "status", "submit", "cancel", "options", "shutdown"}) {
    const CommandResult help = f.server.command(sub, {"--help"});
    EXPECT_TRUE(help.ok()) << sub << ": " << help.output;
    EXPECT_NE(help.output.find("Usage: tilo-printer-app"), std::string::npos) << sub;
  }
  const CommandResult deleted = f.server.command("delete", {"-d", "laser"});
  EXPECT_TRUE(deleted.ok()) << deleted.output << f.server.log();
  // The server goes on after the delete.
  const CommandResult after = f.server.command("printers", {}, 5s);
  EXPECT_TRUE(after.ok()) << after.output;
  EXPECT_EQ(after.output.find("laser"), std::string::npos);
}

// A CUPS queue made driverless from the printer's own attributes prints a text file on it.
TEST(PrinterApp, ADriverlessCupsQueuePrintsOnIt) {
  SKIP_WITHOUT_PRINTER_APP();
  SKIP_WITHOUT_CUPSD();
  Fixture f;
  ASSERT_TRUE(f.ready());
  CupsServer cups;
  ASSERT_TRUE(cups.ok()) << cups.error();
  const CommandResult queue =
      cups.client("lpadmin", {"-p", "tiloapp", "-E", "-v", f.uri(), "-m", "everywhere"});
  ASSERT_TRUE(queue.ok()) << queue.output << cups.errorLog();
  f.dir.write("cups.txt", listing(30, "cups"));
  std::string output;
  // The server may still be setting the new queue's filters up when lpadmin returns: until it
  // has, it refuses text ("Unsupported document-format"). It gets ten seconds for that.
  int id = 0;
  for (int tries = 0; tries < 20; ++tries) {
    id = cups.submit("tiloapp", f.dir.file("cups.txt"), {}, &output);
    if (id > 0 || output.find("Unsupported document-format") == std::string::npos) break;
    std::this_thread::sleep_for(500ms);
  }
  ASSERT_GT(id, 0) << output;
  const JobEnd end = cups.waitForJob(id, 60s);
  EXPECT_TRUE(end.completed()) << end.message << cups.errorLog();
  ASSERT_TRUE(f.listener.waitForEnded(1, 30s)) << f.server.log();
  const std::string job = f.listener.firstJob();
  EXPECT_EQ(job.substr(0, 2),
            "\x1b"
            "E");
  // CUPS sends the text as it stands where the printer takes text/plain (it prints n-up, as
  // TILO's own job), or its pictures as raster; which one depends on the queue CUPS made.
  const bool raster = job.find("\x1b*b") != std::string::npos;
  const bool text = job.find("cups line 30: the quick brown fox") != std::string::npos;
  std::string start;
  for (char c : job.substr(0, 200)) {
    start += c == 27 ? std::string("~") : std::string(1, c >= 32 && c < 127 ? c : '.');
  }
  EXPECT_TRUE(raster || text) << "neither raster rows nor the text in " << job.size()
                              << " bytes: " << start << "\n"
                              << cups.errorLog() << f.server.log();
}

}  // namespace
