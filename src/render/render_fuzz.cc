// Fuzzes the PCL interpreter with its drawing: any bytes, fed in two chunks split where the
// first byte says, drawn on one-bit sides that are not written.
#include <cstddef>
#include <cstdint>

#include "render/canvas.h"
#include "render/glyph_store.h"
#include "render/interpreter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  GlyphStore store;
  auto canvas = makeDiscardCanvas(store, false);
  PclInterpreter interpreter(store, *canvas);
  const std::size_t split = size > 0 ? data[0] * size / 256 : 0;
  interpreter.feed(data, split);
  interpreter.feed(data + split, size - split);
  interpreter.finish();
  canvas->finish();
  return 0;
}
