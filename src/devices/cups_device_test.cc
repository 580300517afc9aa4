// The spooler as a device: the built program prints through a private CUPS scheduler to a
// listener that stands in for the printer; every way the server can fail ends with code 5.
#include "devices/cups_device.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <thread>

#include "platform/device.h"
#include "tests/cups_server.h"
#include "tests/picture_reader.h"
#include "tests/print_listener.h"
#include "tests/test_support.h"

namespace {

using std::chrono::seconds;
using Clock = std::chrono::steady_clock;

const std::string kUnableTo = "Unable to access printer.  Use correct device with -D\n";

// The built program against the server at `server` ("127.0.0.1:PORT"), with English messages
// and a home of its own (no lpoptions of the user's), killed after 30 s.
CommandResult tilo(const TempDir& home, const std::string& server,
                   const std::vector<std::string>& args) {
  std::vector<std::string> argv = {TILO_BINARY, "-NoM"};
  argv.insert(argv.end(), args.begin(), args.end());
  return runCommand(argv, seconds(30),
                    {"CUPS_SERVER=" + server, "LC_ALL=C", "LANG=C", "HOME=" + home.path});
}

// An attribute of the job as the server recorded it: a text, or a number written out.
std::string jobAttribute(CupsServer& cups, int id, const char* attribute) {
  http_t* http = httpConnect2("127.0.0.1", cups.port(), nullptr, AF_INET,
                              HTTP_ENCRYPTION_IF_REQUESTED, 1, 2000, nullptr);
  if (!http) return "(no connection)";
  httpSetTimeout(http, 2.0, nullptr, nullptr);
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  const std::string uri =
      "ipp://localhost:" + std::to_string(cups.port()) + "/jobs/" + std::to_string(id);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  std::string value = "(none)";
  if (ipp_t* answer = cupsDoRequest(http, request, "/jobs/")) {
    if (ipp_attribute_t* a = ippFindAttribute(answer, attribute, IPP_TAG_ZERO)) {
      value = ippGetValueTag(a) == IPP_TAG_INTEGER ? std::to_string(ippGetInteger(a, 0))
                                                   : ippGetString(a, 0, nullptr);
    }
    ippDelete(answer);
  }
  httpClose(http);
  return value;
}

std::string jobName(CupsServer& cups, int id) {
  return jobAttribute(cups, id, "job-name");
}

// The id in "Job QUEUE-ID on QUEUE", 0 when the line is not there.
int receiptId(const std::string& output, const std::string& queue) {
  const std::string lead = "Job " + queue + "-";
  const std::size_t at = output.find(lead);
  return at == std::string::npos ? 0 : std::atoi(output.c_str() + at + lead.size());
}

std::string notesText() {
  std::string text;
  for (int i = 1; i <= 300; ++i) text += "line " + std::to_string(i) + " of the notes\n";
  return text;
}

// The job through a queue is the job the program writes into a file, byte for byte, with the
// first file's name as its title; the server's default queue is -Dcups.
TEST(CupsDevice, JobsArriveAsTheProgramWritesThem) {
  SKIP_WITHOUT_CUPSD();
  PrintListener printer;
  ASSERT_TRUE(printer.ok()) << printer.error();
  CupsServer cups;
  ASSERT_TRUE(cups.ok()) << cups.error();
  ASSERT_TRUE(cups.addQueue("tiloq", printer.uri()).ok()) << cups.errorLog();
  TempDir d;
  d.write("notes.txt", notesText());
  d.write("caf\xe9\n.txt", "a name in code page 437, with a line end\n");
  const std::vector<std::string> job = {"-C2", "-R2", d.file("notes.txt")};
  const std::string kSent = "1 file, 5 pages on 2 sheets, 2 sides\n";
  auto toFile = [&] {
    std::vector<std::string> args = {"-D" + d.file("ref.pcl")};
    args.insert(args.end(), job.begin(), job.end());
    EXPECT_EQ(tilo(d, cups.address(), args).output, kSent + "Completed\n");
    return readFile(d.file("ref.pcl"));
  };

  const std::string before = toFile();
  std::vector<std::string> args = {"-Dcups:tiloq"};
  args.insert(args.end(), job.begin(), job.end());
  const CommandResult r = tilo(d, cups.address(), args);
  const std::string after = toFile();
  EXPECT_EQ(r.status, 0) << r.output;
  const int id = receiptId(r.output, "tiloq");
  ASSERT_GT(id, 0) << r.output;
  EXPECT_EQ(r.output, "Job tiloq-" + std::to_string(id) + " on tiloq\n" + kSent + "Completed\n");
  const JobEnd end = cups.waitForJob(id);
  EXPECT_TRUE(end.completed()) << end.state << " " << end.message << "\n" << cups.errorLog();
  ASSERT_TRUE(printer.waitForEnded(1)) << cups.errorLog();
  // The headers show the time to the minute: the job matches the file made in its minute.
  const std::string arrived = printer.firstJob();
  EXPECT_TRUE(arrived == before || arrived == after)
      << arrived.size() << " bytes arrived, the file has " << before.size();
  EXPECT_EQ(jobName(cups, id), "notes.txt");

  ASSERT_TRUE(cups.client("lpadmin", {"-d", "tiloq"}).ok());
  const CommandResult byDefault = tilo(d, cups.address(), {"-Dcups", d.file("caf\xe9\n.txt")});
  const int second = receiptId(byDefault.output, "tiloq");
  ASSERT_GT(second, id) << byDefault.output;
  EXPECT_EQ(byDefault.output, "Job tiloq-" + std::to_string(second) +
                                  " on tiloq\n1 file, 1 page on 1 sheet, 1 side\nCompleted\n");
  EXPECT_TRUE(cups.waitForJob(second).completed()) << cups.errorLog();
  EXPECT_EQ(jobName(cups, second), "caf\u0398?.txt") << "code page 437 E9 is a capital theta";
  ASSERT_TRUE(printer.waitForEnded(2));
  EXPECT_NE(printer.connections()[1].bytes.find("a name in code page 437"), std::string::npos);
}

// --copies through a queue is the server's copies option, which its page log and quotas count;
// the job then asks the printer for none, which a file of the job does. A job of several files
// is titled with the first and their number.
TEST(CupsDevice, TheServerMakesTheCopies) {
  SKIP_WITHOUT_CUPSD();
  PrintListener printer;
  ASSERT_TRUE(printer.ok()) << printer.error();
  CupsServer cups;
  ASSERT_TRUE(cups.ok()) << cups.error();
  ASSERT_TRUE(cups.addQueue("tiloq", printer.uri()).ok()) << cups.errorLog();
  TempDir d;
  d.write("a.txt", "the first file\n");
  d.write("b.txt", "the second file\n");
  const std::string kCopies = "\x1b&l3X";
  const CommandResult file =
      tilo(d, cups.address(), {"-D" + d.file("ref.pcl"), "--copies=3", d.file("a.txt")});
  EXPECT_EQ(file.status, 0) << file.output;
  EXPECT_NE(readFile(d.file("ref.pcl")).find(kCopies), std::string::npos);

  const CommandResult r =
      tilo(d, cups.address(), {"-Dcups:tiloq", "--copies", "3", d.file("a.txt"), d.file("b.txt")});
  EXPECT_EQ(r.status, 0) << r.output;
  const int id = receiptId(r.output, "tiloq");
  ASSERT_GT(id, 0) << r.output;
  EXPECT_EQ(r.output, "Job tiloq-" + std::to_string(id) +
                          " on tiloq\n2 files, 2 pages on 1 sheet, 1 side, 3 copies of each\n"
                          "Completed\n");
  EXPECT_EQ(jobAttribute(cups, id, "copies"), "3");
  EXPECT_EQ(jobName(cups, id), "a.txt (2 files)");
  EXPECT_TRUE(cups.waitForJob(id).completed()) << cups.errorLog();
  ASSERT_TRUE(printer.waitForEnded(1)) << cups.errorLog();
  const std::string arrived = printer.firstJob();
  EXPECT_NE(arrived.find("the second file"), std::string::npos);
  EXPECT_EQ(arrived.find(kCopies), std::string::npos);
}

// The bash completion offers the print server's queues after -Dcups: (bash replaces the part of
// the word after the colon).
TEST(CupsDevice, TheCompletionOffersTheQueues) {
  SKIP_WITHOUT_CUPSD();
  PrintListener printer;
  ASSERT_TRUE(printer.ok()) << printer.error();
  CupsServer cups;
  ASSERT_TRUE(cups.ok()) << cups.error();
  for (const char* queue : {"tiloq", "tilor", "other"}) {
    ASSERT_TRUE(cups.addQueue(queue, printer.uri()).ok()) << cups.errorLog();
  }
  const std::string script =
      "source '" TILO_SOURCE_DIR
      "/packaging/bash-completion/tilo' && COMP_LINE='tilo -Dcups:ti' "
      "COMP_POINT=14 && _tilo && for r in \"${COMPREPLY[@]}\"; do echo \"$r\"; done";
  const CommandResult r =
      runCommand({"bash", "--norc", "-c", script}, seconds(10), {"CUPS_SERVER=" + cups.address()});
  EXPECT_EQ(r.output, "tiloq\ntilor\n");
}

// A name that is no queue, a queue or server that is not there, a job the server refuses: code 5
// with the device and what went wrong, nothing printed, and no receipt.
TEST(CupsDevice, WhatTheServerCannotTakeEndsWithCode5) {
  SKIP_WITHOUT_CUPSD();
  PrintListener printer;
  ASSERT_TRUE(printer.ok()) << printer.error();
  PrintListener bystander;  // a server that must not be asked anything
  ASSERT_TRUE(bystander.ok()) << bystander.error();
  ReservedPort nobody;
  ASSERT_TRUE(nobody.ok()) << nobody.error();
  CupsServer cups;
  ASSERT_TRUE(cups.ok()) << cups.error();
  ASSERT_TRUE(cups.addQueue("tiloq", printer.uri()).ok());
  ASSERT_TRUE(cups.addQueue("closed", printer.uri()).ok());
  ASSERT_TRUE(cups.client("cupsreject", {"closed"}).ok());
  TempDir d;
  d.write("a.txt", "text\n");
  const std::string bystanderAt = "127.0.0.1:" + std::to_string(bystander.port());
  const std::string nobodyAt = "127.0.0.1:" + std::to_string(nobody.port());
  struct Case {
    std::string device;
    std::string server;
    std::string note;  // how the line under the device begins
  };
  const Case cases[] = {
      {"cups:", bystanderAt,
       "cups: names no queue; use -Dcups:QUEUE, or -Dcups for the default queue"},
      {"cups:nosuch", cups.address(),
       "there is no queue nosuch on the print server " + cups.address()},
      {"cups", cups.address(),
       "the print server " + cups.address() + " has no default queue; name one with -Dcups:QUEUE"},
      {"cups:tiloq", nobodyAt, "the print server " + nobodyAt + " does not answer: "},
      {"cups:closed", cups.address(), "the print server " + cups.address() + " refused the job: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device + " on " + c.server);
    const CommandResult r = tilo(d, c.server, {"-D" + c.device, d.file("a.txt")});
    EXPECT_EQ(r.status, 5) << r.output;
    EXPECT_EQ(r.output.rfind(kUnableTo + c.device + "\n" + c.note, 0), 0u) << r.output;
    EXPECT_EQ(r.output.find("Job "), std::string::npos) << r.output;
  }
  EXPECT_EQ(bystander.connections().size(), 0u) << "cups: asked a server";
  EXPECT_EQ(printer.connections().size(), 0u) << "a refused job reached the printer";
  const CommandResult jobs = cups.client("lpstat", {"-W", "all", "-o"});
  EXPECT_EQ(jobs.output, "") << "jobs were left on the server";
}

// A server that takes the connection and never answers holds the run only for a bounded time:
// the device gives up after the time it was given (the program's is kCupsAnswerSeconds).
TEST(CupsDevice, AServerThatNeverAnswersIsGivenUp) {
  SKIP_WITHOUT_CUPSD();
  PrintListener silent(PrintListener::Mode::NeverRead);
  ASSERT_TRUE(silent.ok()) << silent.error();
  const std::string server = "127.0.0.1:" + std::to_string(silent.port());
  cupsSetServer(server.c_str());
  std::unique_ptr<Device> device = makeCupsDevice("cups:tiloq", 1);
  device->setJobTitle("a.txt");
  const Clock::time_point start = Clock::now();
  EXPECT_FALSE(device->open());
  EXPECT_LT(Clock::now() - start, seconds(8));
  EXPECT_EQ(device->note().rfind("the print server " + server + " does not answer: ", 0), 0u)
      << device->note();
  cupsSetServer(nullptr);
}

// What a queue's printer is sent, from its PPD file: PCL where the file says the printer takes
// it, the PDF of the job where it takes no PCL.
TEST(CupsDevice, TheQueuesPpdSaysWhatItsPrinterTakes) {
  const std::string driverless = readFile(TILO_SOURCE_DIR "/tests/data/driverless.ppd");
  ASSERT_NE(driverless.find("*cupsFilter2:"), std::string::npos);
  auto withId = [&](const std::string& id) {
    std::string ppd = driverless;
    const std::size_t at = ppd.find("*1284DeviceID:");
    ppd.replace(at, ppd.find('\n', at) - at, "*1284DeviceID: \"" + id + "\"");
    return ppd;
  };
  const struct {
    std::string what, ppd;
    QueueFormat format;
  } cases[] = {
      {"a raw queue", "", QueueFormat::Pcl},
      {"tilo.ppd", readFile(TILO_SOURCE_DIR "/packaging/tilo.ppd"), QueueFormat::Pcl},
      {"tilo-pdf.ppd", readFile(TILO_SOURCE_DIR "/packaging/tilo-pdf.ppd"), QueueFormat::Pdf},
      {"driverless", driverless, QueueFormat::Pdf},
      {"PCL in the device ID", withId("MFG:HP;MDL:LaserJet;CMD:PJL,PCL,POSTSCRIPT;"),
       QueueFormat::Pcl},
      {"PCL 5e, long form", withId("MANUFACTURER:X;COMMAND SET: PJL, PCL5E;"), QueueFormat::Pcl},
      {"PCL XL only", withId("MFG:X;CMD:PJL,PCLXL,PCL6;"), QueueFormat::Pdf},
      {"PCLm only", withId("MFG:X;CMD:PCLM,URF;"), QueueFormat::Pdf},
      {"a filter to PCL",
       "*PPD-Adobe: \"4.3\"\n*cupsFilter2: \"application/vnd.cups-raster "
       "application/vnd.hp-pcl 100 rastertohp\"\n",
       QueueFormat::Pcl},
      {"a PostScript printer", "*PPD-Adobe: \"4.3\"\n*PSVersion: \"(3010.000) 0\"\n",
       QueueFormat::Pdf},
  };
  for (const auto& c : cases) EXPECT_EQ(queueFormat(c.ppd), c.format) << c.what;
}

// A queue whose printer takes no PCL gets the job as the PDF of its pictures, the pages that
// -Dpdf: makes; one whose printer takes PCL gets the PCL, as a raw queue does. The folder where
// the PDF was made is gone.
TEST(CupsDevice, AQueueWhosePrinterTakesNoPclGetsThePdf) {
  SKIP_WITHOUT_CUPSD();
  if (!havePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
  PrintListener printer;
  ASSERT_TRUE(printer.ok()) << printer.error();
  CupsServer cups;
  ASSERT_TRUE(cups.ok()) << cups.error();
  ASSERT_TRUE(cups.addFilter("tilo-cups", readFile(TILO_FILTER_BINARY)));
  ASSERT_TRUE(
      cups.addQueue("driverless", printer.uri(), TILO_SOURCE_DIR "/tests/data/driverless.ppd").ok())
      << cups.errorLog();
  ASSERT_TRUE(cups.addQueue("laser", printer.uri(), TILO_SOURCE_DIR "/packaging/tilo.ppd").ok());
  TempDir d;
  TempDir tmp;
  d.write("notes.txt", notesText());
  ASSERT_EQ(tilo(d, cups.address(),
                 {"--quiet", "-C2", "-R1", "-Dpdf:" + d.file("ref.pdf"), d.file("notes.txt")})
                .output,
            "Completed\n");
  auto pages = [&](const std::string& pdf) {
    d.write("pages.pdf", pdf);
    return commandOutput("pdftotext -layout '" + d.file("pages.pdf") + "' - 2>&1");
  };
  const std::string expected = pages(readFile(d.file("ref.pdf")));
  ASSERT_NE(expected.find("line 300 of the notes"), std::string::npos) << expected;
  int job = 0;
  for (const char* queue : {"driverless", "laser"}) {
    SCOPED_TRACE(queue);
    std::vector<std::string> argv = {
        TILO_BINARY, "-NoM", "-C2", "-R1", std::string("-Dcups:") + queue, d.file("notes.txt")};
    const CommandResult r = runCommand(argv, seconds(30),
                                       {"CUPS_SERVER=" + cups.address(), "LC_ALL=C", "LANG=C",
                                        "HOME=" + d.path, "TMPDIR=" + tmp.path});
    EXPECT_EQ(r.status, 0) << r.output;
    const int id = receiptId(r.output, queue);
    ASSERT_GT(id, 0) << r.output;
    const JobEnd end = cups.waitForJob(id);
    EXPECT_TRUE(end.completed()) << end.state << " " << end.message << "\n" << cups.errorLog();
    ASSERT_TRUE(printer.waitForEnded(++job)) << cups.errorLog();
    const std::string arrived = printer.connections()[job - 1].bytes;
    if (std::string(queue) == "driverless") {
      ASSERT_EQ(arrived.substr(0, 5), "%PDF-") << cups.errorLog();
      // The headers show the time to the minute.
      std::string got = pages(arrived), want = expected;
      for (std::string* text : {&got, &want}) {
        for (char& c : *text) c = std::isdigit(static_cast<unsigned char>(c)) ? '#' : c;
      }
      EXPECT_EQ(got, want);
    } else {
      EXPECT_EQ(arrived.substr(0, 2),
                "\x1b"
                "E")
          << "PCL";
      EXPECT_NE(arrived.find("line 300 of the notes"), std::string::npos);
    }
    EXPECT_EQ(commandOutput("ls -A '" + tmp.path + "'"), "") << "the PDF's folder is left";
  }
}

TEST(CupsDevice, TitlesAreUtf8WithoutControls) {
  const struct {
    std::string name, title;
  } cases[] = {
      {"notes.txt", "notes.txt"},
      {"caf\xc3\xa9.txt", "caf\xc3\xa9.txt"},  // UTF-8 stays as it is
      {"\xe4\xbd\xa0.txt", "\xe4\xbd\xa0.txt"},
      {"box\xda\xc4\xbf", "box\u250c\u2500\u2510"},  // code page 437 bytes: their characters
      {"a\tb\nc\x1b[2J\x7f", "a?b?c?[2J?"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(spoolerTitle(c.name), c.title) << c.name;
}

}  // namespace
