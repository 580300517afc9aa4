// Placeholder until the generated table lands.
#include "layout/glyphs.h"

const std::uint8_t builtinGlyphs[256][36] = {};
