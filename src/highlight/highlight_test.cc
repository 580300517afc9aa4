#include "highlight/highlight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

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
                                       "*#include <stdio.h>*",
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
  // The library takes a docstring for a comment, and "None" for a constant, which prints regular.
  EXPECT_EQ(markedBoxLines(l.pcl), (Lines{
                                       "*import *sys",
                                       "_# a comment_",
                                       "*def *twice(x):",
                                       "    _\"\"\"Doubles x.\"\"\"_",
                                       "    *if *x *is *None:",
                                       "        *return *0",
                                       "    *return *x * 2",
                                   }));
}

// A listing reads as an editor shows it: the words of the language bold, comments oblique, the
// rest (strings, numbers, names, attributes, library functions) regular. Each case is the first
// occurrence of its text in the fixture as a whole word, styled as the highlighter styles the
// file from its first line.
TEST(SyntaxHighlighter, FormsOfTheWordsOfListings) {
  const TextStyle B = TextStyle::Bold, O = TextStyle::Oblique, R = TextStyle::Regular;
  struct Case {
    const char* file;
    const char* language;
    const char* text;
    TextStyle form;
  } cases[] = {
      // A C header, read as C++.
      {"listing.h", "", "/* count.h", O},
      {"listing.h", "", "#ifndef", B},
      {"listing.h", "", "#define", B},
      {"listing.h", "", "#include", B},
      {"listing.h", "", "<stddef.h>", B},
      {"listing.h", "", "\"text.h\"", B},
      {"listing.h", "", "@p", O},
      {"listing.h", "", "<b>", O},
      {"listing.h", "", "extern", B},
      {"listing.h", "", "const", B},
      {"listing.h", "", "static", B},
      {"listing.h", "", "volatile", B},
      {"listing.h", "", "typedef", B},
      {"listing.h", "", "struct", B},
      {"listing.h", "", "size_t", B},
      {"listing.h", "", "countWords", R},
      {"listing.h", "", "restrict", R},
      // The same header as C, when the user names it.
      {"listing.h", "C", "restrict", B},
      {"listing.h", "C", "const", B},
      {"listing.h", "C", "#include", B},
      {"listing.h", "C", "<stddef.h>", B},
      // C++.
      {"listing.cc", "", "// Words", O},
      {"listing.cc", "", "#include", B},
      {"listing.cc", "", "<string>", B},
      {"listing.cc", "", "namespace", B},
      {"listing.cc", "", "constexpr", B},
      {"listing.cc", "", "100", R},
      {"listing.cc", "", "const", B},
      {"listing.cc", "", "\"words\"", R},
      {"listing.cc", "", "class", B},
      {"listing.cc", "", "final", B},
      {"listing.cc", "", "public", B},
      {"listing.cc", "", "nodiscard", R},
      {"listing.cc", "", "static", B},
      {"listing.cc", "", "std::size_t", B},
      {"listing.cc", "", "std::string", B},
      {"listing.cc", "", "noexcept", B},
      {"listing.cc", "", "mutable", B},
      {"listing.cc", "", "unsigned", B},
      // Python.
      {"listing.py", "", "\"\"\"Words", O},
      {"listing.py", "", "import", B},
      {"listing.py", "", "os", R},
      {"listing.py", "", "from", B},
      {"listing.py", "", "as", B},
      {"listing.py", "", "# Counts", O},
      {"listing.py", "", "def", B},
      {"listing.py", "", "None", R},
      {"listing.py", "", "if", B},
      {"listing.py", "", "not", B},
      {"listing.py", "", "raise", B},
      {"listing.py", "", "ValueError", R},
      {"listing.py", "", "\"no text\"", R},
      {"listing.py", "", "return", B},
      {"listing.py", "", "len", R},
      {"listing.py", "", "0x10", R},
      // A shell script.
      {"listing.sh", "", "#!/bin/sh", O},
      {"listing.sh", "", "set", B},
      {"listing.sh", "", "-eu", R},
      {"listing.sh", "", "export", B},
      {"listing.sh", "", "local", B},
      {"listing.sh", "", "for", B},
      {"listing.sh", "", "in", B},
      {"listing.sh", "", "*", R},
      {"listing.sh", "", ";", R},
      {"listing.sh", "", "do", B},
      {"listing.sh", "", "wc", R},
      {"listing.sh", "", "||", R},
      {"listing.sh", "", "exit", B},
      {"listing.sh", "", "echo", B},
      {"listing.sh", "", "done", B},
  };
  std::unique_ptr<Highlighter> h = makeSyntaxHighlighter();
  ASSERT_TRUE(h->ready(nullptr));
  auto isWordUnit = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.language + " " + c.text);
    const std::string path = std::string(TILO_SOURCE_DIR "/tests/data/") + c.file;
    ASSERT_TRUE(h->beginFile(0, path, c.language));
    std::istringstream file(readFile(path));
    const std::string text = c.text;
    std::string line;
    bool found = false;
    while (!found && std::getline(file, line)) {
      const std::u16string units(line.begin(), line.end());  // the fixtures are ASCII
      std::vector<TextStyle> styles(units.size());
      h->styleLine(0, units, false, styles.data());
      for (std::size_t at = line.find(text); at != std::string::npos && !found;
           at = line.find(text, at + 1)) {
        const std::size_t end = at + text.size();
        if ((isWordUnit(text.front()) && at > 0 && isWordUnit(line[at - 1])) ||
            (isWordUnit(text.back()) && end < line.size() && isWordUnit(line[end]))) {
          continue;
        }
        found = true;
        std::string forms;  // R, B or O for each unit of the text
        for (std::size_t i = at; i < end; ++i) forms += "RBO"[static_cast<int>(styles[i])];
        EXPECT_EQ(forms, std::string(text.size(), "RBO"[static_cast<int>(c.form)])) << line;
      }
    }
    EXPECT_TRUE(found);
  }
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

// The built program prints a header's storage classes and qualifiers in the bold form it sent,
// and reads the header as C++ also where another definition of the library's claims the name.
TEST(SyntaxHighlighter, TheProgramPrintsAHeader) {
  TempDir d;
  d.write("count.h", readFile(TILO_SOURCE_DIR "/tests/data/listing.h"));
  const std::string syntax = d.file("data/org.kde.syntax-highlighting/syntax");
  ASSERT_EQ(std::system(("mkdir -p " + syntax).c_str()), 0);
  d.write("data/org.kde.syntax-highlighting/syntax/notes.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE language>\n"
          "<language name=\"Header Notes\" version=\"1\" kateversion=\"5.0\" section=\"Other\" "
          "extensions=\"*.h\" priority=\"99\"><highlighting><contexts>"
          "<context name=\"Text\" attribute=\"Normal Text\" lineEndContext=\"#stay\"/>"
          "</contexts><itemDatas><itemData name=\"Normal Text\" defStyleNum=\"dsNormal\"/>"
          "</itemDatas></highlighting></language>\n");
  const std::vector<std::string> env = {"XDG_DATA_HOME=" + d.file("data")};
  std::string out;
  ASSERT_EQ(
      runTilo(d.path, {"-NoM", "-Dnotes.pcl", "--highlight=Header Notes", "count.h"}, &out, env), 0)
      << out;
  ASSERT_EQ(runTilo(d.path, {"-NoM", "-Dout.pcl", "--highlight", "count.h"}, &out, env), 0) << out;
  const PclJob job = readPcl(readFile(d.file("out.pcl")));
  ASSERT_EQ(job.fontIds.size(), 3u);  // the regular form, then the bold and the oblique
  const std::string bold = "~(" + std::to_string(job.fontIds[1]) + "X";
  std::vector<std::string> before;  // the selection in force at each printed "const"
  for (const PclSheet& sheet : job.sheets) {
    for (const PclText& t : sheet.texts) {
      for (std::size_t at = t.text.find("const"); at != std::string::npos;
           at = t.text.find("const", at + 1)) {
        before.push_back(t.font < 0 ? "" : job.selections[t.font]);
      }
    }
  }
  EXPECT_EQ(before, (std::vector<std::string>(3, bold)));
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
  std::string err;
  EXPECT_EQ(runTilo(d.path, {"-NoM", "-Dnot.pcl", "--highlight=nonesuch", "a.c"}, &out, {}, &err),
            4);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err,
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
      ("cd " + d.path + " && ./tilo -NoM -Dhl.pcl --highlight a.c 2> message.txt").c_str());
  EXPECT_EQ(WEXITSTATUS(status), 4);
  EXPECT_NE(readFile(d.file("message.txt")).find("Syntax highlighting cannot be loaded: "),
            std::string::npos);
}

}  // namespace
