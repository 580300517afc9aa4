#include "job/printer_device.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "devices/devices.h"
#include "pcl/pcl.h"
#include "platform/devices.h"
#include "render/picture_device.h"
#include "tests/test_support.h"

namespace {

TEST(PrinterDevice, DeviceNamesLeadToTheirTargets) {
  unsetenv("TILO_LPT1");
  unsetenv("TILO_PRINTER");
  EXPECT_EQ(devicePath("PRINTER"), "PRINTER");
  EXPECT_EQ(devicePath("printer"), "PRINTER");
  EXPECT_EQ(devicePath("LPT1"), "/dev/lp0");
  EXPECT_EQ(devicePath("lpt3"), "/dev/lp2");
  EXPECT_EQ(devicePath("COM2"), "/dev/ttyS1");
  EXPECT_EQ(devicePath("Nul"), "/dev/null");
  EXPECT_EQ(devicePath("out/job.pcl"), "out/job.pcl");
  setenv("TILO_LPT1", "/tmp/lp.out", 1);
  EXPECT_EQ(devicePath("LPT1"), "/tmp/lp.out");
  setenv("TILO_PRINTER", "com1", 1);
  EXPECT_EQ(devicePath("PRINTER"), "/dev/ttyS0");
  unsetenv("TILO_LPT1");
  unsetenv("TILO_PRINTER");
}

TEST(PrinterDevice, OpenSendsTheSetUpAndEndResets) {
  TempDir dir;
  TestRun t;
  t->settings.deviceName = dir.file("job.pcl");
  t->settings.residentFont = true;  // the fixed font is in the printer: nothing is downloaded
  openPrinter(*t, t->files);
  printAt(t->outputStream(), 1, 2, "x\ny");
  endJob(*t);
  EXPECT_EQ(readFile(dir.file("job.pcl")),
            esc("~E~&l0O~&l2A~&l0E~&l66F~&l0L~(10U~(s0p21.43h5.76v0s0b3T~*p1x2Yx\r\ny~E"));

  // A download goes out untranslated, between the set-up and the font selection.
  TestRun d;
  d->settings.deviceName = dir.file("download.pcl");
  openPrinter(*d, d->files);
  endJob(*d);
  std::string bytes = readFile(dir.file("download.pcl"));
  std::string setup = esc("~E~&l0O~&l2A~&l0E~&l66F~&l0L~*c16384D~)s64W");
  EXPECT_EQ(bytes.substr(0, setup.size()), setup);
  std::string end = esc("~(10U~(s0p21.43h5.76v0s0b3T~E");
  EXPECT_EQ(bytes.substr(bytes.size() - end.size()), end);
  // Per character its two commands and 16 + 48 bytes of data.
  EXPECT_EQ(bytes.size(), setup.size() + 64 + 256 * 64 + 10 * 11 + 90 * 12 + 156 * 13 + end.size());
}

// Which devices write standard output is their kinds' to say: "-" itself and a PDF to "pdf:-",
// also where a TILO_ variable sends a name of the table; a longer name, a file, PNG sides, a
// printer on the network do not.
TEST(PrinterDevice, TheKindOfDeviceSaysWhetherItIsStandardOutput) {
  addPrinterDeviceKinds();
  addPictureDeviceKinds();
  Settings settings;
  for (const auto& [name, expected] :
       std::vector<std::pair<std::string, bool>>{{"-", true},
                                                 {"pdf:-", true},
                                                 {"-x", false},
                                                 {"png:-", false},
                                                 {"pdf:a.pdf", false},
                                                 {"socket://127.0.0.1", false},
                                                 {"PRINTER", false},
                                                 {"out.pcl", false}}) {
    settings.deviceName = name;
    EXPECT_EQ(jobOnStandardOutput(settings), expected) << name;
  }
  setenv("TILO_LPT2", "-", 1);
  settings.deviceName = "lpt2";
  EXPECT_TRUE(jobOnStandardOutput(settings));
  unsetenv("TILO_LPT2");
  EXPECT_FALSE(jobOnStandardOutput(settings));
}

TEST(PrinterDevice, DeviceThatCannotBeOpened) {
  TestRun t;
  t->settings.deviceName = "/nonexistent-dir/Printer";
  const Termination end = terminationOf([&] { openPrinter(*t, t->files); });
  EXPECT_EQ(end.code, 5);
  EXPECT_EQ(end.context, "/nonexistent-dir/Printer");
}

bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// A port whose device node is missing must not become a regular file that swallows the job.
TEST(PrinterDevice, PortsOfTheTableAreOpenedNeverCreated) {
  TempDir dir;
  mkdir(dir.file("a-directory").c_str(), 0755);
  const std::string missing = dir.file("missing");
  struct Case {
    const char* name;
    const char* variable;
    std::string target;
    std::string note;  // empty: the job opens (a file that is created)
  } cases[] = {
      {"LPT1", "TILO_LPT1", missing,
       "LPT1 is " + missing + ", which does not exist; name the printer with -D or set TILO_LPT1"},
      {"lpt2", "TILO_LPT2", missing,
       "LPT2 is " + missing + ", which does not exist; name the printer with -D or set TILO_LPT2"},
      {"LPT3", "TILO_LPT3", missing,
       "LPT3 is " + missing + ", which does not exist; name the printer with -D or set TILO_LPT3"},
      {"COM1", "TILO_COM1", missing,
       "COM1 is " + missing + ", which does not exist; name the printer with -D or set TILO_COM1"},
      {"Com2", "TILO_COM2", missing,
       "COM2 is " + missing + ", which does not exist; name the printer with -D or set TILO_COM2"},
      {"LPT1", "TILO_LPT1", dir.file("a-directory"),
       "LPT1 is " + dir.file("a-directory") +
           ": Is a directory; name the printer with -D or set TILO_LPT1"},
      {"PRINTER", "TILO_PRINTER", missing, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " as " + c.target);
    setenv(c.variable, c.target.c_str(), 1);
    TestRun t;
    t->settings.deviceName = c.name;
    t->settings.residentFont = true;
    const Termination end = terminationOf([&] {
      openPrinter(*t, t->files);
      endJob(*t);
    });
    unsetenv(c.variable);
    if (c.note.empty()) {
      EXPECT_EQ(end.code, -1);
      EXPECT_FALSE(readFile(c.target).empty());
      unlink(c.target.c_str());
      continue;
    }
    EXPECT_EQ(end.code, 5);
    EXPECT_EQ(end.context, c.name);
    EXPECT_EQ(end.note, c.note);
    EXPECT_EQ(terminationOutput(end), "Unable to access printer.  Use correct device with -D\n" +
                                          std::string(c.name) + "\n" + c.note + "\n");
    EXPECT_FALSE(exists(missing)) << "a file was created for the port";
  }
}

// Opening the device empties it: a device that is one of the files the job reads is refused
// before that, whatever name, link or wildcard leads to it. Only the program's own file
// PRINTER may be matched by a wildcard: that match is skipped when it comes.
TEST(PrinterDevice, ADeviceThatIsAlsoAnInputIsRefused) {
  const std::string kText = "notes that must not be lost\n";
  TempDir dir;
  const std::string notes = dir.file("notes.txt");
  struct Case {
    const char* what;
    std::string device;
    std::string inputs;
    std::string font;
    std::string named;  // the input named in the note; empty: not refused
  } cases[] = {
      {"the same name", notes, notes, "", notes},
      {"another spelling", dir.path + "/./notes.txt", dir.file("b.txt") + "," + notes, "", notes},
      {"a link to the input", dir.file("link"), notes, "", notes},
      {"a hard link", dir.file("hard"), notes, "", notes},
      {"the font file", notes, dir.file("b.txt"), notes + "   ", notes},
      {"a wildcard match", notes, dir.path + "/*.txt", "", notes},
      {"a wildcard match of a link", dir.file("link"), dir.path + "/n*", "", notes},
      {"the own output file", "PRINTER", dir.path + "/*", "", ""},
      {"a character device", "/dev/null", "/dev/null", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("notes.txt", kText);
    dir.write("b.txt", "b\n");
    unlink(dir.file("link").c_str());
    unlink(dir.file("hard").c_str());
    ASSERT_EQ(symlink(notes.c_str(), dir.file("link").c_str()), 0);
    ASSERT_EQ(link(notes.c_str(), dir.file("hard").c_str()), 0);
    TestRun t;
    t->settings.deviceName = c.device;
    t->settings.residentFont = true;
    appendFileSpec(t->files, c.inputs);
    std::strcpy(t->settings.userFontFile, c.font.empty() ? " " : c.font.c_str());
    const Termination end = terminationOf([&] { openPrinter(*t, t->files); });
    if (c.named.empty()) {
      EXPECT_EQ(end.code, -1);
      continue;
    }
    EXPECT_EQ(end.code, 5);
    EXPECT_EQ(end.context, c.device);
    EXPECT_EQ(end.note, c.named + " is also an input file; name another printer with -D");
    EXPECT_EQ(t.bytes(), "") << "the job was started";
    EXPECT_EQ(readFile(notes), kText);
  }
}

TEST(PrinterDevice, WriteErrorsEndWithCode5) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  TestRun t;
  t->settings.deviceName = "/dev/full";
  openPrinter(*t, t->files);
  const Termination end = terminationOf([&] { endJob(*t); });
  EXPECT_EQ(end.code, 5);
  EXPECT_EQ(end.context, "/dev/full");
}

}  // namespace

namespace {

// A device of a kind of its own, as further kinds are added: it keeps what it is given and ends
// as the test says.
struct KeptJob {
  std::string bytes;
  bool arrives = true;
} keptJob;

class KeepingDevice : public Device {
 public:
  explicit KeepingDevice(const std::string& name) : Device(name) {}
  bool open() override { return true; }
  bool write(const char* data, std::size_t n) override {
    keptJob.bytes.append(data, n);
    return true;
  }
  bool end() override {
    if (!keptJob.arrives) setNote("the far end took only a part of the job");
    return keptJob.arrives;
  }
  std::string receipt() const override { return "Job 12 on " + name().substr(5); }
};

TEST(PrinterDevice, TheDeviceSaysWhetherTheJobArrivedBeforeCompleted) {
  addDeviceKind({"keep:", [](const std::string& name) -> std::unique_ptr<Device> {
                   return std::make_unique<KeepingDevice>(name);
                 }});
  keptJob = {};
  JobResult r = printJob({{"a.txt", "hello\n"}}, {"-Dkeep:queue"});
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(keptJob.bytes.find("hello"), std::string::npos);
  EXPECT_EQ(keptJob.bytes.substr(keptJob.bytes.size() - 2),
            "\x1b"
            "E");
  EXPECT_EQ(r.lines, "Job 12 on queue\n");  // told before "Completed"

  // A name of the table that its variable sends to a device of an added kind.
  keptJob = {};
  setenv("TILO_LPT2", "keep:elsewhere", 1);
  r = printJob({{"a.txt", "hello\n"}}, {"-DLPT2"});
  unsetenv("TILO_LPT2");
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(keptJob.bytes.find("hello"), std::string::npos);
  EXPECT_EQ(r.lines, "Job 12 on elsewhere\n");

  keptJob = {};
  keptJob.arrives = false;
  r = printJob({{"a.txt", "hello\n"}}, {"-Dkeep:queue"});
  EXPECT_EQ(r.code, 5);
  EXPECT_EQ(r.currentArg, "keep:queue");
  EXPECT_EQ(r.note, "the far end took only a part of the job");
  EXPECT_EQ(r.lines, "");
}

// A job that fails while it prints ends with the screen's end first, and only then is the job
// abandoned on its device (which may wait for the device), as the run's end has always shown.
std::vector<std::string> endOrder;

class AbandonedDevice : public KeepingDevice {
 public:
  using KeepingDevice::KeepingDevice;
  void abandon() override {
    endOrder.push_back("abandoned");
    KeepingDevice::abandon();
  }
};

TEST(PrinterDevice, TheViewHearsOfTheEndBeforeTheJobIsAbandoned) {
  addDeviceKind({"abandoned:", [](const std::string& name) -> std::unique_ptr<Device> {
                   return std::make_unique<AbandonedDevice>(name);
                 }});
  struct EndView : JobView {
    void runEnds(int code) override { endOrder.push_back("ends " + std::to_string(code)); }
  } view;
  keptJob = {};
  endOrder.clear();
  const JobResult r = printJob(
      {{"a.txt", "some text\n.XX\n"}}, {"-Dabandoned:x"}, false,
      [](char* block) { storeField(block, BlockFieldId::DotCommands, "D"); },
      [&](::Run& run) { run.view = &view; });
  EXPECT_EQ(r.code, 16);
  EXPECT_EQ(endOrder, (std::vector<std::string>{"ends 16", "abandoned"}));
}

}  // namespace
