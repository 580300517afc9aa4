#include "pcl/builtin_font.h"

#include <gtest/gtest.h>

#include <cstring>

#include "pcl/glyphs.h"
#include "tests/pcl_reader.h"
#include "tests/test_support.h"

namespace {

// Downloads one built-in font into a fresh run; its characters by code.
struct Download {
  std::string stream;
  PclJob job;
  std::string status;
  std::vector<int> widths;
  const std::string& data(int code) const { return job.characters.at(code).data; }
};

Download download(int spacing, int paperSize, bool send = true, bool permanent = false,
                  GlyphStyle style = GlyphStyle::Regular) {
  TestRun t;
  RecordingView view;
  t->view = &view;
  t->settings.paperSize = paperSize;
  t->settings.permanentFont = permanent;
  t->settings.deviceName = "LPT1";
  loadBuiltinFont(t->streams.printer, t->metrics, t->progress(), t->settings, spacing, 16384, send,
                  style);
  Download d;
  d.stream = t.bytes();
  d.job = readPcl(d.stream);
  d.status = view.last("font");
  d.widths.assign(t->metrics.charWidths, t->metrics.charWidths + 256);
  return d;
}

std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// The capital A as the font carries it, rows top first.
constexpr std::uint16_t kA[18] = {0x0000, 0x0700, 0x0700, 0x0F80, 0x0C80, 0x18C0,
                                  0x18C0, 0x1040, 0x3060, 0x3FE0, 0x3FF0, 0x6030,
                                  0x6030, 0xC018, 0xC018, 0x0000, 0x0000, 0x0000};

std::string portraitRows(const std::uint16_t rows[18], bool oneByte = false) {
  std::string s(oneByte ? 3 : 6, '\0');
  for (int i = 0; i < 18; ++i) {
    s += static_cast<char>(rows[i] >> 8);
    if (!oneByte) s += static_cast<char>(rows[i] & 0xFF);
  }
  return s + std::string(oneByte ? 3 : 6, '\0');
}

TEST(BuiltinFont, FixedPortrait) {
  Download d = download(0, 1);
  ASSERT_EQ(d.job.descriptors.size(), 1u);
  const std::string& desc = d.job.descriptors[0];
  EXPECT_EQ(desc.substr(0, 32), bytes({0, 64, 0, 2,  0, 0, 0, 18, 0, 14, 0, 24, 0, 0, 1,    85,
                                       0, 56, 0, 96, 0, 0, 0, 0,  0, 3,  0, 0,  0, 0, 0xFC, 3}));
  EXPECT_EQ(desc.substr(32, 16), std::string(16, '\0'));
  EXPECT_EQ(desc.substr(48), std::string("TILO  Port Fixd") + '\0');
  EXPECT_EQ(d.job.fontIds, std::vector<int>{16384});
  ASSERT_EQ(d.job.characters.size(), 256u);
  for (int c = 0; c < 256; ++c) {
    EXPECT_EQ(d.job.characters[c].code, c);
    ASSERT_EQ(d.data(c).size(), 64u) << c;
    EXPECT_EQ(d.data(c).substr(0, 16), bytes({4, 0, 14, 1, 0, 0, 0, 0, 0, 18, 0, 14, 0, 24, 0, 0}));
    EXPECT_EQ(d.widths[c], 14);
  }
  EXPECT_EQ(d.data(65).substr(16), portraitRows(kA));
  EXPECT_EQ(d.status, "Downloading TILO Portrait Fixed Space font id 16384 to LPT1...Completed");
}

TEST(BuiltinFont, ProportionalPortrait) {
  Download d = download(1, 1);
  EXPECT_EQ(d.job.descriptors[0][13], 1);
  EXPECT_EQ(d.job.descriptors[0].substr(48), std::string("TILO  Port Prop") + '\0');
  // A: ink in columns 0-12, so 13 dots wide, no shift; advance 13 + 3 capped at 14.
  EXPECT_EQ(d.widths['A'], 14);
  EXPECT_EQ(d.data('A'),
            bytes({4, 0, 14, 1, 0, 0, 0, 0, 0, 18, 0, 13, 0, 24, 0, 56}) + portraitRows(kA));
  // The space: 6 dots, advance 9, a one-byte raster.
  EXPECT_EQ(d.widths[' '], 9);
  EXPECT_EQ(d.data(' ').size(), 16u + 24u);
  // Code 0 is blank: no raster at all, advance 3.
  EXPECT_EQ(d.widths[0], 3);
  EXPECT_EQ(d.data(0), bytes({4, 0, 14, 1, 0, 0, 0, 0, 0, 18, 0, 0, 0, 24, 0, 12}));
  // Drawing characters advance exactly their 14 dots and run through the whole cell.
  EXPECT_EQ(d.widths[196], 14);
  EXPECT_EQ(d.widths[223], 14);  // 223 is measured as drawing but advances w + 3, capped
  std::uint16_t rows[18];
  for (int i = 0; i < 18; ++i)
    rows[i] = builtinGlyphs[179][2 * i] << 8 | builtinGlyphs[179][2 * i + 1];
  const std::string raster = d.data(179).substr(16);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(static_cast<unsigned char>(raster[2 * i]), rows[i] >> 8);
    EXPECT_EQ(static_cast<unsigned char>(raster[2 * (21 + i)]), rows[15 + i] >> 8);
  }
  // Every advance is at most 14, and the glyphs are measured from the unshifted table.
  for (int c = 0; c < 256; ++c) EXPECT_LE(d.widths[c], 14) << c;
}

TEST(BuiltinFont, MeasuringAndShift) {
  std::uint16_t rows[18] = {};
  rows[4] = 0x0180;  // columns 7 and 8
  GlyphMeasure m = measureGlyph('x', rows);
  EXPECT_EQ(m.shift, 7);
  EXPECT_EQ(m.width, 2);
  rows[5] = 0x0003;  // columns 14 and 15 are never looked at
  EXPECT_EQ(measureGlyph('x', rows).width, 2);
  std::uint16_t blank[18] = {};
  EXPECT_EQ(measureGlyph('x', blank).width, 0);
  EXPECT_EQ(measureGlyph(32, blank).width, 6);
  EXPECT_EQ(measureGlyph(200, blank).width, 14);
  EXPECT_EQ(measureGlyph(255, blank).width, 14);
}

TEST(BuiltinFont, Landscape) {
  Download fixed = download(0, 5);
  EXPECT_EQ(fixed.job.descriptors[0][12], 1);
  EXPECT_EQ(fixed.job.descriptors[0].substr(48), std::string("TILO  Land Fixd") + '\0');
  const std::string& a = fixed.data('A');
  ASSERT_EQ(a.size(), 16u + 14 * 3);
  EXPECT_EQ(a.substr(0, 16), bytes({4, 0, 14, 1, 1, 0, 0xFF, 0xEE, 0, 13, 0, 24, 0, 14, 0, 0}));
  // Output row k holds input column 13 - k; column 0 of A has ink in glyph rows 13 and 14,
  // raster rows 16 and 17; column 13 has none.
  EXPECT_EQ(a.substr(16 + 13 * 3, 3), bytes({0, 0, 0xC0}));
  EXPECT_EQ(a.substr(16, 3), bytes({0, 0, 0}));
  // Column 6 runs from raster row 4 (the apex) down: its dots are in the row of k = 7.
  EXPECT_NE(a.substr(16 + 7 * 3, 3), bytes({0, 0, 0}));
  EXPECT_EQ(fixed.widths['A'], 14);
  EXPECT_EQ(fixed.status.substr(0, 27), "Downloading TILO Landscape ");

  Download prop = download(1, 6);
  // The space: 6 rows of 3 bytes; top offset w - 1.
  EXPECT_EQ(prop.data(' ').substr(0, 16),
            bytes({4, 0, 14, 1, 1, 0, 0xFF, 0xEE, 0, 5, 0, 24, 0, 6, 0, 36}));
  EXPECT_EQ(prop.data(' ').size(), 16u + 18);
  EXPECT_EQ(prop.data(0).size(), 16u);
}

TEST(BuiltinFont, PermanentAndMeasureOnly) {
  TestRun t;
  t->settings.permanentFont = true;
  t->settings.deviceName = "PRINTER";
  t->settings.fontId = 32767;
  loadSoftFont(*t);
  PclJob job = readPcl(t.bytes());
  EXPECT_EQ(job.fontIds, (std::vector<int>{32767, 0}));  // the ID after 32767 is 0
  const std::string& all = job.commands;
  EXPECT_NE(all.find("~*c32767d5F"), std::string::npos);
  EXPECT_NE(all.find("~*c0d5F"), std::string::npos);
  for (int c = 0; c < 256; ++c) EXPECT_EQ(t->metrics.charWidths[c], 14);  // the fixed one prints

  Download measured = download(1, 1, false);
  EXPECT_TRUE(measured.job.characters.empty());
  EXPECT_TRUE(measured.job.descriptors.empty());
  EXPECT_EQ(measured.widths[' '], 9);
}

// Whichever font prints, the widths describe it: 14 for the fixed one, on landscape too.
TEST(BuiltinFont, PrinterStartTable) {
  struct Case {
    bool permanent, resident, proportional;
    int paper;
    std::vector<int> ids;
    int spaceWidth;
  };
  const Case cases[] = {
      {true, false, false, 1, {16384, 16385}, 14},
      {true, true, true, 1, {16384, 16385}, 9},
      {false, true, true, 1, {}, 9},
      {false, true, false, 5, {}, 14},
      {false, false, true, 1, {16384}, 9},
      {false, false, false, 5, {16384}, 14},
  };
  for (const Case& c : cases) {
    TestRun t;
    t->settings.permanentFont = c.permanent;
    t->settings.residentFont = c.resident;
    t->settings.proportional = c.proportional;
    t->settings.paperSize = c.paper;
    setAllWidths(t->metrics, 13);
    loadSoftFont(*t);
    EXPECT_EQ(readPcl(t.bytes()).fontIds, c.ids);
    EXPECT_EQ(t->metrics.charWidths[' '], c.spaceWidth);
    EXPECT_EQ(t->metrics.charWidths['W'], 14);
  }
}

// The regular form prints exactly as it always has, in all four forms: the whole download, as a
// hash of its bytes.
TEST(BuiltinFont, RegularDownloadsUnchanged) {
  struct Case {
    int spacing, paper;
    std::size_t size;
    std::uint64_t hash;
  };
  const Case cases[] = {
      {0, 1, 19681, 0x545B5282B8E0A71Full},
      {0, 5, 18145, 0x38595A968C0B182Aull},
      {1, 1, 18889, 0x0739C856A14BA55Dull},
      {1, 5, 15604, 0x49F4D2EBADDBB06Full},
  };
  for (const Case& c : cases) {
    const std::string stream = download(c.spacing, c.paper).stream;
    std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
    for (unsigned char b : stream) hash = (hash ^ b) * 1099511628211ull;
    EXPECT_EQ(stream.size(), c.size) << c.spacing << " " << c.paper;
    EXPECT_EQ(hash, c.hash) << c.spacing << " " << c.paper;
  }
}

TEST(BuiltinFont, StyledDescriptorsTellTheForm) {
  struct Case {
    int spacing, paper;
    GlyphStyle style;
    int italic, weight;
    const char* name;
    const char* status;
  };
  const Case cases[] = {
      {0, 1, GlyphStyle::Bold, 0, 3, "TILOB Port Fixd", "Portrait Fixed Space Bold"},
      {1, 1, GlyphStyle::Bold, 0, 3, "TILOB Port Prop", "Portrait Proportional Bold"},
      {0, 5, GlyphStyle::Bold, 0, 3, "TILOB Land Fixd", "Landscape Fixed Space Bold"},
      {1, 8, GlyphStyle::Bold, 0, 3, "TILOB Land Prop", "Landscape Proportional Bold"},
      {0, 4, GlyphStyle::Oblique, 1, 0, "TILOI Port Fixd", "Portrait Fixed Space Oblique"},
      {1, 2, GlyphStyle::Oblique, 1, 0, "TILOI Port Prop", "Portrait Proportional Oblique"},
      {0, 6, GlyphStyle::Oblique, 1, 0, "TILOI Land Fixd", "Landscape Fixed Space Oblique"},
      {1, 7, GlyphStyle::Oblique, 1, 0, "TILOI Land Prop", "Landscape Proportional Oblique"},
  };
  for (const Case& c : cases) {
    Download d = download(c.spacing, c.paper, true, false, c.style);
    const int landscape = c.paper >= 5;
    ASSERT_EQ(d.job.descriptors.size(), 1u) << c.name;
    // Orientation and spacing at 12-13, style (italic) and stroke weight at 23-24.
    EXPECT_EQ(d.job.descriptors[0],
              bytes({0, 64, 0, 2, 0, 0, 0, 18, 0, 14, 0, 24}) + bytes({landscape, c.spacing}) +
                  bytes({1, 85, 0, 56, 0, 96, 0, 0, 0}) + bytes({c.italic, c.weight}) +
                  bytes({3, 0, 0, 0, 0, 0xFC, 3}) + std::string(16, '\0') + c.name + '\0')
        << c.name;
    EXPECT_EQ(d.job.fontIds, std::vector<int>{16384}) << c.name;
    EXPECT_EQ(d.status,
              std::string("Downloading TILO ") + c.status + " id 16384 to LPT1...Completed");
  }
}

// A word set in bold or oblique takes exactly the room it takes in the regular form: the same
// widths, the same advance and cell in every character descriptor; only the ink differs.
TEST(BuiltinFont, StyledFormsKeepTheRegularAdvancesAndCell) {
  for (int spacing : {0, 1}) {
    for (int paper : {1, 5}) {
      const Download regular = download(spacing, paper);
      for (GlyphStyle style : {GlyphStyle::Bold, GlyphStyle::Oblique}) {
        const GlyphTable& glyphs = glyphTable(style);
        const Download styled = download(spacing, paper, true, false, style);
        const std::string form = std::to_string(spacing) + "/" + std::to_string(paper) + "/" +
                                 (style == GlyphStyle::Bold ? "bold" : "oblique");
        EXPECT_EQ(styled.widths, regular.widths) << form;
        ASSERT_EQ(styled.job.characters.size(), 256u) << form;
        for (int c = 0; c < 256; ++c) {
          const std::string& mine = styled.data(c);
          const std::string& theirs = regular.data(c);
          ASSERT_GE(mine.size(), 16u) << form << " " << c;
          if (spacing == 0) {
            EXPECT_EQ(mine.substr(0, 16), theirs.substr(0, 16)) << form << " " << c;
            EXPECT_EQ(mine.size(), theirs.size()) << form << " " << c;
            continue;
          }
          // Only the ink width may differ; the advance, the offsets from the baseline and the
          // 24-dot cell are the regular ones.
          auto be16 = [&](int at) {  // signed, as the offsets are
            return static_cast<std::int16_t>(static_cast<unsigned char>(mine[at]) << 8 |
                                             static_cast<unsigned char>(mine[at + 1]));
          };
          EXPECT_EQ(mine.substr(14, 2), theirs.substr(14, 2)) << form << " " << c;  // delta X
          if (paper < 5) {
            EXPECT_EQ(mine.substr(0, 10), theirs.substr(0, 10)) << form << " " << c;
            EXPECT_EQ(be16(12), 24) << form << " " << c;
            EXPECT_EQ(mine.size(), 16u + (be16(10) + 7) / 8 * 24) << form << " " << c;
          } else {
            EXPECT_EQ(mine.substr(0, 8), theirs.substr(0, 8)) << form << " " << c;
            EXPECT_EQ(be16(10), 24) << form << " " << c;
            EXPECT_EQ(be16(8), be16(12) - 1) << form << " " << c;
            EXPECT_EQ(mine.size(), 16u + 3 * be16(12)) << form << " " << c;
          }
        }
        // The bitmap is the form's own glyph, moved by the regular glyph's shift.
        if (spacing == 1 && paper == 1) {
          for (int c : {'A', 'l', 'm', 'z', '!'}) {
            std::uint16_t rows[18], own[18];
            for (int i = 0; i < 18; ++i) {
              rows[i] = builtinGlyphs[c][2 * i] << 8 | builtinGlyphs[c][2 * i + 1];
              own[i] = glyphs[c][2 * i] << 8 | glyphs[c][2 * i + 1];
            }
            const int shift = measureGlyph(c, rows).shift;
            for (std::uint16_t& r : own) r = static_cast<std::uint16_t>(r << shift);
            EXPECT_EQ(styled.data(c).substr(16), portraitRows(own, styled.data(c).size() == 40))
                << form << " " << static_cast<char>(c);
            EXPECT_NE(styled.data(c), regular.data(c)) << form << " " << static_cast<char>(c);
          }
        }
      }
    }
  }
  Download measured = download(1, 1, false, false, GlyphStyle::Oblique);
  EXPECT_TRUE(measured.job.characters.empty());
  EXPECT_EQ(measured.widths, download(1, 1).widths);
}

}  // namespace
