#include "frame/printer_device.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "layout/pcl.h"
#include "platform/devices.h"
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
  openPrinter(*t);
  printAt(outputStream(*t), 1, 2, "x\ny");
  endJob(*t);
  EXPECT_EQ(readFile(dir.file("job.pcl")),
            esc("~E~&l0O~&l2A~&l0E~&l66F~&l0L~(10U~(s0p21.43h5.76v0s0b3T~*p1x2Yx\r\ny~E"));

  // A download goes out untranslated, between the set-up and the font selection.
  TestRun d;
  d->settings.deviceName = dir.file("download.pcl");
  openPrinter(*d);
  endJob(*d);
  std::string bytes = readFile(dir.file("download.pcl"));
  std::string setup = esc("~E~&l0O~&l2A~&l0E~&l66F~&l0L~*c16384D~)s64W");
  EXPECT_EQ(bytes.substr(0, setup.size()), setup);
  std::string end = esc("~(10U~(s0p21.43h5.76v0s0b3T~E");
  EXPECT_EQ(bytes.substr(bytes.size() - end.size()), end);
  // Per character its two commands and 16 + 48 bytes of data.
  EXPECT_EQ(bytes.size(), setup.size() + 64 + 256 * 64 + 10 * 11 + 90 * 12 + 156 * 13 + end.size());
}

TEST(PrinterDevice, DeviceThatCannotBeOpened) {
  TestRun t;
  t->settings.deviceName = "/nonexistent-dir/Printer";
  EXPECT_EQ(terminationCode([&] { openPrinter(*t); }), 5);
  EXPECT_STREQ(t->currentArg, "/nonexistent-dir/Printer");
}

TEST(PrinterDevice, WriteErrorsEndWithCode5) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  TestRun t;
  t->settings.deviceName = "/dev/full";
  openPrinter(*t);
  EXPECT_EQ(terminationCode([&] { endJob(*t); }), 5);
  EXPECT_STREQ(t->currentArg, "/dev/full");
}

TEST(PrinterDevice, OddAndEvenSidesSwitchTheStream) {
  struct Case {
    Sides sides;
    bool printFirst, printSecond;
  };
  const Case cases[] = {{Sides::OddOnly, true, false},
                        {Sides::EvenOnly, false, true},
                        {Sides::Both, true, true},
                        {Sides::DuplexSideEdge, true, true},
                        {Sides::DuplexTopEdge, true, true}};
  for (const Case& c : cases) {
    TestRun t;
    t->settings.sides = c.sides;
    t->seq.sideNumber = 1;
    selectOutputStream(*t);
    EXPECT_EQ(t->streams.output == &t->streams.printer, c.printFirst);
    t->seq.sideNumber = 2;
    selectOutputStream(*t);
    EXPECT_EQ(t->streams.output == &t->streams.printer, c.printSecond);
  }
}

}  // namespace
