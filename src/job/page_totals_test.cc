#include "job/page_totals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "base/settings_block.h"
#include "tests/pcl_reader.h"
#include "tests/test_support.h"

namespace {

using Texts = std::vector<std::string>;

// A block editor: the header lines given by their index (0-4 top, 5-9 in-box, 10-14 bottom), the
// others blank; with `dots`, dot commands on.
std::function<void(char*)> withHeaders(std::vector<std::pair<int, std::string>> lines,
                                       bool dots = false) {
  return [lines, dots](char* block) {
    char* at = block + blockField(BlockFieldId::HeaderLines).offset;
    std::memset(at, ' ', 15 * 80);
    for (const auto& [index, text] : lines) std::memcpy(at + index * 80, text.data(), text.size());
    if (dots) block[blockField(BlockFieldId::DotCommands).offset] = 'D';
  };
}

const std::vector<std::pair<int, std::string>> kTotals = {{0, "Sheet %pn of %pt"},
                                                          {5, "Box %pn of %PT"}};

// The texts of the job that begin with `lead`, in the order they printed.
Texts textsBeginning(const PclJob& job, const std::string& lead) {
  Texts out;
  for (const PclSheet& sheet : job.sheets) {
    for (const PclText& t : sheet.texts) {
      if (t.text.rfind(lead, 0) == 0) out.push_back(t.text);
    }
  }
  return out;
}

std::string words(int n, const std::string& word) {
  std::string out;
  for (int i = 0; i < n; ++i) out += word;
  return out;
}

std::string of(const char* lead, int n, const std::string& total) {
  char text[64];
  std::snprintf(text, sizeof text, "%s%3d of %s", lead, n, total.c_str());
  return text;
}

TEST(PageTotals, BoxesOfEachFileAndSheetsOfTheJob) {
  // Formfeeds start boxes: five for a.txt and two for b.txt make seven boxes on two sheets.
  JobResult r =
      printJob({{"a.txt", "1\f2\f3\f4\f5\n"}, {"b.txt", "x\fy\n"}}, {}, true, withHeaders(kTotals));
  ASSERT_EQ(r.code, 0);
  const PclJob job = readPcl(r.bytes);
  EXPECT_EQ(textsBeginning(job, "Box "),
            (Texts{of("Box ", 1, "5"), of("Box ", 2, "5"), of("Box ", 3, "5"), of("Box ", 4, "5"),
                   of("Box ", 5, "5"), of("Box ", 1, "2"), of("Box ", 2, "2")}));
  EXPECT_EQ(textsBeginning(job, "Sheet "), (Texts{of("Sheet ", 1, "2"), of("Sheet ", 2, "2")}));
  // Sheets that odd-only printing leaves out count too.
  r = printJob({{"a.txt", words(19, "x\f") + "x\n"}}, {"-O"}, true, withHeaders(kTotals));
  EXPECT_EQ(textsBeginning(readPcl(r.bytes), "Sheet "),
            (Texts{of("Sheet ", 1, "5"), of("Sheet ", 3, "5"), of("Sheet ", 5, "5")}));
}

// Whatever changes the layout while the job prints, the totals are what printing then does: each
// file's last box shows its own number as the total, and so does the last sheet.
TEST(PageTotals, AgreeWithWhatPrints) {
  TempDir dir;
  std::string lines;
  for (int i = 1; i <= 120; ++i) lines += "line " + std::to_string(i) + " of the text\n";
  dir.write("inc.txt", lines);
  const std::string font = TILO_SOURCE_DIR "/tests/data/tilo-small.sfp";
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> options;
    std::vector<std::pair<int, std::string>> moreHeaders = {};  // beside kTotals
  };
  const Case cases[] = {
      {"plain lines in two files", {{"a.txt", lines + lines}, {"b.txt", lines}}, {}},
      {"columns, rows and spacing by dot commands",
       {{"a.txt",
         ".C 1\n" + lines + ".R 4\n.C 3\n" + lines + lines + ".LD 40\n" + lines + ".PA\nx\n"}},
       {}},
      {"includes",
       {{"a.txt",
         ".IN " + dir.file("inc.txt") + "\n" + lines + ".IN " + dir.file("inc.txt") + "\n"}},
       {}},
      {"a font loaded by the text",
       {{"a.txt", lines + ".DN 7 " + font + "\n" + lines + lines}, {"b.txt", lines}},
       {}},
      {"wrapped, numbered, double spaced, each file on a new sheet",
       {{"a.txt", lines + "\n\n" + lines}, {"b.txt", lines}},
       {"-W", "--numbers", "-2", "-B"}},
      {"duplex, lines per box", {{"a.txt", lines + lines + lines}}, {"-X", "-L30"}},
      {"three lines of box header, a sheet footer, justified",
       {{"a.txt", lines + lines + lines}, {"b.txt", lines}},
       {"-J", "-R5"},
       {{6, "second line %fnm"}, {7, "third"}, {10, "footer %pn"}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<int, std::string>> headers = kTotals;
    headers.insert(headers.end(), c.moreHeaders.begin(), c.moreHeaders.end());
    JobResult r = printJob(c.files, c.options, true, withHeaders(headers, true));
    ASSERT_EQ(r.code, 0) << c.what;
    const PclJob job = readPcl(r.bytes);
    const Texts boxes = textsBeginning(job, "Box ");
    ASSERT_FALSE(boxes.empty()) << c.what;
    int files = 0;
    for (std::size_t k = 0; k < boxes.size(); ++k) {
      const int n = std::stoi(boxes[k].substr(4, 3));
      if (n == 1) ++files;
      const bool last = k + 1 == boxes.size() || std::stoi(boxes[k + 1].substr(4, 3)) == 1;
      if (last) {
        EXPECT_EQ(boxes[k], of("Box ", n, std::to_string(n))) << c.what;
      }
      EXPECT_EQ(boxes[k].substr(11), boxes[k - n + 1].substr(11)) << c.what;  // one total a file
    }
    EXPECT_EQ(files, static_cast<int>(c.files.size())) << c.what;
    const Texts sheets = textsBeginning(job, "Sheet ");
    ASSERT_EQ(sheets.size(), job.sheets.size()) << c.what;
    EXPECT_EQ(sheets.back(),
              of("Sheet ", static_cast<int>(sheets.size()), std::to_string(sheets.size())))
        << c.what;
  }
}

// A named pipe that gives its text to the first reader that opens it, written by a thread of
// its own; the writer gives up after ten seconds without a reader.
struct PipeFile {
  std::string path;
  std::thread writer;
  PipeFile(std::string where, std::string text) : path(std::move(where)) {
    std::signal(SIGPIPE, SIG_IGN);
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    writer = std::thread([p = path, text = std::move(text)] {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      int fd;
      while ((fd = open(p.c_str(), O_WRONLY | O_NONBLOCK)) < 0) {
        if (std::chrono::steady_clock::now() > deadline) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      fcntl(fd, F_SETFL, 0);
      for (std::size_t done = 0; done < text.size();) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      close(fd);
    });
  }
  ~PipeFile() { writer.join(); }
};

// A pipe gives its text once, to the printing: the pass before leaves it alone, so its total is
// "?", and so is the total of sheets. Files after it still count, unless dot commands (which
// the pipe's text may hold) could have changed their layout.
TEST(PageTotals, APipeCannotBeCountedAndIsReadOnce) {
  struct Case {
    bool dots;
    Texts boxes;
  };
  const Case cases[] = {
      {false, {of("Box ", 1, "?"), of("Box ", 2, "?"), of("Box ", 1, "2"), of("Box ", 2, "2")}},
      {true, {of("Box ", 1, "?"), of("Box ", 2, "?"), of("Box ", 1, "?"), of("Box ", 2, "?")}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    PipeFile pipe(dir.file("pipe"), "p1\fp2\n");
    JobResult r =
        printJob({{"a.txt", "a1\fa2\n"}}, {pipe.path}, true, withHeaders(kTotals, c.dots));
    ASSERT_EQ(r.code, 0);
    const PclJob job = readPcl(r.bytes);
    EXPECT_EQ(textsBeginning(job, "Box "), c.boxes) << c.dots;
    EXPECT_EQ(textsBeginning(job, "Sheet "), (Texts{of("Sheet ", 1, "?")})) << c.dots;
    EXPECT_EQ(textsBeginning(job, "p"), (Texts{"p1", "p2"})) << "the pipe's text, all of it";
  }
  // An included pipe: the file that includes it and all after it stay unknown.
  TempDir dir;
  PipeFile pipe(dir.file("pipe"), "p1\n");
  JobResult r = printJob({{"a.txt", "a1\n\f\n.IN " + pipe.path + "\n"}, {"b.txt", "b1\n"}}, {},
                         true, withHeaders(kTotals, true));
  ASSERT_EQ(r.code, 0);
  const PclJob job = readPcl(r.bytes);
  EXPECT_EQ(textsBeginning(job, "Box "),
            (Texts{of("Box ", 1, "?"), of("Box ", 2, "?"), of("Box ", 1, "?")}));
  EXPECT_EQ(textsBeginning(job, "p"), (Texts{"p1"}));
}

// The pass before printing shows nothing and says nothing: the user sees one font selection,
// one report of every file and box, as without the totals.
TEST(PageTotals, TheCountingPassIsUnseen) {
  const std::string font = "-N" TILO_SOURCE_DIR "/tests/data/tilo-small.sfp";
  const std::vector<std::pair<std::string, std::string>> files = {{"a.txt", "1\f2\n"},
                                                                  {"b.txt", "3\n"}};
  // A resident font is selected with a line that tells the user how.
  JobResult counted = printJob(files, {font, "-R"}, true, withHeaders({{5, "Box %pn of %pt"}}));
  JobResult plain = printJob(files, {font, "-R"}, true, withHeaders({{5, "Box %pn of %pn"}}));
  ASSERT_EQ(counted.code, 0);
  // Each job prints from a directory of its own.
  auto shown = [](const JobResult& r) {
    Texts events;
    for (const std::string& e : r.events) {
      events.push_back(std::regex_replace(e, std::regex("/tmp/tilo-test-[^/]*/"), "DIR/"));
    }
    return events;
  };
  EXPECT_EQ(shown(counted), shown(plain));
  EXPECT_EQ(counted.lines, plain.lines);
  EXPECT_EQ(counted.lines.rfind("Font select: ", 0), 0u) << counted.lines;
  EXPECT_EQ(counted.lines.find("Font select: ", 1), std::string::npos) << counted.lines;
  // A job that fails fails once, as printing meets the failure.
  counted = printJob({{"a.txt", "x\n.IN nowhere\n"}}, {}, true, withHeaders(kTotals, true));
  EXPECT_EQ(counted.code, 18);
  EXPECT_EQ(textsBeginning(readPcl(counted.bytes), "Box "), (Texts{of("Box ", 1, "?")}));
}

}  // namespace
