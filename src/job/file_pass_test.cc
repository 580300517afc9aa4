#include "job/file_pass.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/pcl_reader.h"
#include "tests/test_support.h"

namespace {

// Each file begins in a box of its own, and with -B on a sheet of its own; the boxes of each
// file count from 1.
TEST(FilePass, EachFileStartsANewBoxAndOptionallyASheet) {
  for (bool breaks : {false, true}) {
    SCOPED_TRACE(breaks ? "-B" : "without -B");
    std::vector<std::string> options = {"-C2", "-R2"};
    if (breaks) options.push_back("-B");
    const JobResult r =
        printJob({{"a.txt", "x\n"}, {"b.txt", "y\n"}}, options, true, [](char* block) {
          blankHeaderLines(block);
          std::memcpy(block + blockField(BlockFieldId::HeaderLines).offset + 5 * 80, "#%pn", 4);
        });
    ASSERT_EQ(r.code, 0);
    std::vector<std::vector<std::string>> sheets;
    for (const PclSheet& sheet : readPcl(r.bytes).sheets) {
      sheets.emplace_back();
      for (const PclText& t : sheet.texts) sheets.back().push_back(t.text);
    }
    const std::vector<std::vector<std::string>> expected =
        breaks ? std::vector<std::vector<std::string>>{{"#  1", "x"}, {"#  1", "y"}}
               : std::vector<std::vector<std::string>>{{"#  1", "x", "#  1", "y"}};
    EXPECT_EQ(sheets, expected);
  }
}

}  // namespace
