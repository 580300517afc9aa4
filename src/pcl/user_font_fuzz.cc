// Fuzzes the soft font reader: any bytes as a font file, downloaded and selected as resident.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "base/settings_block.h"
#include "base/termination.h"
#include "pcl/user_font.h"
#include "tests/memory_device.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = [] {
    if (!std::freopen("/dev/null", "w", stdout)) __builtin_trap();  // the selection report
    char name[] = "/tmp/tilo-font-fuzz-XXXXXX";
    int fd = mkstemp(name);
    close(fd);
    return std::string(name);
  }();
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  for (bool send : {true, false}) {
    std::array<char, kStoredBlockSize> block = deliveredBlock();
    Settings settings;
    decodeSettings(block.data(), settings);
    TextMetrics metrics;
    setAllWidths(metrics, 14);
    BodyFont body;
    JobView view;
    int steps = 0;
    std::string printed;
    auto printer = std::make_unique<OutStream>();  // its buffer is too big for the stack
    attachMemory(*printer, &printed);
    try {
      loadUserFont(*printer, metrics, body, settings, Progress{view, steps}, 1, path, send);
    } catch (const Termination& t) {
      if (t.code != 14 && t.code != 15) __builtin_trap();
    }
    printer->close();
  }
  return 0;
}
