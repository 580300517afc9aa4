// The option table: each IPP option as it lands on the settings, the values refused, and the
// stored defaults given back in IPP's terms and taken again unchanged.
#include "printer_app/job_options.h"

#include <gtest/gtest.h>

#include "base/settings.h"
#include "printer_app/text_job.h"
#include "tests/test_support.h"

namespace {

TEST(JobOptions, MapEachOptionOntoTheSettings) {
  struct Case {
    IppOptions options;
    void (*check)(const Settings&);
  } cases[] = {
      {{{"number-up", "6"}}, [](const Settings& s) { EXPECT_EQ(s.rows * 10 + s.columns, 32); }},
      {{{"number-up", "4"}, {"tilo-columns", "5"}},
       [](const Settings& s) { EXPECT_EQ(s.rows * 10 + s.columns, 25); }},
      {{{"media", "iso_a4_210x297mm"}, {"orientation-requested", "landscape"}},
       [](const Settings& s) { EXPECT_EQ(s.paperSize, 8); }},
      {{{"orientation-requested", "4"}, {"media", "na_legal_8.5x14in"}},
       [](const Settings& s) { EXPECT_EQ(s.paperSize, 7); }},
      {{{"orientation-requested", "5"}, {"orientation-requested", "portrait"}},
       [](const Settings& s) { EXPECT_EQ(s.paperSize, 1); }},
      {{{"sides", "two-sided-short-edge"}},
       [](const Settings& s) { EXPECT_EQ(s.sides, Sides::DuplexTopEdge); }},
      {{{"copies", "3"}}, [](const Settings& s) { EXPECT_EQ(s.copies, 3); }},
      {{{"page-ranges", "2-3,7-7"}},
       [](const Settings& s) {
         EXPECT_EQ(s.sideRanges, (std::vector<std::pair<int, int>>{{2, 3}, {7, 7}}));
       }},
      {{{"tilo-order", "across"},
        {"tilo-grid", "false"},
        {"tilo-wrap", "true"},
        {"tilo-justify", "true"},
        {"tilo-numbers", "true"},
        {"tilo-bars", "0"}},
       [](const Settings& s) {
         EXPECT_TRUE(s.zigzag && !s.gridLines && s.wrap && s.justify && s.numbers);
         EXPECT_EQ(s.greyBarLines, 0);
       }},
      {{{"tilo-header-box-2", "Seite %pn \xe2\x80\x94 caf\xc3\xa9"}},
       [](const Settings& s) {
         // Code page 437, 80 characters with blanks after; a dash it lacks becomes '?'.
         const std::string text = s.headerLines.line[6].text;
         EXPECT_EQ(text.size(), 80u);
         EXPECT_EQ(text.substr(0, 19), "Seite %pn ? caf\x82   ");
       }},
      {{{"job-name", "anything"}, {"print-quality", "5"}}, [](const Settings&) {}},
  };
  for (const Case& c : cases) {
    Settings s;
    std::string highlight, error;
    ASSERT_TRUE(applyIppOptions(c.options, s, &highlight, &error)) << error;
    c.check(s);
  }
}

TEST(JobOptions, RefuseValuesThePrinterDoesNotTake) {
  const IppOptions bad[] = {{{"number-up", "3"}},
                            {{"tilo-columns", "6"}},
                            {{"tilo-rows", "0"}},
                            {{"tilo-bars", "9"}},
                            {{"tilo-order", "zigzag"}},
                            {{"tilo-grid", "maybe"}},
                            {{"media", "iso_a3_297x420mm"}},
                            {{"sides", "both"}},
                            {{"copies", "0"}},
                            {{"page-ranges", "3-2"}},
                            {{"orientation-requested", "9"}}};
  for (const IppOptions& o : bad) {
    Settings s;
    std::string highlight, error;
    EXPECT_FALSE(applyIppOptions(o, s, &highlight, &error)) << o[0].first << "=" << o[0].second;
    EXPECT_NE(error.find(o[0].first), std::string::npos);
  }
}

TEST(JobOptions, StoredDefaultsComeBackUnchanged) {
  Settings stored;
  const IppOptions defaults = storedDefaults();
  std::string highlight, error;
  Settings fresh;
  fresh.greyBarLines = 1;
  fresh.columns = 4;
  ASSERT_TRUE(applyIppOptions(defaults, fresh, &highlight, &error)) << error;
  EXPECT_EQ(fresh.columns, 2);
  EXPECT_EQ(fresh.rows, 2);
  EXPECT_EQ(fresh.greyBarLines, 5);
  EXPECT_EQ(std::string(fresh.headerLines.line[1].text).substr(0, 15), "Marlow Products");
  EXPECT_LE(vendorOptions().size(), 32u);
  for (const VendorOption& v : vendorOptions()) {
    bool given = false;
    for (const auto& [name, value] : defaults) given = given || name == v.name;
    EXPECT_TRUE(given) << v.name;
  }
}

}  // namespace

// page-ranges through the job driver: only the sides of the ranges reach the printer, whole.
TEST(TextJob, PageRangesPrintOnlyTheirSides) {
  TempDir dir;
  std::string text;
  for (int box = 1; box <= 12; ++box) text += "[box " + std::to_string(box) + "]\n\f";
  dir.write("boxes.txt", text);
  struct Memory : JobOutput {
    bool write(const char* data, std::size_t n) override {
      bytes.append(data, n);
      return true;
    }
    bool finish() override { return true; }
    std::string note() const override { return "memory"; }
    std::string bytes;
  };
  auto print = [&](const IppOptions& options) {
    Memory out;
    TextJobRequest request{dir.file("boxes.txt"), "boxes.txt", {}, options};
    const TextJobResult r = printTextJob(request, out);
    EXPECT_TRUE(r.completed) << r.message;
    return out.bytes;
  };
  const std::string all = print({}), second = print({{"page-ranges", "2-2"}});
  for (int box = 1; box <= 12; ++box) {
    const std::string mark = "box " + std::to_string(box) + "]";
    EXPECT_NE(all.find(mark), std::string::npos) << box;
    EXPECT_EQ(second.find(mark) != std::string::npos, box >= 5 && box <= 8) << box;  // 2 x 2
  }
  auto sheets = [](const std::string& pcl) {  // the top header of each sheet
    int n = 0;
    for (std::size_t at = 0; (at = pcl.find("Printed by:", at)) != std::string::npos; ++at) ++n;
    return n;
  };
  EXPECT_EQ(sheets(all), 3);
  EXPECT_EQ(sheets(second), 1);
}
