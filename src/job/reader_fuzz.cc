// Fuzzes the input reader with dot commands on: any bytes as an input file, in a directory that
// holds a few files for .IN to include (names relative to the current directory). Built with the
// highlighting library, most inputs are also highlighted in one of a few languages. Every input
// also checks that the shortcuts of the text flow print what the general rules print.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/settings_block.h"
#include "base/termination.h"
#include "job/file_pass.h"
#include "job/run.h"
#include "tests/memory_device.h"
#ifdef TILO_FUZZ_HIGHLIGHT
#include "highlight/highlight.h"
#endif

namespace {

void writeFile(const char* name, const std::string& text) {
  FILE* f = std::fopen(name, "wb");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

const bool kDirectory = [] {
  char name[] = "/tmp/tilo-reader-fuzz-XXXXXX";
  if (!mkdtemp(name) || chdir(name) != 0) __builtin_trap();
  writeFile("a", "included\n.IN b\nafter\n");
  writeFile("b", ".WW ON\nwrapped words\n\n.LD 30\n.C 3\n.US ON\nunder\n");
  writeFile("self", ".IN self\n");
  return true;
}();

// One job of the input file, its bytes into *printed; the termination code, -1 for none.
int printOnce(std::size_t size, bool fastPaths, std::string* printed) {
  auto run = makeRun();
  std::array<char, kStoredBlockSize> block = deliveredBlock();
  run->block = block.data();
  Run& r = *run;
  decodeSettings(r.block, r.settings);
  r.fastPaths = fastPaths;
  r.settings.dotCommands = true;
  r.settings.wrap = size % 2 == 1;
  r.settings.justify = size % 3 == 1;
  r.settings.doubleSpaced = size % 5 == 1;
  r.settings.numbers = size % 7 < 3;
  r.settings.truncate = size % 11 == 3;
  r.settings.tabSize = 1 + static_cast<int>(size % 9);
  if (size % 7 == 2) {  // widths that are not all the same
    for (int c = 'a'; c <= 'z'; c += 3) r.metrics.charWidths[c] = 9;
    r.metrics.charWidths[static_cast<unsigned char>(' ')] = 5;
    widthsChanged(r.metrics);
  }
  r.clock.fixed = 1700000000;
  attachMemory(r.streams.printer, printed);
  r.streams.discard.attachDiscard();
  r.streams.output = &r.streams.printer;
  prepareHeaders(r.headers, r.settings.headerLines, r.clock.now());
  r.files.fileSpecList = "input";
#ifdef TILO_FUZZ_HIGHLIGHT
  static std::unique_ptr<Highlighter> library = [] {
    std::unique_ptr<Highlighter> h = makeSyntaxHighlighter();
    if (!h->ready(nullptr)) __builtin_trap();
    return h;
  }();
  constexpr const char* kLanguages[] = {"C", "Python", "Bash", "Markdown", "HTML"};
  if (size % 7 < 5) {
    r.styles.highlighter = library.get();
    r.styles.requested = true;
    r.styles.language = kLanguages[size % 7];
  }
#endif
  int code = -1;
  try {
    passFiles(r, nullptr);
  } catch (const Termination& t) {
    if (t.code != 0 && (t.code < 14 || t.code > 19)) __builtin_trap();
    code = t.code;
  }
  r.streams.printer.close();
  return code;
}

}  // namespace

// Each input prints twice, with the shortcuts of the text flow and without them: the two jobs
// must end alike and print the same bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)kDirectory;
  writeFile("input", std::string(reinterpret_cast<const char*>(data), size));
  std::string fast, general;
  const int fastCode = printOnce(size, true, &fast);
  const int generalCode = printOnce(size, false, &general);
  if (fastCode != generalCode || fast != general) __builtin_trap();
  return 0;
}
