// The options of a print job on the settings: what each standard option of a text job and each of
// the program's own does, what a value the program cannot take becomes, and the PPD files' options
// against the table.
#include "cups_filter/job_options.h"

#include <cups/ppd.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "layout/geometry.h"
#include "layout/headers.h"
#include "tests/test_support.h"

// The PPD files are read as the filter reads them, with the interface CUPS keeps for filters.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

// What the options changed from the delivered settings (2 x 2 boxes down the columns, Letter,
// both sides, grid lines, margins of 100 dots, leading 6), in a fixed order, and what they ask
// beside the settings.
std::string changes(const Settings& s, const JobRequest& r) {
  const Settings d = TestSettings().settings;
  std::string out;
  auto add = [&](const std::string& what) { out += (out.empty() ? "" : " ") + what; };
  if (s.rows != d.rows || s.columns != d.columns) {
    add(std::to_string(s.rows) + "x" + std::to_string(s.columns));
  }
  if (s.paperSize != d.paperSize) add("paper " + std::to_string(s.paperSize));
  if (s.sides != d.sides) add("sides " + std::to_string(static_cast<int>(s.sides)));
  if (s.zigzag) add("across");
  if (!s.gridLines) add("no grid");
  if (s.truncate) add("cut at any character");
  if (s.wrap) add("fill");
  if (s.justify) add("justify");
  if (s.greyBarLines != d.greyBarLines) add("bars " + std::to_string(s.greyBarLines));
  if (s.numbers) add("numbers");
  if (s.leftMargin != 100 || s.rightMargin != 100 || s.topMargin != 100 || s.bottomMargin != 100) {
    add("margins " + std::to_string(s.leftMargin) + "," + std::to_string(s.rightMargin) + "," +
        std::to_string(s.topMargin) + "," + std::to_string(s.bottomMargin));
  }
  if (s.leading != d.leading) add("leading " + std::to_string(s.leading));
  for (const auto& [first, last] : s.sideRanges) {
    add("sides " + std::to_string(first) + "-" + std::to_string(last));
  }
  int blank = 0;
  for (const HeaderLine& line : s.headerLines.line) blank += line.text[0] == ' ' ? 1 : 0;
  if (blank == kHeaderLineCount) add("no headers");
  if (!r.highlight.empty()) add(r.highlight);
  if (r.linesPerInch != 0) add("lpi " + std::to_string(r.linesPerInch).substr(0, 4));
  for (const std::string& w : r.programOptions) add("[" + w + "]");
  return out;
}

TEST(JobOptions, EachOptionOnTheSettings) {
  struct Case {
    const char* options;
    const char* changes;
    std::vector<std::string> warnings = {};
  };
  const Case cases[] = {
      {"", ""},
      // Every client sends number-up=1 unless asked: the grid stays as the settings have it.
      {"number-up=1", ""},
      {"number-up=2", "1x2"},
      {"number-up=6 media=A4", "3x2 paper 4"},
      {"number-up=9 PageSize=Legal", "3x3 paper 3"},
      {"number-up=16 media=na_executive_7.25x10.5in", "4x4 paper 2"},
      {"media=a4,Tray2", "paper 4"},
      {"media=A4 PageSize=Letter", ""},  // the PPD's own choice has the last word
      {"landscape media=A4", "paper 8"},
      {"orientation-requested=4 nolandscape", "paper 5"},
      {"orientation-requested=5",
       "paper 5",
       {"orientation-requested=5 is taken as landscape (4): TILO turns the page one way"}},
      {"sides=two-sided-long-edge", "sides 0"},
      {"sides=two-sided-long-edge Duplex=DuplexTumble", "sides 1"},
      {"sides=two-sided-long-edge page-set=odd", "sides 2"},
      {"page-set=all Duplex=None", ""},
      {"number-up=6 number-up-layout=lrtb", "3x2 across"},
      {"number-up-layout=tblr", ""},
      {"number-up-layout=rlbt",
       "across",
       {"number-up-layout=rlbt is taken as lrtb: TILO fills a sheet from its top left corner, "
        "across each row first"}},
      {"number-up-layout=btlr",
       "",
       {"number-up-layout=btlr is taken as tblr: TILO fills a sheet from its top left corner, "
        "down each column first"}},
      {"columns=3", "2x3"},
      {"page-left=36 page-right=72 page-top=24 page-bottom=200",
       "margins 150,300,100,500",
       {"page-bottom=200 is taken as 120 points: TILO's margins are 24 to 120 points (100 to 500 "
        "dots)"}},
      {"page-left=0",
       "",
       {"page-left=0 is taken as 24 points: TILO's margins are 24 to 120 points (100 to 500 "
        "dots)"}},
      {"wrap=false", "cut at any character"},
      {"wrap=true", ""},
      {"prettyprint", "numbers --highlight"},
      {"page-border=none", "no grid"},
      {"page-border=double",
       "",
       {"page-border=double is taken as single: TILO draws one thin line around a page box"}},
      {"page-ranges=1-3,5,8-", "sides 1-3 sides 5-5 sides 8-1000000"},
      {"page-ranges=2,4-2147483647", "sides 2-2 sides 4-1000000"},  // as the server passes 4-
      {"lpi=8", "lpi 8.00"},
      {"tilo-rows=3 tilo-columns=Default tilo-order=across tilo-grid=false tilo-wrap=true "
       "tilo-justify=on tilo-bars=0 tilo-numbers=True",
       "3x2 across no grid fill justify bars 0 numbers"},
      {"tilo-rows=Default tilo-order=Default tilo-grid=Default tilo-bars=Default", ""},
      {"tilo-headers=false", "no headers"},
      {"tilo-headers=true", ""},
      {"tilo-highlight=Python", "--highlight=Python"},
      {"tilo-highlight=Auto", "--highlight"},
      {"prettyprint tilo-highlight=none", "numbers --highlight"},  // the standard option last
      // The queue's defaults arrive among the job's options: the job's number-up wins.
      {"number-up=4 tilo-columns=3 tilo-rows=1", ""},
      {"number-up=1 tilo-columns=3 tilo-rows=1", "1x3"},
      {"columns=1 tilo-columns=3", "2x1"},
      // lp takes the blanks of an -o value for separators: the words after the first arrive
      // as options of their own, and every one counts.
      {"-R2 -W number-up=1 tilo-options=-C3", "[-C3] [-R2] [-W]"},
      {"tilo-options=-C3\\ -R2\\ \\ -W --highlight=C++", "[-C3] [-R2] [-W] [--highlight=C++]"},
      {"tilo-options='-NoG -L30'", "[-NoG] [-L30]"},
      // A value the program cannot take is left out, and the settings stay as they were.
      {"number-up=3",
       "",
       {"number-up=3 is left out: TILO prints 2, 4, 6, 9 or 16 page boxes a sheet (tilo-rows and "
        "tilo-columns: 1 to 5 each)"}},
      {"media=A5 page-set=first sides=both",
       "",
       {"media=A5 is left out: TILO prints on Letter, Executive, Legal and A4",
        "sides=both is left out: it is one-sided, two-sided-long-edge or two-sided-short-edge",
        "page-set=first is left out: it is all, odd or even"}},
      {"columns=7 tilo-rows=0 page-left=x lpi=0 wrap=maybe",
       "",
       {"tilo-rows=0 is left out: TILO prints 1 to 5 rows of page boxes",
        "columns=7 is left out: TILO prints 1 to 5 columns of page boxes",
        "page-left=x is left out: it is a number of points",
        "lpi=0 is left out: it is a number of lines an inch",
        "wrap=maybe is left out: it is true or false"}},
      {"page-ranges=3-1 orientation-requested=9 tilo-bars=6 number-up-layout=zz",
       "",
       {"tilo-bars=6 is left out: it is 0 (no grey bars) to 5 (a grey bar every five lines)",
        "orientation-requested=9 is left out: it is portrait (3), landscape (4), "
        "reverse-landscape (5) or reverse-portrait (6)",
        "number-up-layout=zz is left out: it is lrtb, lrbt, rltb, rlbt, tblr, tbrl, btlr or btrl",
        "page-ranges=3-1 is left out: it is pages or ranges of pages such as 1-3,5,8-"}},
      {"cpi=12 tilo-colums=3",
       "",
       {"cpi=12 is left out: TILO's fonts print at their own width; tilo-columns sets how wide "
        "the page boxes are",
        "tilo-colums=3 is left out: TILO has no option of that name"}},
      // The server's own options are its business.
      {"copies=3 job-priority=50 finishings=3 print-color-mode=monochrome fit-to-page", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    TestSettings t;
    JobRequest request;
    applyJobOptions(c.options, t.settings, &request);
    EXPECT_EQ(changes(t.settings, request), c.changes);
    EXPECT_EQ(request.warnings, c.warnings);
  }
}

// The baseline pitch of the box the settings make, with the leading that lpi gave.
int pitchOf(const Settings& s) {
  TextMetrics metrics;
  HeaderState headers;
  countHeaderLines(headers, s.headerLines);
  BoxLayout box;
  computeBoxGeometry(box, s, metrics, BodyFont{}, headers);
  box.lineY += boxHeaderDepth(headers, metrics);
  computeLineSpacing(box, s, metrics);
  return box.linePitch;
}

// lpi as the line pitch: extra dots between lines, or lines spread over the box below its
// in-box header, with or without header lines, in any grid.
TEST(JobOptions, LinesAnInchAreTheLinePitch) {
  struct Case {
    const char* options;
    int pitch;  // dots from one baseline to the next, within one
    const char* warning = "";
  };
  const Case cases[] = {
      {"lpi=10", 30},
      {"lpi=12.5", 24},
      {"lpi=7.5", 40},
      {"lpi=20", 16,
       "lpi=20 is taken as 18.75: the lines of TILO's font stand at most 18.75 an inch"},
      {"lpi=6", 50},
      {"lpi=6 tilo-headers=false", 50},
      {"lpi=6 tilo-rows=1", 50},
      // A box that holds fewer lines than the fewest a box can be given.
      {"lpi=6 media=A4 landscape tilo-rows=3", 23,
       "lpi=6 is taken as 12.75: a page box of these settings holds 26 lines or more"},
      {"lpi=3 number-up=4", 52,
       "lpi=3 is taken as 5.69: a page box of these settings holds 26 lines or more"},
      {"lpi=3 number-up=4 tilo-wrap=true", 54,
       "lpi=3 is taken as 5.47: a page box of these settings holds 25 lines or more"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    TestSettings t;
    JobRequest request;
    applyJobOptions(c.options, t.settings, &request);
    applyLinePitch(t.settings, &request);
    EXPECT_NEAR(pitchOf(t.settings), c.pitch, 1) << "leading " << t.settings.leading;
    EXPECT_EQ(request.warnings,
              *c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{});
  }
}

// Every choice of the program's options in both PPD files is one the filter takes, and their
// default leaves the settings as they are; the queue's defaults are the PPD's default choices.
TEST(JobOptions, ThePpdFilesOfferWhatTheFilterTakes) {
  for (const char* name : {"tilo.ppd", "tilo-pdf.ppd"}) {
    SCOPED_TRACE(name);
    const std::string path = std::string(TILO_SOURCE_DIR "/packaging/") + name;
    ppd_file_t* ppd = ppdOpenFile(path.c_str());
    ASSERT_NE(ppd, nullptr);
    int offered = 0;
    for (ppd_option_t* o = ppdFirstOption(ppd); o; o = ppdNextOption(ppd)) {
      const std::string keyword = o->keyword;
      if (!keyword.starts_with("tilo-")) continue;
      ++offered;
      EXPECT_STREQ(o->defchoice, "Default") << keyword;
      for (int i = 0; i < o->num_choices; ++i) {
        const std::string option = keyword + "=" + o->choices[i].choice;
        SCOPED_TRACE(option);
        TestSettings t;
        JobRequest request;
        applyJobOptions(option, t.settings, &request);
        EXPECT_EQ(request.warnings, std::vector<std::string>{});
        if (i == 0) {
          EXPECT_EQ(changes(t.settings, request), "");
        }
      }
    }
    ppdClose(ppd);
    EXPECT_EQ(offered, 10);
    std::vector<std::string> warnings;
    EXPECT_EQ(queueDefaults(path.c_str(), &warnings), "Duplex=None PageSize=Letter ");
    EXPECT_EQ(warnings, std::vector<std::string>{});
  }
  TempDir d;
  std::string ppd = readFile(TILO_SOURCE_DIR "/packaging/tilo.ppd");
  for (const char* edit : {"*DefaultPageSize: Letter", "*Defaulttilo-rows: Default"}) {
    ASSERT_NE(ppd.find(edit), std::string::npos) << edit;
  }
  ppd.replace(ppd.find("*DefaultPageSize: Letter"), 24, "*DefaultPageSize: A4");
  ppd.replace(ppd.find("*Defaulttilo-rows: Default"), 26, "*Defaulttilo-rows: 3");
  d.write("q.ppd", ppd);
  std::vector<std::string> warnings;
  EXPECT_EQ(queueDefaults(d.file("q.ppd").c_str(), &warnings),
            "Duplex=None PageSize=A4 tilo-rows=3 ");
  d.write("broken.ppd", "not a PPD\n");
  EXPECT_EQ(queueDefaults(d.file("broken.ppd").c_str(), &warnings), "");
  EXPECT_EQ(queueDefaults(nullptr, &warnings), "");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].find("The queue's PPD file cannot be read ("), 0u) << warnings[0];
}

}  // namespace
