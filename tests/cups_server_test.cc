// Jobs through a real CUPS scheduler of the test's own to a listener standing in for a network
// printer: raw jobs through lp and through the client library, a job through a filter named by a
// PPD, and the refusals a client gets for a queue or a server that is not there.
#include "tests/cups_server.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>

#include "tests/print_listener.h"
#include "tests/test_support.h"

#if TILO_HAVE_CUPS
#include <cups/cups.h>
#endif

namespace {

using std::chrono::seconds;
using Clock = std::chrono::steady_clock;

// Every byte value, then enough more to take the backend many writes.
std::string rawJob() {
  std::string job = "\033E";
  for (int i = 0; i < 256; ++i) job += static_cast<char>(i);
  for (int i = 0; i < 200000; ++i) job += static_cast<char>("PCL\r\n\x1b\x0c\0"[i % 8]);
  return job;
}

// Prints a marker, its arguments one to a line in brackets, then its input: the file CUPS names
// or standard input.
const char* const kMarkerFilter =
    "#!/bin/sh\n"
    "printf 'MARKER-FILTER\\n'\n"
    "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n"
    "if [ $# -ge 6 ]; then exec cat \"$6\"; else exec cat; fi\n";

TEST(CupsServer, RawJobThroughLpArrivesByteForByte) {
  SKIP_WITHOUT_CUPSD();
  PrintListener printer;
  ASSERT_TRUE(printer.ok()) << printer.error();
  CupsServer cups;
  ASSERT_TRUE(cups.ok()) << cups.error();
  const CommandResult added = cups.addQueue("rawq", printer.uri());
  ASSERT_TRUE(added.ok()) << added.output << cups.errorLog();
  TempDir d;
  const std::string job = rawJob();
  d.write("job.pcl", job);

  std::string lp;
  const int id = cups.submit("rawq", d.file("job.pcl"), {"-o", "raw"}, &lp);
  ASSERT_GT(id, 0) << lp << cups.errorLog();
  const JobEnd end = cups.waitForJob(id);
  EXPECT_TRUE(end.completed()) << end.state << " " << end.reasons << " " << end.message << "\n"
                               << cups.errorLog();
  ASSERT_TRUE(printer.waitForEnded(1)) << cups.errorLog();
  EXPECT_TRUE(printer.firstJob() == job) << printer.firstJob().size() << " of " << job.size();
  EXPECT_EQ(printer.connections()[0].end, PrintListener::End::PeerShutdown);
}

TEST(CupsServer, JobThePrinterDropsIsAbortedNotCompleted) {
  SKIP_WITHOUT_CUPSD();
  PrintListener printer(PrintListener::Mode::CloseAfter, 10);
  ASSERT_TRUE(printer.ok()) << printer.error();
  CupsServer cups;
  ASSERT_TRUE(cups.ok()) << cups.error();
  ASSERT_TRUE(cups.addQueue("rawq", printer.uri()).ok());
  TempDir d;
  // Far more than the loopback connection can hold in its buffers: the backend is still writing
  // when the reset comes, however quickly it ran.
  std::string job = rawJob();
  while (job.size() < (32u << 20)) job += job;
  d.write("job.pcl", job);
  std::string lp;
  const int id = cups.submit("rawq", d.file("job.pcl"), {"-o", "raw"}, &lp);
  ASSERT_GT(id, 0) << lp;
  const JobEnd end = cups.waitForJob(id);
  EXPECT_EQ(end.state, 8) << end.reasons << " " << end.message << "\n" << cups.errorLog();
  EXPECT_EQ(printer.firstJob(), rawJob().substr(0, 10));
}

#if TILO_HAVE_CUPS

std::string userName() {
  const passwd* p = getpwuid(geteuid());
  return p ? p->pw_name : "";
}

struct LibraryJob {
  int id = 0;
  ipp_status_t status = IPP_STATUS_ERROR_INTERNAL;
  std::string text;
};

// One document written through the client library in pieces, as a program that prints would.
LibraryJob submitThroughLibrary(CupsServer& cups, const char* queue, const char* format,
                                const std::string& bytes) {
  LibraryJob job;
  cups.selectForThisThread();
  http_t* http = httpConnect2("127.0.0.1", cups.port(), nullptr, AF_INET,
                              HTTP_ENCRYPTION_IF_REQUESTED, 1, 2000, nullptr);
  if (!http) {
    job.text = cupsLastErrorString();
    return job;
  }
  httpSetTimeout(http, 5.0, nullptr, nullptr);
  job.id = cupsCreateJob(http, queue, "job.pcl", 0, nullptr);
  if (job.id > 0 &&
      cupsStartDocument(http, queue, job.id, "job.pcl", format, 1) == HTTP_STATUS_CONTINUE) {
    for (std::size_t at = 0; at < bytes.size(); at += 8192) {
      const std::size_t n = std::min<std::size_t>(8192, bytes.size() - at);
      if (cupsWriteRequestData(http, bytes.data() + at, n) != HTTP_STATUS_CONTINUE) break;
    }
    cupsFinishDocument(http, queue);
  }
  job.status = cupsLastError();
  job.text = cupsLastErrorString();
  httpClose(http);
  return job;
}

TEST(CupsServer, FilterNamedByThePpdFeedsThePrinter) {
  SKIP_WITHOUT_CUPSD();
  // The server turns the standard job options into the PPD's own and passes both on; a value
  // with blanks needs quotes of its own inside lp's -o.
  struct Case {
    const char* ppd;
    std::vector<std::string> options;
    std::vector<std::pair<std::string, std::string>> passed;
  };
  const Case cases[] = {
      {"tilo.ppd",
       {"-o", "media=A4", "-o", "sides=two-sided-long-edge", "-o", "number-up=4"},
       {{"PageSize", "A4"},
        {"Duplex", "DuplexNoTumble"},
        {"number-up", "4"},
        {"document-name-supplied", "notes.txt"}}},
      {"tilo-pdf.ppd",
       {"-o", "PageSize=Legal", "-o", "Duplex=DuplexTumble", "-o", "tilo-options='-C3 -R2'"},
       {{"PageSize", "Legal"},
        {"Duplex", "DuplexTumble"},
        {"number-up", "1"},
        {"tilo-options", "-C3 -R2"}}},
  };
  const std::string text = "first line\n\x1b second line\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ppd);
    PrintListener printer;
    ASSERT_TRUE(printer.ok()) << printer.error();
    CupsServer cups;
    ASSERT_TRUE(cups.ok()) << cups.error();
    ASSERT_TRUE(cups.addFilter("tilo-cups", kMarkerFilter));
    const CommandResult added =
        cups.addQueue("laser", printer.uri(), TILO_SOURCE_DIR "/packaging/" + std::string(c.ppd));
    ASSERT_TRUE(added.ok()) << added.output;
    TempDir d;
    d.write("notes.txt", text);
    std::vector<std::string> options = {"-t", "My Notes"};
    options.insert(options.end(), c.options.begin(), c.options.end());
    std::string lp;
    const int id = cups.submit("laser", d.file("notes.txt"), options, &lp);
    ASSERT_GT(id, 0) << lp;
    const JobEnd end = cups.waitForJob(id);
    EXPECT_TRUE(end.completed()) << end.state << " " << end.reasons << " " << end.message << "\n"
                                 << cups.errorLog();
    ASSERT_TRUE(printer.waitForEnded(1));

    // MARKER-FILTER, then job-id user title copies options file, each in brackets, then the text.
    const std::string got = printer.firstJob();
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (int k = 0; k < 7 && at < got.size(); ++k) {
      const std::size_t end = std::min(got.find('\n', at), got.size());
      lines.push_back(got.substr(at, end - at));
      at = end + 1;
    }
    ASSERT_EQ(lines.size(), 7u) << got;
    EXPECT_EQ(lines[0], "MARKER-FILTER");
    EXPECT_EQ(lines[1], "[" + std::to_string(id) + "]");
    EXPECT_EQ(lines[2], "[" + userName() + "]");
    EXPECT_EQ(lines[3], "[My Notes]");
    EXPECT_EQ(lines[4], "[1]");
    // Read as a filter reads its options argument.
    cups_option_t* passed = nullptr;
    const int count = cupsParseOptions(lines[5].substr(1, lines[5].size() - 2).c_str(), 0, &passed);
    for (const auto& [name, value] : c.passed) {
      const char* got = cupsGetOption(name.c_str(), count, passed);
      EXPECT_EQ(got ? got : "(none)", value) << name << " in " << lines[5];
    }
    cupsFreeOptions(count, passed);
    EXPECT_EQ(lines[6].rfind("[" + cups.root() + "/spool/d", 0), 0u) << lines[6];
    EXPECT_EQ(got.substr(at), text);
  }
}

// libcups gives its messages in the language of the environment; the texts below are English.
bool englishMessages() {
  const std::string language = cupsLangDefault()->language;
  return language == "C" || language.rfind("en", 0) == 0;
}

TEST(CupsServer, RawJobThroughTheClientLibraryArrivesByteForByte) {
  SKIP_WITHOUT_CUPSD();
  PrintListener printer;
  ASSERT_TRUE(printer.ok()) << printer.error();
  CupsServer cups;
  ASSERT_TRUE(cups.ok()) << cups.error();
  ASSERT_TRUE(cups.addQueue("rawq", printer.uri()).ok());
  const std::string bytes = rawJob();

  // The server knows no type application/vnd.hp-PCL: a job of PCL goes as a raw one.
  const LibraryJob refused = submitThroughLibrary(cups, "rawq", "application/vnd.hp-PCL", bytes);
  EXPECT_EQ(refused.status, IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED) << refused.text;
  if (englishMessages()) {
    EXPECT_EQ(refused.text, "Unsupported document-format \"application/vnd.hp-PCL\".");
  }

  const LibraryJob job = submitThroughLibrary(cups, "rawq", CUPS_FORMAT_RAW, bytes);
  ASSERT_EQ(job.status, IPP_STATUS_OK) << job.text << cups.errorLog();
  const JobEnd end = cups.waitForJob(job.id);
  EXPECT_TRUE(end.completed()) << end.state << " " << end.message << "\n" << cups.errorLog();
  ASSERT_TRUE(printer.waitForEnded(1));
  EXPECT_TRUE(printer.firstJob() == bytes) << printer.firstJob().size() << " of " << bytes.size();
  EXPECT_EQ(printer.connections().size(), 1u) << "the refused job reached the printer";
}

TEST(CupsServer, QueueThatDoesNotExistIsRefused) {
  SKIP_WITHOUT_CUPSD();
  CupsServer cups;
  ASSERT_TRUE(cups.ok()) << cups.error();
  TempDir d;
  d.write("job.txt", "text\n");
  std::string lp;
  EXPECT_EQ(cups.submit("nosuch", d.file("job.txt"), {}, &lp), 0);
  EXPECT_EQ(lp, "lp: Error - The printer or class does not exist.\n");

  cups.selectForThisThread();
  http_t* http = httpConnect2("127.0.0.1", cups.port(), nullptr, AF_INET,
                              HTTP_ENCRYPTION_IF_REQUESTED, 1, 2000, nullptr);
  ASSERT_NE(http, nullptr) << cupsLastErrorString();
  EXPECT_EQ(cupsGetNamedDest(http, "nosuch", nullptr), nullptr);
  EXPECT_EQ(cupsLastError(), IPP_STATUS_ERROR_NOT_FOUND);
  if (englishMessages()) {
    EXPECT_STREQ(cupsLastErrorString(), "The printer or class does not exist.");
  }
  // cupsCreateJob refuses it too, though its message is not about the queue.
  EXPECT_EQ(cupsCreateJob(http, "nosuch", "job.txt", 0, nullptr), 0);
  EXPECT_NE(cupsLastError(), IPP_STATUS_OK);
  httpClose(http);
}

TEST(CupsServer, ServerThatDoesNotAnswerFailsInBoundedTime) {
  SKIP_WITHOUT_CUPSD();
  TempDir d;
  d.write("job.txt", "text\n");
  const auto bound = seconds(5);

  // Nobody on the port: refused at once, by lp and by the library.
  ReservedPort nobody;
  ASSERT_TRUE(nobody.ok()) << nobody.error();
  const std::string server = "127.0.0.1:" + std::to_string(nobody.port());
  Clock::time_point start = Clock::now();
  const CommandResult lp =
      runCommand({"lp", "-h", server, "-d", "laser", d.file("job.txt")}, seconds(10), {"LC_ALL=C"});
  EXPECT_NE(lp.status, 0);
  EXPECT_EQ(lp.output, "lp: Error - The printer or class does not exist.\n");
  EXPECT_FALSE(lp.timedOut);
  EXPECT_LT(Clock::now() - start, bound);
  start = Clock::now();
  EXPECT_EQ(httpConnect2("127.0.0.1", nobody.port(), nullptr, AF_INET, HTTP_ENCRYPTION_IF_REQUESTED,
                         1, 2000, nullptr),
            nullptr);
  EXPECT_LT(Clock::now() - start, bound);

  // A peer that takes the connection and never answers: the request ends at its timeout.
  PrintListener silent(PrintListener::Mode::NeverRead);
  ASSERT_TRUE(silent.ok()) << silent.error();
  http_t* http = httpConnect2("127.0.0.1", silent.port(), nullptr, AF_INET,
                              HTTP_ENCRYPTION_IF_REQUESTED, 1, 2000, nullptr);
  ASSERT_NE(http, nullptr);
  httpSetTimeout(http, 1.0, nullptr, nullptr);
  start = Clock::now();
  EXPECT_EQ(cupsDoRequest(http, ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/"), nullptr);
  EXPECT_NE(cupsLastError(), IPP_STATUS_OK);
  EXPECT_LT(Clock::now() - start, bound);
  httpClose(http);
}

#endif  // TILO_HAVE_CUPS

TEST(PrinterDescription, PpdsPassCupstestppd) {
  if (runCommand({"cupstestppd", "-h"}).output.find("not found") != std::string::npos) {
    GTEST_SKIP() << "no cupstestppd (Debian package cups-client)";
  }
  for (const char* ppd : {"tilo.ppd", "tilo-pdf.ppd"}) {
    // The filter is not installed here: its line is checked by the spooler tests above.
    const std::string path = TILO_SOURCE_DIR "/packaging/" + std::string(ppd);
    const CommandResult r = runCommand({"cupstestppd", "-W", "all", "-I", "filters", path});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, path + ": PASS\n");
  }
}

}  // namespace
