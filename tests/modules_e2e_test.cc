// The program with modules that are not what it needs: none, a file that is no shared object,
// and the fake modules that the build makes for these tests (tests/fake_modules), each copied
// under the names of the program's modules beside a copy of the program, where it looks first.
// Every run ends with its code and the module's fault in words, never with a crash, and a device
// name of a module's kind never becomes a file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/cups_server.h"
#include "tests/test_support.h"

namespace {

const std::string kUnableTo = "Unable to access printer.  Use correct device with -D\n";
const std::string kBadCode = "Bad - code;  enter TILO with no args for list\n";

bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The program in dir, run there.
CommandResult runIn(const TempDir& dir, const std::string& program,
                    const std::vector<std::string>& args) {
  std::string command = "cd '" + dir.path + "' && exec ./" + program;
  for (const std::string& arg : args) command += " '" + arg + "'";
  return runCommand({"/bin/sh", "-c", command}, std::chrono::seconds(20));
}

void copyFile(const std::string& from, const std::string& to) {
  ASSERT_EQ(std::system(("cp '" + from + "' '" + to + "'").c_str()), 0) << from;
}

// Why a module cannot be had with the fake in its place: `@` stands for the module's path, `#`
// for the part of it that the run needs.
struct Case {
  const char* fake;  // in TILO_FAKE_MODULES; "" none, "damaged" a text file
  const char* why;
};

const Case kCases[] = {
    {"", "@: cannot open shared object file: No such file or directory"},
    {"damaged", "@: file too short"},
    {"no-entry.so", "@ has no entry tiloModule: it is no module of tilo"},
    {"no-table.so", "@ gives no table"},
    {"old-revision.so",
     "@ is of revision 2 of the modules' door, and this tilo takes revision 3: it belongs to "
     "another build of tilo"},
    {"partial.so", "@ has no whole table of #"},
};

// A copy of the program in d with the fake under the name of each module, and the inputs.
void besideTheProgram(const TempDir& d, const std::string& program, const std::string& fake) {
  copyFile(program, d.file(program.substr(program.rfind('/') + 1)));
  d.write("a.txt", "a line\n");
  d.write("a.c", "int main(void) { return 0; }\n");
  d.write("job.pcl", "\033E");
  for (const char* module : {"tilo-pictures.so", "tilo-spooler.so", "tilo-highlight.so"}) {
    if (fake == "damaged") {
      d.write(module, "not a shared object\n");
    } else if (!fake.empty()) {
      copyFile(TILO_FAKE_MODULES "/" + fake, d.file(module));
    }
  }
}

std::string why(const Case& c, const std::string& path, const std::string& part) {
  std::string text = c.why;
  if (const std::size_t at = text.find('@'); at != std::string::npos) text.replace(at, 1, path);
  if (const std::size_t at = text.find('#'); at != std::string::npos) text.replace(at, 1, part);
  return text;
}

// Each module in turn missing, damaged, of no entry, no table, another revision or a table with
// a hole: the device does not open (code 5), --render ends with code 1, --highlight with code 4,
// each with the reason; no picture, no job file and no file of the device's name is made.
TEST(Modules, AModuleThatCannotBeHadIsRefusedWithItsReason) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(*c.fake ? c.fake : "missing");
    TempDir d;
    besideTheProgram(d, TILO_BINARY, c.fake);
    CommandResult r = runIn(d, "tilo", {"-NoM", "-Dpdf:out.pdf", "a.txt"});
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.output, kUnableTo + "pdf:out.pdf\ntilo-pictures.so cannot be loaded: " +
                            why(c, d.file("tilo-pictures.so"), "devices") + "\n");
    EXPECT_FALSE(exists(d.file("pdf:out.pdf")));
    EXPECT_FALSE(exists(d.file("out.pdf")));
#if TILO_HAVE_CUPS_DEVICE
    r = runIn(d, "tilo", {"-NoM", "-Dcups:laser", "a.txt"});
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.output, kUnableTo + "cups:laser\ntilo-spooler.so cannot be loaded: " +
                            why(c, d.file("tilo-spooler.so"), "devices") + "\n");
    EXPECT_FALSE(exists(d.file("cups:laser")));
#endif

    r = runIn(d, "tilo", {"--render", "job.pcl", "-Dpdf:rendered.pdf"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "tilo-pictures.so cannot be loaded: " +
                            why(c, d.file("tilo-pictures.so"), "the render command") + "\n");
    EXPECT_FALSE(exists(d.file("rendered.pdf")));

#ifdef TILO_HIGHLIGHT_MODULE_PATH
    r = runIn(d, "tilo", {"-NoM", "-Dout.pcl", "--highlight", "a.c"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.output, kBadCode + "--highlight\nSyntax highlighting cannot be loaded: " +
                            why(c, d.file("tilo-highlight.so"), "highlighting") + "\n");
    EXPECT_FALSE(exists(d.file("out.pcl")));
#endif
  }
}

// Modules of this revision that fail: one whose makers refuse with a reason, and one whose C++
// code throws, caught on its side of the door. The device's first failure is its note, --render
// ends with code 1; a highlighter that cannot be made is code 4, one that fails on a line ends
// the run with code 70. Both with their reason.
TEST(Modules, AModuleThatFailsEndsTheRunWithItsReason) {
  struct Failing {
    const char* fake;
    std::string device, render;
    int highlightCode;
    std::string highlight;
  } cases[] = {
      {"refuses.so",
       "tilo-pictures.so makes no device of this name: the fake module refuses every device",
       "tilo-pictures.so cannot render the job: the fake module refuses to render\n", 4,
       kBadCode + "--highlight\nSyntax highlighting cannot be loaded: the fake module refuses to "
                  "highlight\n"},
      {"throws.so", "the fake device broke while it wrote",
       "tilo-pictures.so cannot render the job: the fake module broke\n", 70,
       "tilo: Syntax highlighting failed: the fake highlighter broke on a line\n"},
  };
  for (const Failing& c : cases) {
    SCOPED_TRACE(c.fake);
    TempDir d;
    besideTheProgram(d, TILO_BINARY, c.fake);
    CommandResult r = runIn(d, "tilo", {"-NoM", "-Dpdf:out.pdf", "a.txt"});
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.output, kUnableTo + "pdf:out.pdf\n" + c.device + "\n");
    EXPECT_FALSE(exists(d.file("pdf:out.pdf")));
    EXPECT_FALSE(exists(d.file("out.pdf")));
    r = runIn(d, "tilo", {"--render", "job.pcl", "-Dpdf:rendered.pdf"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, c.render);
    EXPECT_FALSE(exists(d.file("rendered.pdf")));
#ifdef TILO_HIGHLIGHT_MODULE_PATH
    r = runIn(d, "tilo", {"-NoM", "-Dout.pcl", "--highlight", "a.c"});
    EXPECT_EQ(r.status, c.highlightCode);
    EXPECT_EQ(r.output, c.highlight);
#endif
  }
}

// The filter loads highlighting through the same loader and says what is wrong: a module that
// cannot be loaded leaves the job's --highlight out with a warning, and the job prints plain; one
// that fails while it works ends the job with an error line and code 1.
TEST(Modules, TheFilterRefusesAHighlightingModuleThatCannotBeHad) {
#if !defined(TILO_FILTER_BINARY) || !defined(TILO_HIGHLIGHT_MODULE_PATH)
  GTEST_SKIP() << "built without the CUPS filter or without syntax highlighting";
#else
  const std::string options = "tilo-options=--highlight=C";
  for (const char* fake : {"old-revision.so", "throws.so"}) {
    SCOPED_TRACE(fake);
    TempDir d;
    besideTheProgram(d, TILO_FILTER_BINARY, fake);
    const CommandResult r = runIn(d, "tilo-cups", {"1", "ann", "t", "1", options, "a.c"});
    const bool throws = std::string(fake) == "throws.so";
    EXPECT_EQ(r.status, throws ? 1 : 0);
    const std::string expected =
        throws
            ? "ERROR: tilo-cups: Syntax highlighting failed: the fake highlighter broke on a line\n"
            : "WARNING: tilo-options: --highlight=C is left out: Syntax highlighting cannot be "
              "loaded: " +
                  d.file("tilo-highlight.so") +
                  " is of revision 2 of the modules' door, and this tilo takes revision 3: it "
                  "belongs to another build of tilo\n";
    EXPECT_NE(r.output.find(expected), std::string::npos) << r.output;
  }
#endif
}

}  // namespace
