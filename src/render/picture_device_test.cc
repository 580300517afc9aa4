// The picture devices in a job and the --render command: the names, what the job feeds them,
// the pictures of the sample read back, and every way the pictures can fail to be written.
#include "render/picture_device.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/devices.h"
#include "platform/system_names.h"
#include "tests/pcl_reader.h"
#include "tests/picture_reader.h"
#include "tests/test_support.h"

namespace {

// The tests work at two levels. The PictureDevice group builds devices inside the test process,
// through makePictureDevice or printJob, and compares bytes, notes and file identities directly.
// The Pictures group runs the built program with runTilo in a scratch directory and judges exit
// codes, output text and the files left behind. RecordingDevice wraps a picture device and copies
// the job's bytes into the global recorded, so that they can be held against the same job printed
// without pictures. Checks that need the poppler tools are skipped where those are not installed.
std::string sampleText() {
  return readFile(TILO_SOURCE_DIR "/samples/sample.txt");
}

// The names of the regular files in a directory.
std::vector<std::string> filesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename();
    // The two skipped names hold the captured output of a run, which would otherwise count as
    // files the program left.
    if (e.is_regular_file() && name != ".stdout" && name != ".stderr") {
      names.push_back(e.path().filename());
    }
  }
  // A directory iterator promises no order, and the callers compare with lists written in
  // alphabetical order.
  std::sort(names.begin(), names.end());
  return names;
}

// First line of the message for a device that cannot be used; the tests append the device name and
// then the device's note, one line for both.
const char* const kNoAccess = "Unable to access printer.  Use correct device with -D\n";

// "recorded:NAME" is the picture device NAME with every byte it is given kept here.
std::string recorded;

// It must be a device of its own kind because printJob makes its device from the -D name; a test
// cannot hand it an object. The rest of the name has to be a picture form, since inner_ is used
// without a check for null.
class RecordingDevice : public Device {
 public:
  // "recorded:" is nine characters long, so "recorded:png:/x/side" leaves "png:/x/side" for the
  // inner device.
  explicit RecordingDevice(const std::string& name)
      : Device(name), inner_(makePictureDevice(name.substr(9))) {}
  bool open() override {
    // The buffer is global and outlives the device, so it is emptied here; otherwise the second
    // case of a loop would be compared with the bytes of the first one in front.
    recorded.clear();
    const bool ok = inner_->open();
    // The job asks this wrapper for the note, not the inner device, so the note is copied after
    // open and again after end, whichever way they went.
    setNote(inner_->note());
    return ok;
  }
  bool write(const char* data, std::size_t n) override {
    // Bytes are kept before they are passed on, so recorded shows what the job sent even when the
    // inner write fails.
    recorded.append(data, n);
    return inner_->write(data, n);
  }
  bool end() override {
    const bool ok = inner_->end();
    setNote(inner_->note());
    return ok;
  }
  std::string receipt() const override { return inner_->receipt(); }

 private:
  std::unique_ptr<Device> inner_;
};

// The constant exists for its initializer, which registers the kind before the tests of this file
// run. Without it the name "recorded:..." would not lead to this class.
const bool kRecordingKind = [] {
  addDeviceKind({"recorded:", [](const std::string& name) -> std::unique_ptr<Device> {
                   return std::make_unique<RecordingDevice>(name);
                 }});
  return true;
}();

// Prints the same text twice with the same options, once as plain job bytes and once through the
// recorder, then renders the plain bytes itself and compares those pictures with the PNG files.
TEST(PictureDevice, TheJobReachesItAsItWouldReachAFile) {
  struct Case {
    std::vector<std::string> options;
    const char* lines;  // what the run tells the user before "Completed"
  } cases[] = {
      {{}, ""},
      {{"-C1", "-R1", "-O"}, ""},  // the discarded sheets never reach it
      {{"-C1", "-R1", "-X", "-S4"}, ""},
      {{"-R"},
       "The job selects a font that it does not download (a resident font): the pictures show "
       "the built-in glyphs at 21.43 characters per inch\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.options));
    const JobResult file = printJob({{"sample.txt", sampleText()}}, c.options, true);
    ASSERT_EQ(file.code, 0);
    // A new directory for each case, so that the count of files below is the count of this case's
    // sides.
    TempDir dir;
    std::vector<std::string> options = c.options;
    options.push_back("-Drecorded:png:" + dir.file("side"));
    const JobResult pictures = printJob({{"sample.txt", sampleText()}}, options, true);
    ASSERT_EQ(pictures.code, 0);
    // The comparison sits inside EXPECT_TRUE so that a failure prints the two sizes instead of two
    // whole binary jobs.
    EXPECT_TRUE(recorded == file.bytes) << recorded.size() << " against " << file.bytes.size();
    EXPECT_EQ(pictures.lines, c.lines);

    // The sides are the pictures of exactly those bytes.
    const std::vector<Picture> expected = renderPng(file.bytes);
    // Equal counts rule out a missing side as well as an extra one, and the loop below may then
    // rely on a file for each index.
    ASSERT_EQ(filesIn(dir.path).size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      // Files are numbered from 1 and the vector from 0: expected[0] belongs to side-1.png.
      const Picture side = readPicture(dir.file("side-" + std::to_string(i + 1) + ".png"));
      EXPECT_TRUE(side.grey == expected[i].grey) << "side " << i + 1;
    }
  }
}

TEST(PictureDevice, NamesThatCannotMakePicturesFailAtOpenAndLeaveNothing) {
  TempDir dir;
  struct stat before;
  // The state of /dev/null is noted first because one case names it as the PDF; a device that
  // renamed its finished file over that name would replace the system's node.
  ASSERT_EQ(::stat("/dev/null", &before), 0);
  struct Case {
    std::string name;
    std::string note;
  } cases[] = {
      {"pdf:", "name the PDF file: -Dpdf:FILE"},
      {"png:", "name the pictures: -Dpng:PREFIX makes PREFIX-1.png, ..."},
      {"png8:", "name the pictures: -Dpng8:PREFIX makes PREFIX-1.png, ..."},
      {"pdf:" + dir.file("missing/out.pdf"),
       "Cannot write " + dir.file("missing/out.pdf") + ": No such file or directory"},
      {"png:" + dir.file("missing/side"),
       "Cannot write " + dir.file("missing/side") + "-1.png: No such file or directory"},
      {"pdf:" + dir.path, "Cannot write " + dir.path + ": Is a directory"},
      {"pdf:/dev/null", "Cannot write /dev/null: not a regular file"},
      {"pdf:bad\x1b[2Jname/x.pdf", "Cannot write bad?[2Jname/x.pdf: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Device> device = makePictureDevice(c.name);
    ASSERT_TRUE(device);
    // The notes in the table are all non-empty, so open must return false; end must return false
    // too, after an open that failed.
    EXPECT_EQ(device->open(), c.note.empty());
    EXPECT_EQ(device->note(), c.note);
    EXPECT_EQ(device->end(), c.note.empty());
  }
  EXPECT_TRUE(filesIn(dir.path).empty());
  struct stat after;
  ASSERT_EQ(::stat("/dev/null", &after), 0);
  // Still a character device with the same inode, so the node was neither replaced by a regular
  // file nor made anew.
  EXPECT_TRUE(S_ISCHR(after.st_mode) && after.st_ino == before.st_ino);

  // Other names are not pictures: the prefixes are exact.
  for (const char* name : {"PDF:x", "png16:x", "pdf", "x.pdf"}) {
    // The form must stand at the start, in lower case and with its colon: "pdf" lacks the colon,
    // and in "x.pdf" the letters are merely a suffix.
    EXPECT_FALSE(makePictureDevice(name)) << name;
  }
}

// While the job runs, the PDF is a temporary file beside its name; the device names that file as
// its own, so that a job never prints its half-written PDF (a wildcard that matches it).
TEST(PictureDevice, TheFileBeingWrittenIsTheDevicesOwn) {
  TempDir dir;
  std::unique_ptr<Device> device = makePictureDevice("pdf:" + dir.file("out.pdf"));
  ASSERT_TRUE(device->open());
  EXPECT_EQ(device->filePath(), dir.file("out.pdf"));
  dev_t dev = 0;
  ino_t inode = 0;
  // Device and inode numbers are compared as a pair, since an inode number is unique only within
  // its file system.
  ASSERT_TRUE(device->identity(&dev, &inode));
  const std::vector<std::string> during = filesIn(dir.path);
  ASSERT_EQ(during.size(), 1u);
  struct stat st;
  ASSERT_EQ(::stat(dir.file(during[0]).c_str(), &st), 0);
  EXPECT_TRUE(st.st_dev == dev && st.st_ino == inode);
  const std::string job = esc("~EHello~E");
  EXPECT_TRUE(device->write(job.data(), job.size()));
  EXPECT_TRUE(device->end());
  EXPECT_EQ(filesIn(dir.path), std::vector<std::string>{"out.pdf"});
  ASSERT_EQ(::stat(dir.file("out.pdf").c_str(), &st), 0);
  // The finished file has the inode of the temporary one, which shows that it was renamed into
  // place and not copied.
  EXPECT_EQ(st.st_ino, inode);
  EXPECT_EQ(device->receipt(), "");
}

// ---- The built program ----

TEST(Pictures, TheSampleAsPngSidesHasInkInItsBoxesOnly) {
  for (const auto& [form, depth] : {std::pair{"png", 1}, std::pair{"png8", 8}}) {
    SCOPED_TRACE(form);
    TempDir d;
    d.write("sample.txt", sampleText());
    std::string out;
    ASSERT_EQ(runTilo(d.path, {"-NoM", "-C1", "-R1", "-Djob.pcl", "sample.txt"}, &out), 0);
    ASSERT_EQ(
        runTilo(d.path, {"-NoM", "-C1", "-R1", std::string("-D") + form + ":side", "sample.txt"},
                &out),
        0);
    EXPECT_EQ(out, "Completed\n");
    const PclJob pcl = readPcl(readFile(d.file("job.pcl")));
    ASSERT_EQ(pcl.sheets.size(), 2u);
    EXPECT_EQ(filesIn(d.path),
              (std::vector<std::string>{"job.pcl", "sample.txt", "side-1.png", "side-2.png"}));
    for (int i = 0; i < 2; ++i) {
      const Picture p = readPicture(d.file("side-" + std::to_string(i + 1) + ".png"));
      // Letter paper at 300 dots per inch: 8.5 x 300 = 2550 dots across and 11 x 300 = 3300 down.
      EXPECT_EQ(p.width, 2550);
      EXPECT_EQ(p.height, 3300);
      EXPECT_EQ(p.bitDepth, depth);
      const std::vector<Region> boxes = outlines(pcl.sheets[i], 75);
      ASSERT_EQ(boxes.size(), 2u);  // the page box and the sheet header band
      for (const Region& b : boxes) {
        // The region is drawn in by three dots on each edge so that the outline of the box does
        // not count as ink; what remains must come from the contents.
        EXPECT_GT(p.inkIn(b.x + 3, b.y + 3, b.x + b.width - 3, b.y + b.height - 3), 5000);
      }
      EXPECT_EQ(inkOutside(p, boxes), 0);
    }
  }
}

TEST(Pictures, TheSampleAsPdfHasAPageOfItsPaperPerSide) {
  if (!havePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
  struct Case {
    std::vector<std::string> options;
    const char* pages;
    const char* size;
  } cases[] = {
      {{"-C1", "-R1"}, "Pages:           2", "Page size:       612 x 792 pts"},
      {{"-S4", "-X"}, "Pages:           1", "Page size:       595.276 x 841.89 pts"},
      {{"-S3", "-C1", "-R1", "-L80", "-E"},
       "Pages:           1",
       "Page size:       612 x 1008 pts"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.options));
    TempDir d;
    d.write("sample.txt", sampleText());
    std::vector<std::string> args = {"-NoM", "-Dpdf:sample.pdf", "sample.txt"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    std::string out;
    ASSERT_EQ(runTilo(d.path, args, &out), 0);
    EXPECT_EQ(out, "Completed\n");
    EXPECT_EQ(filesIn(d.path), (std::vector<std::string>{"sample.pdf", "sample.txt"}));
    // Standard error is merged in so that, if pdfinfo rejects the file, its complaint appears in
    // the failure message.
    const std::string info = commandOutput("pdfinfo '" + d.file("sample.pdf") + "' 2>&1");
    EXPECT_NE(info.find(c.pages), std::string::npos) << info;
    EXPECT_NE(info.find(c.size), std::string::npos) << info;
    const std::string text = commandOutput("pdftotext '" + d.file("sample.pdf") + "' - 2>&1");
    // Finding the sentence with pdftotext shows that the page carries extractable text and not
    // just an image of it.
    EXPECT_NE(text.find("the quick brown fox jumps over the lazy dog"), std::string::npos);
  }
}

// The value of a line of pdfinfo ("Title:", "Author:", ...), empty when there is none.
std::string infoLine(const std::string& info, const std::string& key) {
  // The added newline lets the first line match like the others, and searching for newline plus
  // key keeps a key from matching in the middle of a line.
  const std::string lines = "\n" + info;
  const std::size_t at = lines.find("\n" + key + ":");
  if (at == std::string::npos) return {};
  // The 2 stands for the newline and the colon. With "\nTitle:" found at 0, the search starts at 0
  // + 5 + 2 = 7, the first character after the colon. An empty value stops at its own newline and
  // gives an empty result.
  const std::size_t from = lines.find_first_not_of(' ', at + key.size() + 2);
  return lines.substr(from, lines.find('\n', from) - from);
}

// A PDF names what readers and print queues show: the title (the file's name, shown as it is
// printed, or the first file's and the count of the files that print), the author (the user)
// and the moment it was made, in local time with its offset from UTC (the tests run in UTC). So
// does the PDF of
// --render, titled with the job file's name.
TEST(Pictures, APdfHasItsTitleAuthorAndCreationDate) {
  if (!havePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
  TempDir d;
  d.write("a.txt", "the first file\n");
  d.write("b.txt", "the second file\n");
  d.write("caf\x82.txt", "a name in code page 437\n");
  // The title counts files that print, not names on the command line: the wildcard matches three
  // files and gives "a.txt (3 files)", while nosuch.txt is neither counted nor used as the first
  // name. Byte 0x82 is e acute in code page 437 and comes out as Unicode.
  struct Case {
    std::vector<std::string> files;
    const char* title;
  } cases[] = {
      {{"a.txt"}, "a.txt"},
      {{"caf\x82.txt"}, "caf\u00e9.txt"},
      {{"*.txt"}, "a.txt (3 files)"},
      {{"nosuch.txt", "b.txt", "a.txt"}, "b.txt (2 files)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    std::vector<std::string> args = {"-NoM", "--quiet", "-Dpdf:out.pdf"};
    args.insert(args.end(), c.files.begin(), c.files.end());
    // The times before and after the run bracket the creation date, which has whole seconds; both
    // bounds are inclusive because a run may start and end within one second.
    const std::time_t before = std::time(nullptr);
    std::string out;
    ASSERT_EQ(runTilo(d.path, args, &out), 0) << out;
    const std::time_t after = std::time(nullptr);
    const std::string info = commandOutput("pdfinfo -isodates '" + d.file("out.pdf") + "' 2>&1");
    EXPECT_EQ(infoLine(info, "Title"), c.title) << info;
    EXPECT_EQ(infoLine(info, "Author"), loginName());
    // Zeroed first, because strptime sets just the fields that its format names, and timegm then
    // reads them as UTC.
    std::tm made{};
    ASSERT_NE(strptime(infoLine(info, "CreationDate").c_str(), "%Y-%m-%dT%H:%M:%SZ", &made),
              nullptr)
        << info;
    EXPECT_GE(timegm(&made), before);
    EXPECT_LE(timegm(&made), after);
  }
  std::string out;
  ASSERT_EQ(runTilo(d.path, {"-NoM", "-Djob.pcl", "a.txt"}, &out), 0);
  // In a POSIX TZ value the sign is reversed: "-05:30" means east of Greenwich, so the PDF must
  // say +05'30'.
  setenv("TZ", "IST-05:30", 1);
  const int rendered = runTilo(d.path, {"--render", "job.pcl", "-Dpdf:job.pdf"}, &out);
  // Put back before the result is asserted, since a failed ASSERT leaves the test at once and
  // later tests would run in the wrong zone.
  setenv("TZ", "UTC", 1);
  ASSERT_EQ(rendered, 0) << out;
  const std::string info = commandOutput("pdfinfo '" + d.file("job.pdf") + "' 2>&1");
  EXPECT_EQ(infoLine(info, "Title"), "job.pcl");
  const std::string pdf = readFile(d.file("job.pdf"));
  const std::size_t date = pdf.find("/CreationDate (D:");
  ASSERT_NE(date, std::string::npos);
  // "/CreationDate (D:" has 17 characters and the date and time have 14 digits, so the offset
  // begins at 17 + 14 = 31. The eight characters taken from there include the closing parenthesis.
  EXPECT_EQ(pdf.substr(date + 31, 8), "+05'30')") << pdf.substr(date, 40);
}

// pdf:- puts the PDF on standard output and nothing else; it is made in the temporary directory
// and nothing of it stays there.
TEST(Pictures, APdfOnStandardOutputIsThePdfOfTheJob) {
  if (!havePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
  TempDir d;
  d.write("sample.txt", sampleText());
  std::string pdf;
  // TMPDIR is pointed at the test's own directory, so a temporary file left behind would show in
  // the listing that follows.
  ASSERT_EQ(
      runTilo(d.path, {"-NoM", "-Dpdf:-", "-C1", "-R1", "sample.txt"}, &pdf, {"TMPDIR=" + d.path}),
      0);
  EXPECT_EQ(filesIn(d.path), (std::vector<std::string>{"sample.txt"}));
  // The header must be the very first bytes; a message written to standard output ahead of the PDF
  // would fail here.
  ASSERT_EQ(pdf.substr(0, 5), "%PDF-");
  // Saved after the listing above, so that this copy is not taken for a file the program left; the
  // poppler tools then read it by name.
  d.write("out.pdf", pdf);
  const std::string info = commandOutput("pdfinfo '" + d.file("out.pdf") + "' 2>&1");
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  const std::string text = commandOutput("pdftotext '" + d.file("out.pdf") + "' - 2>&1");
  EXPECT_NE(text.find("the quick brown fox jumps over the lazy dog"), std::string::npos);
  // PNG sides are files: there is no standard output form of them.
  std::string out, err;
  EXPECT_EQ(runTilo(d.path, {"-NoM", "-Dpng:-", "sample.txt"}, &out, {}, &err), 5);
  EXPECT_NE(err.find("name a prefix"), std::string::npos) << err;
  EXPECT_EQ(out, "");
}

TEST(Pictures, AResidentFontIsSaidInOneLineBeforeCompleted) {
  TempDir d;
  d.write("a.txt", "Some words in a font that the printer is said to hold.\n");
  std::string out;
  ASSERT_EQ(runTilo(d.path, {"-NoM", "-R", "-Dpdf:a.pdf", "a.txt"}, &out), 0);
  EXPECT_EQ(out,
            "The job selects a font that it does not download (a resident font): the pictures "
            "show the built-in glyphs at 21.43 characters per inch\nCompleted\n");
}

// The last case names the input file as the PDF. Its contents are read back at the end, because
// the right exit code alone would not show that the input survived.
TEST(Pictures, PicturesThatCannotBeWrittenEndWithCode5AndLeaveNoFile) {
  struct Case {
    std::string device;
    std::string note;
  } cases[] = {
      {"pdf:missing/a.pdf", "Cannot write missing/a.pdf: No such file or directory"},
      {"png:missing/side", "Cannot write missing/side-1.png: No such file or directory"},
      {"pdf:", "name the PDF file: -Dpdf:FILE"},
      {"pdf:a.txt", "a.txt is also an input file; name another printer with -D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    TempDir d;
    d.write("a.txt", "x\n");
    std::string out, err;
    EXPECT_EQ(runTilo(d.path, {"-NoM", "-D" + c.device, "a.txt"}, &out, {}, &err), 5);
    EXPECT_EQ(err, kNoAccess + c.device + "\n" + c.note + "\n");
    EXPECT_EQ(out, "");
    EXPECT_EQ(filesIn(d.path), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(readFile(d.file("a.txt")), "x\n");
  }
}

TEST(Pictures, RenderTurnsAJobFileIntoPictures) {
  TempDir d;
  d.write("sample.txt", sampleText());
  std::string out;
  ASSERT_EQ(runTilo(d.path, {"-NoM", "-Djob.pcl", "sample.txt"}, &out), 0);
  // The expected picture is rendered in the test process from the same job file, so the command
  // has to match renderPng dot for dot.
  const std::vector<Picture> expected = renderPng(readFile(d.file("job.pcl")));
  ASSERT_EQ(expected.size(), 1u);
  ASSERT_EQ(runTilo(d.path, {"--render", "job.pcl", "-Dpng:side"}, &out), 0);
  EXPECT_EQ(out, "Completed\n");
  EXPECT_TRUE(readPicture(d.file("side-1.png")).grey == expected[0].grey);

  // A side per form feed, in the form asked for, the device named first or last.
  d.write("two.pcl", esc("~EHello\fWorld~E"));
  // One form feed separates two pages, so two-2.png must exist and two-3.png must not.
  ASSERT_EQ(runTilo(d.path, {"--render", "-Dpng8:two", "two.pcl"}, &out), 0);
  EXPECT_EQ(readPicture(d.file("two-2.png")).bitDepth, 8);
  EXPECT_FALSE(std::filesystem::exists(d.file("two-3.png")));
  ASSERT_EQ(runTilo(d.path, {"--render", "two.pcl", "-Dpdf:two.pdf"}, &out), 0);
  // Just the page count depends on poppler; the check is conditional here so that the rest of the
  // test still runs without it.
  if (havePoppler()) {
    const std::string info = commandOutput("pdfinfo '" + d.file("two.pdf") + "' 2>&1");
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  }

  // A job that needs a resident font is said so, as when it prints.
  ASSERT_EQ(runTilo(d.path, {"-NoM", "-R", "-Dresident.pcl", "sample.txt"}, &out), 0);
  ASSERT_EQ(runTilo(d.path, {"--render", "resident.pcl", "-Dpdf:resident.pdf"}, &out), 0);
  EXPECT_EQ(out.find("The job selects a font that it does not download"), 0u) << out;
  // "\nCompleted\n" is 11 characters; the leading newline proves that the word stands on a line of
  // its own after the font message.
  EXPECT_EQ(out.substr(out.size() - 11), "\nCompleted\n");
}

// The table covers three kinds of refusal: a job that cannot be read (1), pictures that cannot be
// written (5) and a command line of another form (4), which is the one that adds the usage line.
TEST(Pictures, RenderRefusesWhatItCannotDoAndLeavesNoFile) {
  const std::string usage =
      "Usage: tilo --render JOB.pcl -Dpdf:FILE | -Dpng:PREFIX | -Dpng8:PREFIX\n";
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string out;
  } cases[] = {
      {{"missing.pcl", "-Dpdf:out.pdf"}, 1, "Cannot read missing.pcl: No such file or directory\n"},
      {{"folder", "-Dpdf:out.pdf"}, 1, "Cannot read folder: Is a directory\n"},
      {{"job.pcl", "-Dpdf:none/out.pdf"},
       5,
       std::string(kNoAccess) + "pdf:none/out.pdf\nCannot write none/out.pdf: No such file or "
                                "directory\n"},
      {{"job.pcl", "-Dpdf:job.pcl"},
       5,
       std::string(kNoAccess) +
           "pdf:job.pcl\njob.pcl is the job file itself; name another file for the PDF\n"},
      {{"job.pcl", "-Dpng:"},
       5,
       std::string(kNoAccess) + "png:\nname the pictures: -Dpng:PREFIX makes PREFIX-1.png, ...\n"},
      {{"job.pcl"}, 4, "tilo --render: name a job file and a picture device\n" + usage},
      {{"-Dpdf:out.pdf"}, 4, "tilo --render: name a job file and a picture device\n" + usage},
      {{"job.pcl", "-DPRINTER"}, 4, "tilo --render: not a picture device: -DPRINTER\n" + usage},
      {{"job.pcl", "-Dpdf:out.pdf", "-C2"},
       4,
       "tilo --render: one job file and one picture device only, not also -C2\n" + usage},
      {{"job.pcl", "more.pcl", "-Dpdf:out.pdf"},
       4,
       "tilo --render: one job file and one picture device only, not also more.pcl\n" + usage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    TempDir d;
    d.write("job.pcl", esc("~EHello~E"));
    // Serves the case that names a directory as the job. It does not disturb the listing below,
    // since filesIn returns regular files and skips directories.
    std::filesystem::create_directory(d.file("folder"));
    std::vector<std::string> args = {"--render"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::string out, err;
    EXPECT_EQ(runTilo(d.path, args, &out, {}, &err), c.code);
    EXPECT_EQ(err, c.out);  // the messages of a run that fails are errors
    EXPECT_EQ(out, "");
    EXPECT_EQ(filesIn(d.path), std::vector<std::string>{"job.pcl"});
    // Matters most for -Dpdf:job.pcl, where the PDF would have taken the place of the job being
    // read.
    EXPECT_EQ(readFile(d.file("job.pcl")), esc("~EHello~E"));
  }
}

TEST(Pictures, HelpListsThePictureForms) {
  TempDir d;
  std::string out;
  ASSERT_EQ(runTilo(d.path, {"--help"}, &out), 0);
  // Looks for the forms as substrings, so the wording and layout of the help around them can
  // change freely.
  for (const char* form : {"-Dpdf:FILE", "-Dpng:PREFIX", "-Dpng8:PREFIX", "tilo --render JOB"}) {
    EXPECT_NE(out.find(form), std::string::npos) << form;
  }
}

}  // namespace
