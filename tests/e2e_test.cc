// The built program on real files in a temporary directory, its messages and exit status, and
// the PCL it wrote.
#include <gtest/gtest.h>

#include "tests/pcl_reader.h"
#include "tests/test_support.h"

namespace {

TEST(Program, NoFilesStillMakesAJob) {
  TempDir d;
  std::string out;
  ASSERT_EQ(runTilo(d.path, {"-NoM", "-DPRINTER"}, &out), 0);
  EXPECT_EQ(out, "Completed\n");
  std::string job = readFile(d.file("PRINTER"));
  std::string setup = esc("~E~&l0O~&l2A~&l0E~&l66F~&l0L~*c16384D~)s64W");
  EXPECT_EQ(job.substr(0, setup.size()), setup);
  EXPECT_EQ(job.substr(job.size() - 2), esc("~E"));
  EXPECT_EQ(readPcl(job).sheets.size(), 0u);
}

TEST(Program, PrintsTheSample) {
  TempDir d;
  std::string out;
  ASSERT_EQ(runTilo(d.path, {"-NoM", "-DPRINTER", TILO_SOURCE_DIR "/samples/sample.txt"}, &out), 0);
  EXPECT_EQ(out, "Completed\n");
  PclJob job = readPcl(readFile(d.file("PRINTER")));
  ASSERT_FALSE(job.sheets.empty());
  EXPECT_NE(describeTexts(job.sheets[0]).find("TILO sample text"), std::string::npos);
}

TEST(Program, BadOptionsEndBeforeAnythingIsOpened) {
  struct Case {
    const char* arg;
    int code;
    const char* message;
  };
  const Case cases[] = {
      {"-C9", 10, "-Ccols must be between 1 and 5"},
      {"-Q", 4, "Bad - code;  enter TILO with no args for list"},
      {"-MX100", 12, "-MXmargin: X must be L, R, T, or B"},
      {"-I99999999999", 2, "-Ifontid must be between 0 and 32767"},
  };
  for (const Case& c : cases) {
    TempDir d;
    std::string out;
    EXPECT_EQ(runTilo(d.path, {"-NoM", "-DPRINTER", c.arg}, &out), c.code) << c.arg;
    EXPECT_EQ(out, std::string(c.message) + "\n" + c.arg + "\n");
    EXPECT_EQ(readFile(d.file("PRINTER")), "") << "nothing opened for " << c.arg;
  }
}

TEST(Program, DeviceThatCannotBeOpened) {
  TempDir d;
  std::string out;
  EXPECT_EQ(runTilo(d.path, {"-NoM", "-D/no/such/dir/Printer"}, &out), 5);
  EXPECT_EQ(out, "Unable to access printer.  Use correct device with -D\n/no/such/dir/Printer\n");
  // A device name of the table replaced through the environment.
  EXPECT_EQ(runTilo(d.path, {"-NoM", "-DLpt1"}, &out, {"TILO_LPT1=" + d.file("lp.out")}), 0);
  EXPECT_EQ(out, "Completed\n");
  EXPECT_FALSE(readFile(d.file("lp.out")).empty());
}

TEST(Program, AFullDeviceIsNeverCompleted) {
  TempDir d;
  d.write("a.txt", "x\n");
  std::string out;
  EXPECT_EQ(runTilo(d.path, {"-NoM", "-D/dev/full", "a.txt"}, &out), 5);
  EXPECT_EQ(out, "Unable to access printer.  Use correct device with -D\n/dev/full\n");
}

TEST(Program, HelpVersionAndNoTerminal) {
  TempDir d;
  std::string out;
  EXPECT_EQ(runTilo(d.path, {"--help"}, &out), 0);
  EXPECT_EQ(out.rfind("Usage: tilo", 0), 0u);
  EXPECT_EQ(runTilo(d.path, {"--version"}, &out), 0);
  EXPECT_EQ(out, "tilo 3.3\n");
}

TEST(Program, WildcardsAndMissingFiles) {
  TempDir d;
  d.write("b.txt", "second\n");
  d.write("a.txt", "first\n");
  std::string out;
  ASSERT_EQ(runTilo(d.path, {"-NoM", "-DPRINTER", "*.txt", "none*.txt", "missing.txt"}, &out), 0);
  EXPECT_EQ(out, "Completed\n");
  PclJob job = readPcl(readFile(d.file("PRINTER")));
  std::string texts = describeTexts(job.sheets.at(0));
  EXPECT_LT(texts.find("first"), texts.find("second"));
}

TEST(Program, UserFontFile) {
  TempDir d;
  d.write("a.txt", "with our own font\n");
  std::string font = TILO_SOURCE_DIR "/tests/data/tilo-small.sfp";
  std::string out;
  ASSERT_EQ(runTilo(d.path, {"-NoM", "-DPRINTER", "-N" + font, "a.txt"}, &out), 0);
  std::string job = readFile(d.file("PRINTER"));
  std::string sfp = readFile(font);
  EXPECT_NE(job.find(esc("~*c16384D") + sfp + esc("~(16384X")), std::string::npos);
  // Resident: selected by its attributes, and the selection line is reported.
  ASSERT_EQ(runTilo(d.path, {"-NoM", "-DPRINTER", "-R", "-N" + font, "a.txt"}, &out), 0);
  EXPECT_EQ(out, "Font select: ←&l0O←(10U←(s1p25.00h4.80v0s0b3T\nCompleted\n");
  EXPECT_EQ(runTilo(d.path, {"-NoM", "-DPRINTER", "-Nnone.sfp", "a.txt"}, &out), 14);
  EXPECT_EQ(out, "-Nfilename - Can't open font filename\nnone.sfp\n");
  EXPECT_EQ(runTilo(d.path, {"-NoM", "-DPRINTER", "-Na.txt", "a.txt"}, &out), 15);
  EXPECT_EQ(out, "-Nfilename - filename not a font file\na.txt\n");
}

}  // namespace
