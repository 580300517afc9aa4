// The word and line builder.
#include "textflow/line_builder.h"

#include "frame/run.h"

void setAllWidths(TextMetrics& metrics, int width) {
  for (int& w : metrics.charWidths) w = width;
}
