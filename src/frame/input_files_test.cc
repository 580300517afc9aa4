#include "frame/input_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/text_file.h"
#include "tests/test_support.h"

namespace {

// The names nextInputFile opens for a list, in order, and what it reported.
struct Walk {
  std::vector<std::string> paths;
  std::vector<std::string> events;
};

Walk walk(const std::string& list) {
  TestRun t;
  RecordingView view;
  t->view = &view;
  t->files.fileSpecList = list;
  Walk w;
  while (TextFile* f = nextInputFile(*t)) {
    w.paths.push_back(t->files.inputPath);
    f->close();
  }
  w.events = view.events;
  return w;
}

TEST(InputFiles, WildcardsInTheByteOrderOfNames) {
  TempDir d;
  for (const char* name : {"b.txt", "a.txt", ".hidden.txt", "B.txt", "c.doc", "x[1].txt"}) {
    d.write(name, "x\n");
  }
  mkdir(d.file("dir.txt").c_str(), 0755);
  std::string p = d.path + "/";
  EXPECT_EQ(walk(p + "*.txt").paths,
            (std::vector<std::string>{p + ".hidden.txt", p + "B.txt", p + "a.txt", p + "b.txt",
                                      p + "x[1].txt"}));
  EXPECT_EQ(walk(p + "?.txt," + p + "c.*").paths,
            (std::vector<std::string>{p + "B.txt", p + "a.txt", p + "b.txt", p + "c.doc"}));
  EXPECT_EQ(walk(p + "x[1].txt " + p + "a.txt " + p + "a.txt").paths,
            (std::vector<std::string>{p + "x[1].txt", p + "a.txt", p + "a.txt"}));
}

TEST(InputFiles, NoMatchWarnsAndGoesOn) {
  TempDir d;
  d.write("a.txt", "x\n");
  mkdir(d.file("sub").c_str(), 0755);
  std::string p = d.path + "/";
  Walk w = walk(p + "sub " + p + "*.none");
  EXPECT_TRUE(w.paths.empty());
  EXPECT_EQ(w.events,
            (std::vector<std::string>{"specification " + p + "sub", "no matching files",
                                      "specification " + p + "*.none", "no matching files"}));
  w = walk(p + "*.none " + p + "a.txt");
  EXPECT_EQ(w.paths, std::vector<std::string>{p + "a.txt"});
  EXPECT_EQ(w.events.back(), "file " + p + "a.txt");
}

// A pipe, a device or a socket that a wildcard happens to match would keep the run waiting for
// input that never comes; named exactly, it is read as the user asked.
TEST(InputFiles, WildcardsMatchRegularFilesOnlyNamesExactlyAnyFile) {
  TempDir d;
  d.write("a.txt", "x\n");
  d.write("c.txt", "x\n");
  ASSERT_EQ(mkfifo(d.file("b.txt").c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/null", d.file("null.txt").c_str()), 0);
  ASSERT_EQ(symlink(d.file("a.txt").c_str(), d.file("link.txt").c_str()), 0);
  ASSERT_EQ(symlink(d.file("gone").c_str(), d.file("dangling.txt").c_str()), 0);
  // A writer keeps the pipe from blocking its opening, so that a wrong match shows as a path.
  const int writer = open(d.file("b.txt").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  std::string p = d.path + "/";
  struct Case {
    std::string list;
    std::vector<std::string> opened;
  } cases[] = {
      {p + "*.txt", {p + "a.txt", p + "c.txt", p + "link.txt"}},
      {p + "?.txt", {p + "a.txt", p + "c.txt"}},
      {p + "b.txt " + p + "null.txt " + p + "link.txt",
       {p + "b.txt", p + "null.txt", p + "link.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    EXPECT_EQ(walk(c.list).paths, c.opened);
  }
  close(writer);
}

TEST(InputFiles, FilesThatCannotBeOpenedAreSkipped) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  TempDir d;
  d.write("a.txt", "x\n");
  d.write("b.txt", "x\n");
  chmod(d.file("a.txt").c_str(), 0);
  EXPECT_EQ(walk(d.path + "/*.txt").paths, std::vector<std::string>{d.file("b.txt")});
}

TEST(InputFiles, SpecificationsWithBlanksAndQuotes) {
  TempDir d;
  d.write("my notes.txt", "x\n");
  d.write("it\"s.txt", "x\n");
  InputFiles files;
  appendFileSpec(files, d.file("my notes.txt") + "," + d.file("it\"s.txt"));
  EXPECT_EQ(walk(files.fileSpecList).paths,
            (std::vector<std::string>{d.file("my notes.txt"), d.file("it\"s.txt")}));
  EXPECT_EQ(makeInputPath("/doc/*.txt", "a.txt"), "/doc/a.txt");
  EXPECT_EQ(makeInputPath("*.txt", "a.txt"), "a.txt");
  EXPECT_EQ(makeInputPath("C:\\DOC\\*.TXT", "A.TXT"), "A.TXT");  // a backslash is no separator
}

TEST(InputFiles, ThePrintersOwnOutputIsNeverReadBack) {
  TempDir d;
  d.write("a.txt", "hello\n");
  std::string out;
  ASSERT_EQ(runTilo(d.path, {"-NoM", "-DPRINTER", "*"}, &out), 0);
  EXPECT_EQ(out, "Completed\n");
  std::string printed = readFile(d.file("PRINTER"));
  EXPECT_NE(printed.find("hello"), std::string::npos);
  EXPECT_EQ(printed.find("hello"), printed.rfind("hello"));
  EXPECT_EQ(printed.find("&p1X"), std::string::npos);  // no escape of the job printed as text
}

TEST(InputFiles, EachFileStartsANewBoxAndOptionallyASheet) {
  TestRun t;
  t->settings.breakOnNewFile = true;
  TempDir d;
  d.write("a", "x");
  d.write("b", "y");
  t->files.fileSpecList = d.file("a") + " " + d.file("b");
  ASSERT_NE(nextInputFile(*t), nullptr);
  EXPECT_FALSE(t->seq.newSheetPending);
  t->seq.boxNumber = 7;
  ASSERT_NE(nextInputFile(*t), nullptr);
  EXPECT_TRUE(t->seq.newSheetPending);
  EXPECT_EQ(t->seq.boxNumber, 0);
  EXPECT_EQ(t->files.findBlock.name, "b");
  EXPECT_EQ(t->files.findBlock.size, 1);
}

}  // namespace
