// Fuzzes the input reader with dot commands on: any bytes as an input file, in a directory that
// holds a few files for .IN to include (names relative to the current directory). Built with the
// highlighting library, most inputs are also highlighted in one of a few languages.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "frame/run.h"
#include "frame/settings_block.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)kDirectory;
  writeFile("input", std::string(reinterpret_cast<const char*>(data), size));
  auto run = makeRun();
  std::array<char, kStoredBlockSize> block = deliveredBlock();
  run->block = block.data();
  Run& r = *run;
  decodeSettings(r.block, r.settings);
  r.settings.dotCommands = true;
  r.settings.wrap = size % 2 == 1;
  r.settings.justify = size % 3 == 1;
  r.settings.doubleSpaced = size % 5 == 1;
  r.settings.numbers = size % 7 < 3;
  r.clock.fixed = 1700000000;
  r.streams.printer.attachDiscard();
  r.streams.discard.attachDiscard();
  r.streams.output = &r.streams.printer;
  prepareHeaders(r);
  computeBoxGeometry(r);
  r.seq.newBoxPending = true;
  r.seq.firstBoxPending = true;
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
  try {
    if (TextFile* file = nextInputFile(r)) {
      takeFileStamp(r);
      startFileStyles(r);
      flowInputFile(r);
      file->close();
    }
    endJob(r);
  } catch (const Termination& t) {
    if (t.code != 0 && (t.code < 14 || t.code > 19)) __builtin_trap();
  }
  return 0;
}
