// The widths of the font that prints, and whether they are all the same.
#include "pcl/text_metrics.h"

void setAllWidths(TextMetrics& metrics, int width) {
  for (int& w : metrics.charWidths) w = width;
  metrics.uniformWidth = width;
}

void widthsChanged(TextMetrics& metrics) {
  metrics.uniformWidth = metrics.charWidths[0];
  for (int w : metrics.charWidths) {
    if (w != metrics.uniformWidth) metrics.uniformWidth = -1;
  }
}
