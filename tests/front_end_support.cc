// Helpers of the front end's tests.
#include "tests/front_end_support.h"

#include "base/settings_block.h"
#include "platform/cp437.h"
#include "tests/test_backend.h"
#include "ui/help_texts.h"

bool helpShown(const Screen& screen, int topic) {
  const HelpTopic* help = findHelpTopic(topic);
  if (!help) return false;
  int n = 0;
  while (help->lines[n]) ++n;
  const int top = n < 14 ? 10 : (24 - n) / 2;
  for (int i = 0; i < n; ++i) {
    std::string shown;
    for (const char* p = help->lines[i]; *p != '\0'; ++p) {
      if (*p != kHelpHotKeyMarker) appendUtf8(shown, static_cast<unsigned char>(*p));
    }
    if (rowText(screen, top + 1 + i).find(shown) == std::string::npos) return false;
  }
  return true;
}

std::string trimmedRow(const Screen& screen, int row, int from, int to) {
  std::string text = rowText(screen, row, from, to);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

bool screenShows(const Screen& screen, const std::string& text) {
  for (int r = 0; r < kScreenRows; ++r) {
    if (rowText(screen, r).find(text) != std::string::npos) return true;
  }
  return false;
}

TestFrontEnd::TestFrontEnd() : job(makeRun()), run(makeFrontEnd(*job)) {
  prepareTestRun(*job, block, printed);
}

const std::string& TestFrontEnd::bytes() {
  job->streams.printer.flush();
  return printed;
}
