#include "pcl/pcl_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/pcl_reader.h"
#include "tests/test_support.h"

namespace {

TEST(PclText, CommandLengths) {
  struct Case {
    std::string text;
    int length;
  };
  const Case cases[] = {
      {"\x1b"
       "E",
       2},
      {"\x1b(s3B rest", 5},
      {"\x1b(s0p12.5h0S", 12},
      {"\x1b(s3", 4},  // cut short by the end of the text
      {"\x1b", 1},
      // Lower-case letters continue a command: a word of them after "(s" goes on to its end.
      {"\x1b(s" + std::string(5000, 'x'), 5003},
      {"\x1b(s" + std::string(124, 'x') + "B rest", 128},
  };
  for (const Case& c : cases) EXPECT_EQ(pclCommandLength(c.text.c_str()), c.length) << c.text;
}

// A doubled escape sends the command after it in the line; one longer than a line holds is left
// out whole (cut, it would be another command), and the rest of the text prints.
TEST(PclText, ALongCommandInTheTextFitsItsLine) {
  const std::string word(5000, 'x');
  for (const char* option : {"-NoW", "-W"}) {
    JobResult r = printJob({{"a.txt", "ab \x1b\x1b(s" + word + " end\n"}}, {option});
    ASSERT_EQ(r.code, 0) << option;
    const PclJob job = readPcl(r.bytes);
    std::string printed;
    for (const PclText& t : job.sheets.at(0).texts) printed += t.text;
    EXPECT_NE(printed.find("end"), std::string::npos) << option;
    EXPECT_EQ(r.bytes.find("\x1b(sx"), std::string::npos) << option;
  }
}

}  // namespace
