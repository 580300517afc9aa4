// What `cmake --install` puts where, and the man page: every option of --help and every
// termination message is in it, and it renders without a warning.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <sstream>

#include "base/termination.h"
#include "job/command_line.h"
#include "tests/cups_server.h"
#include "tests/print_listener.h"
#include "tests/test_support.h"

namespace {

const std::string kManPage = TILO_SOURCE_DIR "/doc/tilo.1";
const std::string kCompletion = TILO_SOURCE_DIR "/packaging/bash-completion/tilo";

bool executable(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXOTH) != 0;
}

TEST(Install, TheTreeUnderAPrefix) {
  TempDir prefix;
  const CommandResult r = runCommand(
      {TILO_CMAKE, "--install", TILO_BUILD_DIR, "--prefix", prefix.path}, std::chrono::seconds(60));
  ASSERT_TRUE(r.ok()) << r.output;
  EXPECT_TRUE(executable(prefix.file("bin/tilo")));
  EXPECT_EQ(runCommand({prefix.file("bin/tilo"), "--version"}).output, "tilo 3.3\n");
  EXPECT_EQ(readFile(prefix.file("share/man/man1/tilo.1")), readFile(kManPage));
  EXPECT_EQ(readFile(prefix.file("share/bash-completion/completions/tilo")), readFile(kCompletion));
  // The modules lie in lib/tilo, where the installed program finds each of them: the pictures
  // for a device and for --render, highlighting, the spooler (whose own word is that the name
  // has no queue).
  EXPECT_FALSE(readFile(prefix.file("lib/tilo/tilo-pictures.so")).empty());
  prefix.write("a.txt", "a line\n");
  const CommandResult pictures = runCommand(
      {prefix.file("bin/tilo"), "-NoM", "-Dpdf:" + prefix.file("a.pdf"), prefix.file("a.txt")});
  EXPECT_EQ(pictures.output, "1 file, 1 page on 1 sheet, 1 side\nCompleted\n");
  EXPECT_EQ(readFile(prefix.file("a.pdf")).substr(0, 5), "%PDF-");
  ASSERT_TRUE(runCommand({prefix.file("bin/tilo"), "-NoM", "-D" + prefix.file("a.pcl"),
                          prefix.file("a.txt")})
                  .ok());
  const CommandResult rendered = runCommand(
      {prefix.file("bin/tilo"), "--render", prefix.file("a.pcl"), "-Dpng:" + prefix.file("side")});
  EXPECT_TRUE(rendered.ok()) << rendered.output;
  EXPECT_EQ(readFile(prefix.file("side-1.png")).substr(1, 3), "PNG");
#ifdef TILO_HIGHLIGHT_MODULE_PATH
  prefix.write("a.c", "int main(void) { return 0; }\n");
  const CommandResult highlighted = runCommand({prefix.file("bin/tilo"), "-NoM", "--highlight",
                                                "-D" + prefix.file("c.pcl"), prefix.file("a.c")});
  EXPECT_EQ(highlighted.output, "1 file, 1 page on 1 sheet, 1 side\nCompleted\n");
  // "int" and "return" in the bold form, selected by its ID.
  EXPECT_NE(readFile(prefix.file("c.pcl")).find("\x1b(16385X"), std::string::npos);
#endif
#if TILO_HAVE_CUPS_DEVICE
  EXPECT_FALSE(readFile(prefix.file("lib/tilo/tilo-spooler.so")).empty());
  const CommandResult spooler =
      runCommand({prefix.file("bin/tilo"), "-NoM", "-Dcups:", prefix.file("a.txt")});
  EXPECT_EQ(spooler.status, 5);
  EXPECT_NE(spooler.output.find("\ncups: names no queue"), std::string::npos) << spooler.output;
  EXPECT_TRUE(executable(prefix.file("lib/cups/filter/tilo-cups")));
  EXPECT_EQ(runCommand({prefix.file("lib/cups/filter/tilo-cups")}).output,
            "ERROR: Usage: " + prefix.file("lib/cups/filter/tilo-cups") +
                " job-id user title copies options [file]\n");
  EXPECT_EQ(readFile(prefix.file("share/ppd/tilo/tilo.ppd")),
            readFile(TILO_SOURCE_DIR "/packaging/tilo.ppd"));
  EXPECT_EQ(readFile(prefix.file("share/ppd/tilo/tilo-pdf.ppd")),
            readFile(TILO_SOURCE_DIR "/packaging/tilo-pdf.ppd"));
#endif
#if TILO_HAVE_PRINTER_APP
  EXPECT_TRUE(executable(prefix.file("bin/tilo-printer-app")));
  EXPECT_EQ(runCommand({prefix.file("bin/tilo-printer-app"), "--version"}).output, "3.3\n");
  EXPECT_EQ(readFile(prefix.file("share/man/man1/tilo-printer-app.1")),
            readFile(TILO_SOURCE_DIR "/doc/tilo-printer-app.1"));
#endif
}

// Settings saved in the user's file are still the settings after the program is installed
// again over itself.
TEST(Install, AUsersSavedSettingsSurviveAReinstall) {
  TempDir prefix;
  const std::vector<std::string> install = {TILO_CMAKE, "--install", TILO_BUILD_DIR, "--prefix",
                                            prefix.path};
  ASSERT_TRUE(runCommand(install, std::chrono::seconds(60)).ok());
  const std::vector<std::string> env = {"XDG_CONFIG_HOME=" + prefix.file("config")};
  const std::string tilo = prefix.file("bin/tilo");
  const CommandResult saved = runCommand({tilo, "-D" + prefix.file("saved.pcl"), "-NoM", "--save"},
                                         std::chrono::seconds(10), env);
  EXPECT_EQ(saved.output, "Settings saved in " + prefix.file("config/tilo/settings") + "\n");
  ASSERT_TRUE(runCommand(install, std::chrono::seconds(60)).ok());
  prefix.write("a.txt", "a line\n");
  const CommandResult printed =
      runCommand({tilo, prefix.file("a.txt")}, std::chrono::seconds(10), env);
  EXPECT_EQ(printed.output, "1 file, 1 page on 1 sheet, 1 side\nCompleted\n");
  EXPECT_NE(readFile(prefix.file("saved.pcl")).find("a line"), std::string::npos);
}

// The installed filter finds the program's modules where the installed program does: a job of
// a queue on the installed PPD highlights its text, and the log tells of each font once.
TEST(Install, TheInstalledFilterHighlightsThroughTheSpooler) {
#if !TILO_HAVE_CUPS_DEVICE || !defined(TILO_HIGHLIGHT_MODULE_PATH)
  GTEST_SKIP() << "built without the CUPS filter or without syntax highlighting";
#else
  SKIP_WITHOUT_CUPSD();
  TempDir prefix;
  ASSERT_EQ(chmod(prefix.path.c_str(), 0755), 0);  // the spooler's account runs the filter there
  const CommandResult r = runCommand(
      {TILO_CMAKE, "--install", TILO_BUILD_DIR, "--prefix", prefix.path}, std::chrono::seconds(60));
  ASSERT_TRUE(r.ok()) << r.output;
  PrintListener printer;
  ASSERT_TRUE(printer.ok()) << printer.error();
  CupsServer cups;
  ASSERT_TRUE(cups.ok()) << cups.error();
  ASSERT_TRUE(cups.addFilterLink("tilo-cups", prefix.file("lib/cups/filter/tilo-cups")));
  ASSERT_TRUE(cups.addQueue("laser", printer.uri(), prefix.file("share/ppd/tilo/tilo.ppd")).ok());
  prefix.write("hello.c", "int main(void) {\n  return 0;  /* done */\n}\n");
  chmod(prefix.file("hello.c").c_str(), 0644);
  std::string lp;
  const int id =
      cups.submit("laser", prefix.file("hello.c"), {"-o", "tilo-options=--highlight=C"}, &lp);
  ASSERT_GT(id, 0) << lp;
  const JobEnd end = cups.waitForJob(id, std::chrono::seconds(30));
  EXPECT_TRUE(end.completed()) << end.state << " " << end.message << "\n" << cups.errorLog();
  std::vector<std::string> fonts;
  for (const std::string& line : cups.jobLog(id)) {
    const std::size_t at = line.find("] Sending the ");
    if (at != std::string::npos) fonts.push_back(line.substr(at + 2));
  }
  const std::vector<std::string> expected = {
      "Sending the TILO Portrait Fixed Space font to the printer",
      "Sending the TILO Portrait Fixed Space Bold font to the printer",
      "Sending the TILO Portrait Fixed Space Oblique font to the printer"};
  EXPECT_EQ(fonts, expected) << cups.errorLog();
  ASSERT_TRUE(printer.waitForEnded(1)) << cups.errorLog();
  EXPECT_NE(printer.firstJob().find("return"), std::string::npos);
  // prettyprint: the same highlighting, in the language of the document's name, and the lines
  // numbered.
  const int pretty = cups.submit("laser", prefix.file("hello.c"), {"-o", "prettyprint"}, &lp);
  ASSERT_GT(pretty, 0) << lp;
  EXPECT_TRUE(cups.waitForJob(pretty, std::chrono::seconds(30)).completed()) << cups.errorLog();
  ASSERT_TRUE(printer.waitForEnded(2)) << cups.errorLog();
  const std::string numbered = printer.connections()[1].bytes;
  EXPECT_NE(numbered.find("return"), std::string::npos);
  for (const char* number : {"Y1\x1b", "Y2\x1b", "Y3\x1b"}) {  // each at a place of its own
    EXPECT_NE(numbered.find(number), std::string::npos) << number;
    EXPECT_EQ(printer.firstJob().find(number), std::string::npos) << number;
  }
  std::vector<std::string> prettyFonts;
  for (const std::string& line : cups.jobLog(pretty)) {
    const std::size_t at = line.find("] Sending the ");
    if (at != std::string::npos) prettyFonts.push_back(line.substr(at + 2));
  }
  EXPECT_EQ(prettyFonts, expected) << cups.errorLog();
#endif
}

// A line of a font macro (.BI, .BR, .IR and the others) as it prints: its arguments, quoted
// or not, joined with no blank between them.
std::string joinedArguments(const std::string& line) {
  std::string out;
  for (std::size_t i = line.find(' '); i < line.size();) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i == line.size()) break;
    if (line[i] == '"') {
      const std::size_t end = std::min(line.find('"', i + 1), line.size());
      out += line.substr(i + 1, end - i - 1);
      i = end + 1;
    } else {
      const std::size_t end = std::min(line.find(' ', i), line.size());
      out += line.substr(i, end - i);
      i = end;
    }
  }
  return out;
}

// The page's text with the roff it uses undone: the font macros, font changes, hyphens, the
// zero-width guard.
std::string manText() {
  std::string text;
  std::istringstream in(readFile(kManPage));
  for (std::string line; std::getline(in, line);) {
    const std::string macro = line.substr(0, 4);
    for (const char* joining : {".BI ", ".IB ", ".BR ", ".RB ", ".IR ", ".RI "}) {
      if (macro == joining) line = macro + joinedArguments(line);
    }
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] != '\\' || i + 1 == line.size()) {
        text += line[i];
        continue;
      }
      const char next = line[++i];
      if (next == 'f') {
        ++i;  // \fB, \fI, \fR, \fP
      } else if (next == '-') {
        text += '-';
      } else if (next == 'e') {
        text += '\\';
      } else if (next != '&') {
        text += '\\';
        text += next;
      }
    }
    text += '\n';
  }
  return text;
}

// The options as --help writes them: every word that starts with a dash, "-NoO/-NoE" as two.
std::vector<std::string> helpOptions() {
  std::vector<std::string> options;
  std::istringstream in(usageText());
  for (std::string word; in >> word;) {
    if (word[0] != '-') continue;
    for (std::size_t at = 0; at < word.size();) {
      const std::size_t slash = std::min(word.find('/', at), word.size());
      options.push_back(word.substr(at, slash - at));
      at = slash + 1;
    }
  }
  return options;
}

TEST(ManPage, NamesEveryOptionOfHelpAndEveryMessage) {
  const std::string text = manText();
  ASSERT_FALSE(text.empty()) << kManPage;
  const std::vector<std::string> options = helpOptions();
  EXPECT_GE(options.size(), 40u);
  for (const std::string& option : options) {
    // As a word of its own: followed by no more of an option's letters.
    bool found = false;
    for (std::size_t at = text.find(option); at != std::string::npos && !found;
         at = text.find(option, at + 1)) {
      const char after = at + option.size() < text.size() ? text[at + option.size()] : ' ';
      found = !std::isalnum(static_cast<unsigned char>(after));
    }
    EXPECT_TRUE(found) << option << " is not in the man page";
  }
  for (int code = 0; code < 256; ++code) {
    const std::string message = terminationMessage(code);
    if (message == "No message") continue;
    std::string trimmed = message.substr(0, message.find_last_not_of(' ') + 1);
    EXPECT_NE(text.find(".B " + std::to_string(code) + "\n" + trimmed + "\n"), std::string::npos)
        << code << " " << message;
  }
  for (const char* device : {"PRINTER", "LPT1", "COM2", "NUL", "socket://", "cups:", "TILO_LPT1",
                             "CUPS_SERVER", "tilo-options", "number-up", "page-set"}) {
    EXPECT_NE(text.find(device), std::string::npos) << device;
  }
}

// The man page's date, its synopsis of --render, every dot command and header variable, the
// environment that the program reads and the files it installs.
TEST(ManPage, TellsTheDotCommandsHeaderVariablesEnvironmentAndFiles) {
  const std::string page = readFile(kManPage);
  const std::string title = page.substr(0, page.find('\n'));
  EXPECT_TRUE(std::regex_match(
      title,
      std::regex(R"(\.TH TILO 1 "[0-9]{4}-[0-9]{2}-[0-9]{2}" "tilo [0-9.]+" "User Commands")")))
      << title;
  const std::string text = manText();
  auto section = [&](const std::string& name) {
    const std::size_t at = text.find(".SH " + name + "\n");
    EXPECT_NE(at, std::string::npos) << name;
    return at == std::string::npos ? std::string() : text.substr(at, text.find(".SH", at + 1) - at);
  };
  EXPECT_NE(section("SYNOPSIS").find("tilo --render"), std::string::npos);
  const std::string dots = section("DOT COMMANDS");
  for (const char* keyword :
       {"B",  "BM", "C",  "CO", "DN", "E", "F",  "FN", "G", "H", "IN", "J",  "LD", "LM", "MB",
        "ML", "MR", "MT", "O",  "PA", "R", "RM", "RO", "S", "T", "TM", "US", "W",  "WW", "Z"}) {
    const std::string dotted = std::string(".") + keyword;
    bool found = false;
    for (std::size_t at = dots.find(dotted); at != std::string::npos && !found;
         at = dots.find(dotted, at + 1)) {
      found = !std::isalpha(static_cast<unsigned char>(dots[at + dotted.size()]));
    }
    EXPECT_TRUE(found) << dotted;
  }
  const std::string headers = section("HEADERS");
  for (const char* variable :
       {"%ds", "%d3", "%da",  "%ms",  "%m3",  "%mo",  "%yr", "%y4", "%hr", "%h2", "%ap",
        "%mn", "%sc", "%fds", "%fnm", "%fsz", "%fpa", "%pn", "%pt", "%us", "%hn"}) {
    EXPECT_NE(headers.find(variable), std::string::npos) << variable;
  }
  const std::string environment = section("ENVIRONMENT");
  for (const char* variable : {"TMPDIR", "LANG", "LC_ALL", "LC_CTYPE", "CUPS_SERVER", "TERM"}) {
    EXPECT_NE(environment.find(variable), std::string::npos) << variable;
  }
  const std::string files = section("FILES");
  for (const char* file : {"tilo-pictures.so", "tilo-spooler.so", "tilo-highlight.so",
                           "share/bash-completion/completions/tilo"}) {
    EXPECT_NE(files.find(file), std::string::npos) << file;
  }
}

// What bash offers for the word before the cursor, one reply a line, in a folder that holds
// notes.txt and font.sfp.
std::string completed(const std::string& typed) {
  TempDir d;
  d.write("notes.txt", "");
  d.write("font.sfp", "");
  const std::string script = "cd '" + d.path + "' && source '" + kCompletion + "' && COMP_LINE='" +
                             typed + "' COMP_POINT=" + std::to_string(typed.size()) +
                             " && _tilo && for r in \"${COMPREPLY[@]}\"; do echo \"$r\"; done";
  const CommandResult r = runCommand({"bash", "--norc", "-c", script});
  EXPECT_TRUE(r.ok()) << typed << ": " << r.output;
  return r.output;
}

// The completion offers every option of two dashes that --help names, the device forms after
// -D and --output, and file names. Bash replaces only the part of a word after its last ":" or
// "=", so a reply holds only that part.
TEST(BashCompletion, OffersTheOptionsDevicesAndFiles) {
  const std::string longOptions = completed("tilo --");
  for (const std::string& option : helpOptions()) {
    if (!option.starts_with("--")) continue;
    const std::string name =
        option.substr(0, option.find('=') + (option.find('=') != std::string::npos));
    EXPECT_NE(longOptions.find(name + "\n"), std::string::npos) << name;
  }
  struct Case {
    const char* typed;
    const char* replies;
  } cases[] = {
      {"tilo --sh", "--sheet-header=\n--sheet-footer=\n--sheets=\n"},
      {"tilo -Dcu", "-Dcups\n-Dcups:\n"},
      {"tilo -DLPT", "-DLPT1\n-DLPT2\n-DLPT3\n"},
      {"tilo -Dpdf:no", "notes.txt\n"},
      {"tilo --output=n", "notes.txt\n"},
      {"tilo --output NU", "NUL\n"},
      {"tilo --copies ", ""},
      {"tilo --encoding=lat", "latin1\nlatin9\n"},
      {"tilo -NoM", "-NoM\n"},
      {"tilo -Nf", "-Nfont.sfp\n"},
      {"tilo -C3 n", "notes.txt\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(completed(c.typed), c.replies) << c.typed;
  }
}

// The Printer Application's page: it renders without a warning and names every sub-command,
// the driver, the device forms and the program's own job options.
TEST(ManPage, ThePrinterApplicationsPage) {
  const std::string page = TILO_SOURCE_DIR "/doc/tilo-printer-app.1";
  const CommandResult groff = runCommand({"groff", "-man", "-Tutf8", "-ww", "-z", page});
  if (groff.output.find("not found") != std::string::npos) {
    GTEST_SKIP() << "no groff (Debian package groff-base)";
  }
  EXPECT_EQ(groff.output, "");
  const std::string shown =
      runCommand({"groff", "-man", "-Tutf8", "-P-cbou", page}, std::chrono::seconds(10)).output;
  for (const char* word : {"server",          "add",          "delete",         "devices",
                           "drivers",         "default",      "jobs",           "status",
                           "submit",          "cancel",       "options",        "shutdown",
                           "tilo_pcl",        "socket://",    "usb://",         "file://",
                           "listen-hostname", "auth-service", "tilo-columns",   "tilo-rows",
                           "tilo-order",      "tilo-grid",    "tilo-wrap",      "tilo-justify",
                           "tilo-bars",       "tilo-numbers", "tilo-highlight", "tilo-header-top-1",
                           "number-up",       "page-ranges",  "print-quality",  "Test Sheet"}) {
    EXPECT_NE(shown.find(word), std::string::npos) << word;
  }
}

TEST(ManPage, RendersWithoutWarnings) {
  const CommandResult groff = runCommand({"groff", "-man", "-Tutf8", "-ww", "-z", kManPage});
  if (groff.output.find("not found") != std::string::npos) {
    GTEST_SKIP() << "no groff (Debian package groff-base)";
  }
  EXPECT_TRUE(groff.ok()) << groff.output;
  EXPECT_EQ(groff.output, "");
  const CommandResult shown =
      runCommand({"groff", "-man", "-Tutf8", "-P-cbou", kManPage}, std::chrono::seconds(10));
  EXPECT_NE(shown.output.find("Unable to access printer.  Use correct device with -D"),
            std::string::npos)
      << shown.output;
}

}  // namespace
