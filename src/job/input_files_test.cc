#include "job/input_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "base/settings_block.h"
#include "platform/text_file.h"
#include "tests/pcl_reader.h"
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
  while (TextFile* f = nextInputFile(t->files, t->reader, t->streams, *t->view)) {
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

TEST(InputFiles, TheEntryOfTheFileOpenedLast) {
  TestRun t;
  TempDir d;
  d.write("a", "x");
  d.write("b", "yz");
  t->files.fileSpecList = d.file("a") + " " + d.file("b");
  ASSERT_NE(nextInputFile(t->files, t->reader, t->streams, *t->view), nullptr);
  EXPECT_EQ(t->files.findBlock.name, "a");
  TextFile* b = nextInputFile(t->files, t->reader, t->streams, *t->view);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(t->reader.inputFile, b);
  EXPECT_EQ(t->files.findBlock.name, "b");
  EXPECT_EQ(t->files.findBlock.size, 2);
  EXPECT_EQ(nextInputFile(t->files, t->reader, t->streams, *t->view), nullptr);
}

// Standard input replaced by fd while the object lives.
struct StandardInputFrom {
  int saved;
  explicit StandardInputFrom(int fd) : saved(dup(STDIN_FILENO)) {
    dup2(fd, STDIN_FILENO);
    close(fd);
  }
  ~StandardInputFrom() {
    dup2(saved, STDIN_FILENO);
    close(saved);
  }
};

// The texts of the in-box header lines of a job whose only header is "%fnm %fsz ...", in order.
std::vector<std::string> boxHeaders(const JobResult& job) {
  std::vector<std::string> found;
  for (const PclSheet& sheet : readPcl(job.bytes).sheets) {
    for (const PclText& t : sheet.texts) {
      if (t.text.starts_with("#")) found.push_back(t.text.substr(1));
    }
  }
  return found;
}

JobResult printWithBoxHeader(const std::vector<std::pair<std::string, std::string>>& files,
                             const std::vector<std::string>& options) {
  return printJob(files, options, true, [](char* block) {
    blankHeaderLines(block);
    const char header[] = "#%fnm %fsz %fda.%fmo.%fy4 %fhr:%fmn";
    std::memcpy(block + blockField(BlockFieldId::HeaderLines).offset + 5 * 80, header,
                sizeof header - 1);
  });
}

// A lone "-" reads standard input as one file among the others, named stdin, as old as the run
// (Tuesday 14 November 2023, 22:13 in the tests' clock), its size what was read of it so far.
TEST(InputFiles, StandardInputIsOneFile) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const std::string typed = "typed line\nanother\n";
  ASSERT_EQ(write(pipeFds[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  close(pipeFds[1]);
  StandardInputFrom in(pipeFds[0]);
  const JobResult job = printWithBoxHeader({{"a.txt", "from a\n"}}, {"-C2", "-R2", "-", "-"});
  ASSERT_EQ(job.code, 0);
  const std::vector<std::string> headers = boxHeaders(job);
  ASSERT_EQ(headers.size(), 2u) << "the second - is standard input at its end: an empty file";
  EXPECT_EQ(headers[0], "stdin 19 14.11.2023 22:13");
  EXPECT_TRUE(headers[1].starts_with("a.txt 7 ")) << headers[1];
  const std::string text = describeTexts(readPcl(job.bytes).sheets.at(0));
  EXPECT_NE(text.find(":typed line\n"), std::string::npos) << text;
  EXPECT_NE(text.find(":another\n"), std::string::npos) << text;
  EXPECT_NE(text.find(":from a\n"), std::string::npos) << text;
  EXPECT_NE(std::find(job.events.begin(), job.events.end(), "file -"), job.events.end())
      << "the view names standard input as it was given";
}

// A header printed while standard input is still being read shows the part read so far; the
// size grows box by box up to the whole.
TEST(InputFiles, StandardInputSizeIsWhatWasReadSoFar) {
  TempDir d;
  std::string text;
  for (int i = 0; text.size() < 300000; ++i) text += "line " + std::to_string(i) + "\n";
  d.write("big.txt", text);
  StandardInputFrom in(open(d.file("big.txt").c_str(), O_RDONLY | O_CLOEXEC));
  const JobResult job = printWithBoxHeader({}, {"-C5", "-R5", "-"});
  ASSERT_EQ(job.code, 0);
  const std::vector<std::string> headers = boxHeaders(job);
  ASSERT_GT(headers.size(), 10u);
  std::vector<long long> sizes;
  for (const std::string& h : headers) sizes.push_back(std::stoll(h.substr(h.find(' ') + 1)));
  EXPECT_GT(sizes.front(), 0);
  EXPECT_LT(sizes.front(), static_cast<long long>(text.size())) << "read all at once";
  EXPECT_TRUE(std::is_sorted(sizes.begin(), sizes.end()));
  EXPECT_EQ(sizes.back(), static_cast<long long>(text.size()));
}

// UTF-16, little-endian, with its byte order mark.
std::string utf16(const std::u16string& text) {
  std::string out = "\xff\xfe";
  for (char16_t c : text) {
    out += static_cast<char>(c & 0xff);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

// Standard input (a pipe) and the files it includes are read in the named set, as the files
// named are: UTF-16 here, whose units hold the bytes of a line feed, Ctrl-Z or a carriage return.
TEST(InputFiles, StandardInputAndIncludedFilesReadTheNamedSet) {
  TempDir d;
  d.write("inner.txt", utf16(u"inner \u00e9\u041a\u0d0a\n"));
  const std::string inner = d.file("inner.txt");
  const std::u16string include(inner.begin(), inner.end());
  const std::string piped = utf16(u"piped \u00e9 \u1a0d\r\n.IN " + include + u"\nend\n");
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  ASSERT_EQ(write(pipeFds[1], piped.data(), piped.size()), static_cast<ssize_t>(piped.size()));
  close(pipeFds[1]);
  StandardInputFrom in(pipeFds[0]);
  const JobResult job = printJob({}, {"--encoding=UTF-16", "-"}, false, [](char* block) {
    storeField(block, BlockFieldId::DotCommands, "D");
  });
  ASSERT_EQ(job.code, 0) << job.currentArg;
  EXPECT_EQ(firstBoxLines(readPcl(job.bytes)),
            (std::vector<std::string>{"piped \x82 ?", "inner \x82??", "end"}));
}

// The shown name of a spooled job replaces every file's own in the headers; a path added by
// name is one file whatever it holds.
TEST(InputFiles, ShownNameAndFilesAddedByName) {
  TempDir d;
  d.write("a,b c.txt", "x\n");
  d.write("-", "dash\n");
  InputFiles files;
  appendFileName(files, d.file("a,b c.txt"));
  EXPECT_EQ(walk(files.fileSpecList).paths, std::vector<std::string>{d.file("a,b c.txt")});
  EXPECT_EQ(firstFileName(files), "a,b c.txt");
  files.shownName = "My Notes";
  EXPECT_EQ(firstFileName(files), "My Notes");

  InputFiles dash;
  appendFileName(dash, "-");
  EXPECT_EQ(dash.fileSpecList, "\"./-\" ") << "the file named -, not standard input";
  EXPECT_FALSE(readsStandardInput(dash.fileSpecList));
  appendFileSpec(dash, "-");
  EXPECT_TRUE(readsStandardInput(dash.fileSpecList));
  EXPECT_EQ(firstFileName(dash), "stdin") << "./- is no file here";
  EXPECT_EQ(exactFileSpecs(dash.fileSpecList), std::vector<std::string>{"./-"});
}

}  // namespace
