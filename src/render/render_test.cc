// Pictures of whole jobs that the program printed, read back against the positions that the
// job's own commands give (tests/pcl_reader), and the PDF read by poppler's tools.
#include "render/render.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "pcl/char_glyphs.h"
#include "pcl/glyphs.h"
#include "platform/cp437.h"
#include "tests/pcl_reader.h"
#include "tests/picture_reader.h"
#include "tests/test_support.h"

namespace {

std::string sampleText() {
  return readFile(TILO_SOURCE_DIR "/samples/sample.txt");
}

std::string numberedLines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    text += "Line " + std::to_string(i) + " of a text that fills every box of the sheet.\n";
  }
  return text;
}

// The words that pdftotext -bbox finds on the first page, their boxes in paper dots.
struct PdfWord {
  std::string text;
  double x0, y0, x1, y1;
};
std::vector<PdfWord> pdfWords(const std::string& pdf) {
  std::vector<PdfWord> words;
  const std::string out = commandOutput("pdftotext -f 1 -l 1 -bbox '" + pdf + "' - 2>&1");
  for (std::size_t at = out.find("<word "); at != std::string::npos;
       at = out.find("<word ", at + 1)) {
    PdfWord w;
    if (std::sscanf(out.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"",
                    &w.x0, &w.y0, &w.x1, &w.y1) != 4) {
      continue;
    }
    const std::size_t from = out.find('>', at) + 1;
    w.text = out.substr(from, out.find("</word>", from) - from);
    for (double* v : {&w.x0, &w.y0, &w.x1, &w.y1}) *v *= 300.0 / 72;
    words.push_back(w);
  }
  return words;
}

// The lines of a text with their runs of blanks made one blank, empty lines left out.
std::vector<std::string> readLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const char c = i < text.size() ? text[i] : '\n';
    if (c == '\n' || c == '\f') {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      if (!line.empty()) lines.push_back(line);
      line.clear();
    } else if (c != ' ' || (!line.empty() && line.back() != ' ')) {
      line += c;
    }
  }
  return lines;
}

TEST(RenderJob, TheSampleSideHasInkExactlyWhereTheJobPutsIt) {
  JobResult job = printJob({{"sample.txt", sampleText()}}, {}, true);
  ASSERT_EQ(job.code, 0);
  const PclJob pcl = readPcl(job.bytes);
  ASSERT_EQ(pcl.sheets.size(), 1u);
  const PclSheet& sheet = pcl.sheets[0];
  auto sides = renderPng(job.bytes);
  ASSERT_EQ(sides.size(), 1u);
  const Picture& p = sides[0];
  EXPECT_EQ(p.width, 2550);
  EXPECT_EQ(p.height, 3300);
  EXPECT_EQ(p.bitDepth, 1);
  EXPECT_EQ(p.dotsPerMetre, 11811);  // 300 dots per inch
  constexpr int kOffset = 75;        // Letter portrait: the logical page starts a quarter inch in

  // Rules are solid to the dot; shaded bands carry their dots.
  for (const PclRect& r : sheet.rects) {
    const int inked = p.inkIn(r.x + kOffset, r.y, r.x + kOffset + r.width, r.y + r.height);
    if (r.shaded) {
      EXPECT_GT(inked, r.width * r.height * 3 / 100) << r.x << "," << r.y;
    } else {
      EXPECT_EQ(inked, r.width * r.height) << r.x << "," << r.y;
    }
  }

  // Every body line starts with its first glyph exactly at its position: the downloaded glyph's
  // dots inked, and outside grey bars its blank dots white. Header lines start with ink.
  auto shadedAt = [&](int x, int y) {
    for (const PclRect& r : sheet.rects) {
      if (r.shaded && x >= r.x && x < r.x + r.width + 14 && y >= r.y - 24 && y < r.y + r.height)
        return true;
    }
    return false;
  };
  int checked = 0;
  for (const PclText& t : sheet.texts) {
    if (t.text.empty() || t.text[0] == ' ') continue;
    const auto code = static_cast<unsigned char>(t.text[0]);
    const bool header = t.font >= 0 && pcl.selections[t.font].find("10h12v") != std::string::npos;
    const int x0 = t.x + kOffset;
    if (header) {
      EXPECT_GT(p.inkIn(x0, t.y - 30, x0 + 30, t.y + 6), 10) << describeTexts(sheet);
      continue;
    }
    const bool shaded = shadedAt(t.x, t.y);
    for (int row = 0; row < 18; ++row) {
      const int bits = builtinGlyphs[code][2 * row] << 8 | builtinGlyphs[code][2 * row + 1];
      for (int col = 0; col < 14; ++col) {
        const bool dot = bits & (0x8000 >> col);
        const bool inked = p.ink(x0 + col, t.y - 15 + row);
        if (dot) {
          ASSERT_TRUE(inked) << t.x << "," << t.y << " " << t.text;
        } else if (!shaded) {
          ASSERT_FALSE(inked) << t.x << "," << t.y << " " << t.text;
        }
      }
    }
    ++checked;
  }
  EXPECT_GT(checked, 150);

  // Nothing is drawn outside the boxes and header bands.
  const std::vector<Region> regions = outlines(sheet, kOffset);
  EXPECT_EQ(regions.size(), 3u + 1u);  // three boxes and the sheet header band
  EXPECT_EQ(inkOutside(p, regions), 0);
}

TEST(RenderJob, ThePdfHasAPageForEverySideAndSearchableText) {
  if (!havePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
  JobResult job = printJob({{"sample.txt", sampleText()}}, {"-C1", "-R1"}, true);
  ASSERT_EQ(job.code, 0);
  ASSERT_EQ(readPcl(job.bytes).sheets.size(), 2u);
  TempDir dir;
  const std::string pdf = dir.file("job.pdf");
  PictureSink sink({PictureKind::Pdf, pdf, false});
  sink.write(job.bytes.data(), job.bytes.size());
  const RenderResult result = sink.finish();
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.sides, 2);

  const std::string info = commandOutput("pdfinfo '" + pdf + "' 2>&1");
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  EXPECT_NE(info.find("Page size:       612 x 792 pts"), std::string::npos) << info;
  const std::string text = commandOutput("pdftotext '" + pdf + "' - 2>&1");
  EXPECT_NE(text.find("of the sample: the quick brown fox jumps over the lazy dog."),
            std::string::npos)
      << text.substr(0, 2000);
  EXPECT_NE(text.find("Ångström"), std::string::npos);
  // Every line of the sample's numbered lines reads whole, in both of the reader's ways.
  for (const char* form : {"", "-layout "}) {
    const std::string read = commandOutput(std::string("pdftotext ") + form + "'" + pdf + "' -");
    std::string lines;
    for (const std::string& line : readLines(read)) lines += "|" + line + "|";
    for (int n = 1; n <= 140; ++n) {
      const std::string line = "|Line " + std::to_string(n) +
                               " of the sample: the quick brown fox jumps over the lazy dog.|";
      EXPECT_NE(lines.find(line), std::string::npos) << form << line;
    }
  }
  // The glyphs are Type 3 fonts, one for each font of the job: the built-in font of the text and
  // the one standing in for the headers' font.
  const std::string fonts = commandOutput("pdffonts '" + pdf + "' 2>&1");
  EXPECT_NE(fonts.find("Type 3"), std::string::npos) << fonts;
  EXPECT_EQ(std::count(fonts.begin(), fonts.end(), '\n'), 4) << fonts;
  // The pages draw: poppler's raster of the first page shows the ink of the PNG side.
  const std::string ppm =
      commandOutput("pdftoppm -r 30 -gray -f 1 -l 1 '" + pdf + "' 2>&1 | wc -c");
  EXPECT_GT(std::stoi(ppm), 60000);
}

// Poppler's one-bit raster of a PDF page at 300 dpi (a PBM file), as a Picture.
Picture rasterOfPdfPage(const std::string& pdf, const std::string& dir) {
  commandOutput("pdftoppm -r 300 -mono -aa no -aaVector no -f 1 -l 1 '" + pdf + "' '" + dir +
                "/page' 2>&1");
  const std::string pbm = readFile(dir + "/page-1.pbm");
  Picture p;
  int width = 0, height = 0, at = 0;
  if (std::sscanf(pbm.c_str(), "P4 %d %d%n", &width, &height, &at) != 2) return p;
  p.width = width;
  p.height = height;
  p.grey.resize(static_cast<std::size_t>(width) * height);
  const std::size_t start = at + 1, rowBytes = (width + 7) / 8;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t byte = start + y * rowBytes + x / 8;
      const bool black = byte < pbm.size() && (pbm[byte] & (0x80 >> (x % 8)));
      p.grey[static_cast<std::size_t>(y) * width + x] = black ? 0 : 255;
    }
  }
  return p;
}

TEST(RenderJob, ThePdfPageDrawsWhatThePngSideShows) {
  if (!havePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
  for (int paper : {1, 5}) {
    for (bool proportional : {false, true}) {
      SCOPED_TRACE(testing::Message() << "paper " << paper << " proportional " << proportional);
      JobResult job = printJob({{"t.txt", sampleText()}}, {}, true, [&](char* block) {
        block[24] = static_cast<char>('0' + paper);
        block[47] = proportional ? 'P' : 'N';
      });
      ASSERT_EQ(job.code, 0);
      TempDir dir;
      PictureSink sink({PictureKind::Pdf, dir.file("job.pdf"), false});
      sink.write(job.bytes.data(), job.bytes.size());
      ASSERT_TRUE(sink.finish().ok);
      const Picture pdf = rasterOfPdfPage(dir.file("job.pdf"), dir.path);
      const auto png = renderPng(job.bytes, true);  // eight bits: a shade is no ink there
      ASSERT_FALSE(png.empty());
      ASSERT_EQ(pdf.width, png[0].width);
      ASSERT_EQ(pdf.height, png[0].height);
      // Glyphs and rules agree dot for dot: the widths and positions that a reader adds up
      // from the PDF's numbers land exactly where the job put each glyph.
      int glyphInk = 0, missing = 0;
      for (int y = 0; y < pdf.height; ++y) {
        for (int x = 0; x < pdf.width; ++x) {
          if (!png[0].ink(x, y)) continue;
          ++glyphInk;
          missing += !pdf.ink(x, y);
        }
      }
      EXPECT_GT(glyphInk, 50000);
      EXPECT_LT(missing, glyphInk / 1000) << missing << " of " << glyphInk;
    }
  }
}

TEST(RenderJob, ThePdfTextStandsOverEveryGlyphAtItsSizeAndReadsInOrder) {
  if (!havePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
  const std::string text = "alpha beta gamma\nsecond line here\nthird: x = 1;\n";
  const std::vector<std::string> lines = readLines(text);
  const std::string font = "-N" TILO_SOURCE_DIR "/tests/data/tilo-small.sfp";
  struct Layout {
    const char* name;
    std::vector<std::string> options;
    char paper;
    bool proportional;
    int offset;        // dots from the paper's edge to the logical page
    int above, below;  // the font's cell above and below the baseline, dots
  } layouts[] = {
      {"1-up", {"-C1", "-R1"}, '1', false, 75, 15, 3},
      {"2 x 2", {}, '1', false, 75, 15, 3},
      {"landscape", {"-C1", "-R1"}, '5', false, 60, 15, 3},
      {"proportional", {"-C1", "-R1"}, '1', true, 75, 15, 3},
      {"user soft font", {"-C1", "-R1", font}, '1', false, 75, 16, 4},
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    JobResult job = printJob({{"t.txt", text}}, layout.options, false, [&](char* block) {
      block[24] = layout.paper;
      block[47] = layout.proportional ? 'P' : 'N';
    });
    ASSERT_EQ(job.code, 0);
    TempDir dir;
    const std::string pdf = dir.file("job.pdf");
    PictureSink sink({PictureKind::Pdf, pdf, false});
    sink.write(job.bytes.data(), job.bytes.size());
    ASSERT_TRUE(sink.finish().ok);

    // Search and copy read the lines whole and in order, plain and as laid out.
    EXPECT_EQ(readLines(commandOutput("pdftotext '" + pdf + "' -")), lines);
    EXPECT_EQ(readLines(commandOutput("pdftotext -layout '" + pdf + "' -")), lines);

    // Every word lies where the job put its characters, as high as their glyphs.
    const std::vector<PdfWord> words = pdfWords(pdf);
    const PclJob pcl = readPcl(job.bytes);
    std::size_t found = 0;
    for (const PclText& t : pcl.sheets[0].texts) {
      int x = t.x + layout.offset;
      std::size_t at = 0;
      while (at < t.text.size()) {
        const std::size_t end = std::min(t.text.find(' ', at), t.text.size());
        const std::string word = t.text.substr(at, end - at);
        int x1 = x;
        for (std::size_t i = at; i < end; ++i) {
          x1 += job.run->metrics.charWidths[static_cast<unsigned char>(t.text[i])];
        }
        if (!word.empty()) {
          auto w = std::find_if(words.begin(), words.end(), [&](const PdfWord& w) {
            return w.text == word && std::fabs(w.x0 - x) < 0.01 && std::fabs(w.y1 - t.y) < 10;
          });
          ASSERT_NE(w, words.end()) << word << " at " << x << "," << t.y;
          EXPECT_NEAR(w->x1, x1, 0.01) << word;
          // Within the glyphs' cell, and most of its height.
          EXPECT_GE(w->y0, t.y - layout.above - 0.01) << word;
          EXPECT_LE(w->y1, t.y + layout.below + 0.01) << word;
          EXPECT_GE(w->y1 - w->y0, 0.75 * (layout.above + layout.below)) << word;
          ++found;
        }
        x = x1;
        for (at = end; at < t.text.size() && t.text[at] == ' '; ++at) {
          x += job.run->metrics.charWidths[' '];
        }
      }
    }
    EXPECT_EQ(found, 10u);
    EXPECT_EQ(words.size(), found);
  }
}

TEST(RenderJob, EveryPaperAndSpacingPrintsTextInEveryBox) {
  struct Paper {
    int setting, width, height, offset;
  } papers[] = {
      {1, 2550, 3300, 75}, {2, 2175, 3150, 75}, {3, 2550, 4200, 75}, {4, 2480, 3508, 71},
      {5, 3300, 2550, 60}, {6, 3150, 2175, 60}, {7, 4200, 2550, 60}, {8, 3508, 2480, 59},
  };
  const std::string text = numberedLines(400);
  for (const Paper& paper : papers) {
    for (bool proportional : {false, true}) {
      SCOPED_TRACE(testing::Message()
                   << "paper " << paper.setting << " proportional " << proportional);
      JobResult job = printJob({{"t.txt", text}}, {"-C2", "-R2"}, false, [&](char* block) {
        block[24] = static_cast<char>('0' + paper.setting);
        block[47] = proportional ? 'P' : 'N';
      });
      ASSERT_EQ(job.code, 0);
      const PclJob pcl = readPcl(job.bytes);
      ASSERT_FALSE(pcl.sheets.empty());
      RenderResult result;
      auto sides = renderPng(job.bytes, false, 0, &result);
      ASSERT_EQ(sides.size(), pcl.sheets.size());
      EXPECT_TRUE(result.notes.empty());
      const Picture& p = sides[0];
      EXPECT_EQ(p.width, paper.width);
      EXPECT_EQ(p.height, paper.height);
      const std::vector<Region> boxes = outlines(pcl.sheets[0], paper.offset);
      ASSERT_EQ(boxes.size(), 4u);
      for (const Region& b : boxes) {
        EXPECT_GT(p.inkIn(b.x + 3, b.y + 3, b.x + b.width - 3, b.y + b.height - 3), 5000)
            << b.x << "," << b.y;
      }
      EXPECT_EQ(inkOutside(p, boxes), 0);
    }
  }
}

// The PDF of job bytes, and the text of each of its pages.
std::string pdfOf(const std::string& bytes, const TempDir& dir, const std::string& name) {
  const std::string pdf = dir.file(name);
  PictureSink sink({PictureKind::Pdf, pdf, false});
  sink.write(bytes.data(), bytes.size());
  EXPECT_TRUE(sink.finish().ok);
  return pdf;
}
std::vector<std::string> pageTexts(const std::string& pdf) {
  std::vector<std::string> pages;
  const std::string info = commandOutput("pdfinfo '" + pdf + "' 2>&1");
  const std::size_t at = info.find("Pages:");
  const int count = at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
  for (int n = 1; n <= count; ++n) {
    const std::string page = std::to_string(n);
    pages.push_back(commandOutput("pdftotext -f " + page + " -l " + page + " '" + pdf + "' -"));
  }
  return pages;
}

// The printer's copies of each sheet are pages of the PDF that draw the sheet's own content
// again, with its text: the file grows by a page dictionary for each copy, not by its content.
TEST(RenderJob, ThePdfHasAPageForEveryCopyOfEachSheetWithTheSameContentAndText) {
  if (!havePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
  struct Case {
    std::vector<std::string> options;
    int copies;
    std::vector<int> order;  // the pages of the job without copies, -1 for a blank back
  } cases[] = {
      {{"-C1", "-R1"}, 3, {0, 0, 0, 1, 1, 1, 2, 2, 2}},
      {{"-C1", "-R1", "-X"}, 2, {0, 1, 0, 1, 2, -1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.back());
    TempDir dir;
    JobResult once = printJob({{"t.txt", numberedLines(300)}}, c.options);
    JobResult copied = printJob({{"t.txt", numberedLines(300)}}, c.options, false, {},
                                [&](::Run& run) { run.settings.copies = c.copies; });
    ASSERT_EQ(once.code, 0);
    ASSERT_EQ(copied.code, 0);
    ASSERT_EQ(readPcl(once.bytes).sheets.size(), 3u);
    const std::string pdfOnce = pdfOf(once.bytes, dir, "once.pdf");
    const std::string pdfCopied = pdfOf(copied.bytes, dir, "copied.pdf");
    const std::vector<std::string> sides = pageTexts(pdfOnce);
    const std::vector<std::string> pages = pageTexts(pdfCopied);
    ASSERT_EQ(sides.size(), 3u);
    ASSERT_EQ(pages.size(), c.order.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
      const int side = c.order[i];
      EXPECT_EQ(pages[i], side < 0 ? "\f" : sides[side]) << "page " << i + 1;
    }
    // Each drawn side has one content stream, whatever its copies.
    const std::string bytes = readFile(pdfCopied);
    std::set<std::string> contents;
    int references = 0;
    for (std::size_t at = bytes.find("/Contents "); at != std::string::npos;
         at = bytes.find("/Contents ", at + 1)) {
      contents.insert(bytes.substr(at, bytes.find(" R", at) - at));
      ++references;
    }
    EXPECT_EQ(references, static_cast<int>(c.order.size()));
    EXPECT_EQ(contents.size(), sides.size() + std::count(c.order.begin(), c.order.end(), -1));
    const std::size_t added = bytes.size() - readFile(pdfOnce).size();
    EXPECT_LT(added, 400 * (c.order.size() - sides.size())) << added;
  }
}

TEST(RenderJob, AResidentFontIsDrawnWithTheBuiltinGlyphsAndSaidOnce) {
  JobResult job = printJob({{"t.txt", numberedLines(10)}}, {"-R", "-C1", "-R1"}, false);
  ASSERT_EQ(job.code, 0);
  ASSERT_TRUE(readPcl(job.bytes).characters.empty());
  RenderResult result;
  auto sides = renderPng(job.bytes, false, 0, &result);
  ASSERT_EQ(sides.size(), 1u);
  ASSERT_EQ(result.notes.size(), 1u);
  EXPECT_NE(result.notes[0].find("21.43 characters per inch"), std::string::npos);
  const PclJob pcl = readPcl(job.bytes);
  const PclText& first = pcl.sheets[0].texts[0];
  EXPECT_GT(sides[0].inkIn(first.x + 75, first.y - 15, first.x + 75 + 14, first.y + 3), 20);
}

TEST(RenderJob, PicturesThatCannotBeWrittenFailWithTheNameAndLeaveNoPdf) {
  TempDir dir;
  const std::string job = esc("~EHello~E");
  for (PictureKind kind : {PictureKind::Pdf, PictureKind::Png}) {
    const std::string target = dir.file("missing/out.pdf");
    PictureSink sink({kind, target, false});
    sink.write(job.data(), job.size());
    const RenderResult result = sink.finish();
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(dir.file("missing/out.pdf")), std::string::npos) << result.error;
    EXPECT_EQ(result.failedPath.rfind(target, 0), 0u) << result.failedPath;
  }

  // The disk fills up half way: the old file under the name stays, and no temporary is left.
  const std::string target = dir.file("out.pdf");
  dir.write("out.pdf", "old");
  JobResult big = printJob({{"t.txt", numberedLines(3000)}}, {}, false);
  const pid_t child = ::fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = {20000, 20000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    PictureSink sink({PictureKind::Pdf, target, false});
    sink.write(big.bytes.data(), big.bytes.size());
    const RenderResult result = sink.finish();
    ::_exit(!result.ok && result.failedPath == target ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(readFile(target), "old");
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path))
    entries += e.is_regular_file();
  EXPECT_EQ(entries, 1);

  // A PDF that is completed replaces the file, with the permissions of a new file.
  PictureSink sink({PictureKind::Pdf, target, false});
  sink.write(job.data(), job.size());
  ASSERT_TRUE(sink.finish().ok);
  EXPECT_EQ(readFile(target).rfind("%PDF-", 0), 0u);
  EXPECT_NE(std::filesystem::status(target).permissions() & std::filesystem::perms::group_read,
            std::filesystem::perms::none);

  // A copy of a side that cannot take its name fails with that name, and no side takes its own.
  std::filesystem::create_directory(dir.file("copy-2.png"));
  {
    PictureSink copies({PictureKind::Png, dir.file("copy"), false});
    const std::string copied = esc("~E~&l2XHello~E");
    copies.write(copied.data(), copied.size());
    const RenderResult result = copies.finish();
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.failedPath, dir.file("copy-2.png")) << result.error;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("copy-1.png")));
  int folders = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path)) folders += e.is_directory();
  EXPECT_EQ(folders, 1);
}

}  // namespace

namespace {

// The first text of each body line of a one-box job without headers, by baseline.
std::vector<PclText> firstTexts(const PclSheet& sheet) {
  std::vector<PclText> first;
  for (const PclText& t : sheet.texts) {
    if (first.empty() || first.back().y != t.y) first.push_back(t);
  }
  return first;
}

}  // namespace

// Characters beyond code page 437 print from the page fonts (what no font has as the replacement
// box, narrow or wide): the picture has the glyph's dots of
// the character where its line starts, narrow or wide, fixed or proportional, and nothing else
// in its cell.
TEST(RenderJob, PageFontGlyphsAreDrawnDotForDot) {
  const char32_t characters[] = {U'Ж', U'λ', U'€', U'中', U'✓', U'\U0001F600', U'\u0378'};
  std::string text;
  for (char32_t u : characters) {
    appendUnicode(text, u);
    text += '\n';
  }
  for (bool proportional : {false, true}) {
    JobResult job = printJob({{"u.txt", text}}, {"-C1", "-R1"}, false,
                             [&](char* block) { block[47] = proportional ? 'P' : 'N'; });
    ASSERT_EQ(job.code, 0);
    const PclJob pcl = readPcl(job.bytes);
    const std::vector<PclText> lines = firstTexts(pcl.sheets.at(0));
    ASSERT_EQ(lines.size(), std::size(characters));
    const Picture p = renderPng(job.bytes).at(0);
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const CharGlyph g = charGlyph(characters[k], GlyphStyle::Regular);
      const int dots = 14 * g.cells;
      int shift = 0;  // a proportional glyph's ink starts at its left edge
      if (proportional && g.cells == 1) {
        std::uint32_t ink = 0;
        for (int row = 0; row < 18; ++row) ink |= g.rows[2 * row] << 8 | g.rows[2 * row + 1];
        while (shift < 8 && !(ink & (0x8000 >> shift))) ++shift;
      }
      const int x0 = lines[k].x + 75;
      // A grey bar's dots are no part of the glyph.
      bool shaded = false;
      for (const PclRect& r : pcl.sheets[0].rects) {
        shaded = shaded || (r.shaded && lines[k].y > r.y && lines[k].y - 15 < r.y + r.height);
      }
      for (int row = 0; row < 18; ++row) {
        for (int col = 0; col < dots; ++col) {
          const int byte = g.rows[row * g.rowBytes() + (col + shift) / 8];
          const bool dot = col + shift < dots && byte & (0x80 >> ((col + shift) % 8));
          if (shaded && !dot) continue;
          ASSERT_EQ(p.ink(x0 + col, lines[k].y - 15 + row), dot)
              << proportional << " U+" << std::hex << static_cast<int>(characters[k]) << std::dec
              << " row " << row << " col " << col;
        }
      }
    }
  }
}

// The PDF's text layer gives back every character as written: Greek, Cyrillic, symbols, East
// Asian letters, also a letter printed with a mark over it and a character past U+FFFF.
TEST(RenderJob, ThePdfTextOfPageFontsReadsAsWritten) {
  if (!havePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
  const std::string line = "Ελληνικά Русский ✓ ★ — € ≤ ∞ 中文 q\u0303 😀";
  JobResult job = printJob({{"u.txt", line + "\nCafé naïve\n"}}, {"-C1", "-R1"});
  ASSERT_EQ(job.code, 0);
  TempDir dir;
  const std::string pdf = pdfOf(job.bytes, dir, "u.pdf");
  const std::string text = commandOutput("pdftotext '" + pdf + "' - 2>&1");
  EXPECT_NE(text.find(line), std::string::npos) << text;
  EXPECT_NE(text.find("Café naïve"), std::string::npos) << text;
}
