#include "highlight/highlight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>

#include "tests/pcl_reader.h"
#include "tests/styled_text.h"
#include "tests/test_support.h"

namespace {

using Lines = std::vector<std::string>;

struct Listing {
  JobResult result;
  PclJob pcl;
};

Listing highlighted(const std::vector<std::pair<std::string, std::string>>& files,
                    std::vector<std::string> options = {}) {
  static std::unique_ptr<Highlighter> library = makeSyntaxHighlighter();
  options.push_back("--highlight");
  Listing l;
  l.result = printJob(files, options, false, {},
                      [](::Run& run) { run.styles.highlighter = library.get(); });
  l.pcl = readPcl(l.result.bytes);
  return l;
}

TEST(SyntaxHighlighter, CListing) {
  Listing l = highlighted({{"count.c",
                            "#include <stdio.h>\n"
                            "/* A comment\n"
                            "   over two lines */\n"
                            "static int count(const char *s) {\n"
                            "  int n = 0;  // counts\n"
                            "  while (*s++) n++;\n"
                            "  return n;\n"
                            "}\n"}});
  ASSERT_EQ(l.result.code, 0);
  EXPECT_EQ(markedBoxLines(l.pcl), (Lines{
                                       "#include <stdio.h>",
                                       "_/* A comment_",
                                       "   _over two lines */_",
                                       "*static int *count(*const char **s) {",
                                       "  *int *n = 0;  _// counts_",
                                       "  *while *(*s++) n++;",
                                       "  *return *n;",
                                       "}",
                                   }));
}

TEST(SyntaxHighlighter, PythonListing) {
  Listing l = highlighted({{"twice.py",
                            "import sys\n"
                            "# a comment\n"
                            "def twice(x):\n"
                            "    \"\"\"Doubles x.\"\"\"\n"
                            "    if x is None:\n"
                            "        return 0\n"
                            "    return x * 2\n"}});
  ASSERT_EQ(l.result.code, 0);
  // The library takes a docstring for a comment, and "import" and "None" for styles of their own
  // (an import, a constant), which print regular.
  EXPECT_EQ(markedBoxLines(l.pcl), (Lines{
                                       "import sys",
                                       "_# a comment_",
                                       "*def *twice(x):",
                                       "    _\"\"\"Doubles x.\"\"\"_",
                                       "    *if *x *is *None:",
                                       "        *return *0",
                                       "    *return *x * 2",
                                   }));
}

// Input the tokeniser cannot make sense of prints every character once, where it prints
// without highlighting, and leaves the next file of the job as it is alone.
TEST(SyntaxHighlighter, BadInputPrintsEveryCharacterOnce) {
  std::mt19937 random(16);
  std::string binary;
  for (int i = 0; i < 20000; ++i) binary += static_cast<char>(random() % 256);
  std::string code;
  while (code.size() < 100000) code += "if (x) { y = \"s\" + 'c'; } /* c */ ";
  struct Case {
    const char* name;
    std::string file;
    std::string text;
  } cases[] = {
      {"binary bytes", "bin.c", binary},
      {"unterminated comment", "open.c", "int a;\n/* never closed\nint b;\n"},
      {"unterminated strings", "open.py", "s = \"never closed\nt = '''also\nx = 1\n"},
      {"a line of 100 000 characters", "long.c", code + "\nint after;\n"},
      {"a comment line past the whole-line limit", "huge.c",
       "// " + std::string(200000, 'z') + "\nint after;\n"},
      {"deep nesting", "deep.c", std::string(30000, '(') + std::string(30000, '{') + "\n"},
      {"control bytes and escapes", "ctl.c", "int\x1b x\x01;\x1b\x1b&d0D/*\x0e*/\x07\n"},
      {"no line end", "end.py", "def"},
  };
  const std::pair<std::string, std::string> next{"next.c", "int x; /* c */\n"};
  const Lines alone = markedBoxLines(highlighted({next}).pcl);
  ASSERT_EQ(alone, (Lines{"*int *x; _/* c */_"}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"-W", "-J"}}) {
      Listing l = highlighted({{c.file, c.text}}, options);
      JobResult plain = printJob({{c.file, c.text}}, options);
      ASSERT_EQ(l.result.code, 0);
      EXPECT_EQ(placedTexts(l.pcl), placedTexts(readPcl(plain.bytes)));
    }
    Listing both = highlighted({{c.file, c.text}, next}, {"-B"});
    ASSERT_EQ(both.result.code, 0);
    PclJob last;
    last.selections = both.pcl.selections;
    last.sheets = {both.pcl.sheets.back()};
    EXPECT_EQ(markedBoxLines(last), alone);
  }
}

// A line longer than a read is tokenised whole: a comment that begins in its first piece goes
// on in the others.
TEST(SyntaxHighlighter, CommentGoesOnThroughThePiecesOfALine) {
  Listing l = highlighted({{"a.c", "// " + std::string(30000, 'w') + " while\nwhile\n"}}, {"-W"});
  ASSERT_EQ(l.result.code, 0);
  std::size_t oblique = 0;
  std::string bold;
  for (const PclSheet& sheet : l.pcl.sheets) {
    for (const PclText& t : sheet.texts) {
      const TextStyle s = printedStyle(l.pcl, t);
      if (s == TextStyle::Oblique) oblique += std::count(t.text.begin(), t.text.end(), 'w');
      if (s == TextStyle::Bold) bold += t.text;
    }
  }
  EXPECT_EQ(oblique, 30000u + 1);
  EXPECT_EQ(bold, "while");
}

TEST(SyntaxHighlighter, LanguagesByNameInAnyCaseAndByFileName) {
  std::unique_ptr<Highlighter> h = makeSyntaxHighlighter();
  ASSERT_TRUE(h->ready(nullptr));
  for (const char* name : {"C", "c", "C++", "c++", "Python", "python", "Bash"}) {
    EXPECT_TRUE(h->hasLanguage(name)) << name;
  }
  for (const char* name : {"", "Nonesuch", "C+"}) EXPECT_FALSE(h->hasLanguage(name)) << name;
  struct Case {
    const char* path;
    const char* language;
    bool known;
  } cases[] = {{"/src/a.c", "", true}, {"dir/Makefile", "", true}, {"notes.txt", "", false},
               {"README", "", false},  {"notes.txt", "c", true},   {"x.py", "Nonesuch", false}};
  for (const Case& c : cases) EXPECT_EQ(h->beginFile(0, c.path, c.language), c.known) << c.path;
}

// The program loads the module only by a path, and says why when it cannot.
TEST(SyntaxHighlighter, ModuleLoading) {
  std::string why;
  std::unique_ptr<Highlighter> module = loadSyntaxHighlighter(TILO_HIGHLIGHT_MODULE_PATH);
  ASSERT_TRUE(module->ready(&why)) << why;
  EXPECT_TRUE(module->hasLanguage("C"));
  EXPECT_TRUE(module->beginFile(0, "a.c", ""));
  std::u16string text = u"int x;";
  TextStyle styles[6];
  module->styleLine(0, text, false, styles);
  EXPECT_EQ(styles[0], TextStyle::Bold);
  EXPECT_EQ(styles[4], TextStyle::Regular);

  for (const char* path : {"/no/such/dir/tilo-highlight.so", "tilo-highlight.so"}) {
    std::unique_ptr<Highlighter> missing = loadSyntaxHighlighter(path);
    EXPECT_FALSE(missing->ready(&why));
    EXPECT_EQ(why.rfind("Syntax highlighting cannot be loaded: ", 0), 0u) << why;
  }
}

// The built program with its module beside it, and a copy of it without.
TEST(SyntaxHighlighter, TheProgram) {
  TempDir d;
  d.write("a.c", "int main(void) { return 0; } // end\n");
  std::string out;
  ASSERT_EQ(runTilo(d.path, {"-NoM", "-Dout.pcl", "--highlight", "a.c"}, &out), 0) << out;
  const PclJob job = readPcl(readFile(d.file("out.pcl")));
  std::string marked;
  for (const PclText& t : job.sheets.at(0).texts) {
    const TextStyle s = printedStyle(job, t);
    const char* mark = s == TextStyle::Bold ? "*" : s == TextStyle::Oblique ? "_" : "";
    marked += mark + t.text + mark;
  }
  EXPECT_NE(marked.find("*int *main(*void*) { *return *0; } _// end_"), std::string::npos)
      << marked;
  EXPECT_EQ(runTilo(d.path, {"-NoM", "-Dnot.pcl", "--highlight=nonesuch", "a.c"}, &out), 4);
  EXPECT_EQ(out,
            "Bad - code;  enter TILO with no args for list\n--highlight=nonesuch\n"
            "No language of that name: the names are those of the syntax-highlighting library, "
            "such as C, C++, Python, Bash\n");
  EXPECT_FALSE(std::ifstream(d.file("not.pcl")).good());
  ASSERT_EQ(runTilo(d.path, {"--help"}, &out), 0);
  EXPECT_NE(out.find("--highlight=LANG"), std::string::npos);

  ASSERT_EQ(std::system(("cp " TILO_BINARY " " + d.file("tilo")).c_str()), 0);
  ASSERT_EQ(std::system(("cd " + d.path + " && ./tilo -NoM -Dplain.pcl a.c > /dev/null").c_str()),
            0);
  const int status = std::system(
      ("cd " + d.path + " && ./tilo -NoM -Dhl.pcl --highlight a.c > message.txt").c_str());
  EXPECT_EQ(WEXITSTATUS(status), 4);
  EXPECT_NE(readFile(d.file("message.txt")).find("Syntax highlighting cannot be loaded: "),
            std::string::npos);
}

}  // namespace
