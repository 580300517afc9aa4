#include "layout/printer_streams.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(PrinterStreams, OddAndEvenSidesSwitchTheStream) {
  struct Case {
    Sides sides;
    bool printFirst, printSecond;
  };
  const Case cases[] = {{Sides::OddOnly, true, false},
                        {Sides::EvenOnly, false, true},
                        {Sides::Both, true, true},
                        {Sides::DuplexSideEdge, true, true},
                        {Sides::DuplexTopEdge, true, true}};
  for (const Case& c : cases) {
    Settings settings;
    settings.sides = c.sides;
    auto streams = std::make_unique<PrinterStreams>();  // their buffers are too big for the stack
    selectOutputStream(*streams, settings, 1);
    EXPECT_EQ(streams->output == &streams->printer, c.printFirst);
    selectOutputStream(*streams, settings, 2);
    EXPECT_EQ(streams->output == &streams->printer, c.printSecond);
  }
}

}  // namespace
