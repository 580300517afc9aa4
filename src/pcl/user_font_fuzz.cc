// Fuzzes the soft font reader: any bytes as a font file, downloaded and selected as resident.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/settings_block.h"
#include "job/run.h"
#include "pcl/user_font.h"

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
    auto run = makeRun();
    std::array<char, kStoredBlockSize> block = deliveredBlock();
    run->block = block.data();
    decodeSettings(run->block, run->settings);
    std::string printed;
    run->streams.printer.attachMemory(&printed);
    run->streams.discard.attachDiscard();
    try {
      loadUserFont(*run, 1, path, send);
    } catch (const Termination& t) {
      if (t.code != 14 && t.code != 15) __builtin_trap();
    }
    run->streams.printer.close();
  }
  return 0;
}
