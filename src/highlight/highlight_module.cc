// The highlighting module: KDE's library behind the door of platform/module_door.h, for a
// program that loads it only when a run highlights.
#include "highlight/highlight_table.h"

TILO_MODULE_EXPORT const TiloModule* tiloModule(void) {
  static const TiloModule module = {TILO_MODULE_VERSION, nullptr, nullptr,
                                    module_side::highlightTable<makeSyntaxHighlighter>()};
  return &module;
}
