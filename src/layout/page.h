// What page layout works on: the settings it obeys and the font it sets lines in (which it only
// reads), the view it reports to, and its own records: the box, the sequencing of boxes and
// sheets, the headers and the printer streams. The text flow's records build on these, and the
// job's run on both (textflow/text_flow.h, job/run.h): each layer sees its own records and those
// of the layers below it, never those above.
#pragma once

#include "base/job_view.h"
#include "base/settings.h"
#include "layout/box_sequence.h"
#include "layout/geometry.h"
#include "layout/headers.h"
#include "layout/printer_streams.h"
#include "pcl/page_fonts.h"
#include "pcl/text_metrics.h"
#include "pcl/user_font.h"

struct PageLayout {
  Settings settings;
  TextMetrics metrics;
  BodyFont bodyFont;
  JobView* view = nullptr;  // never null while a job runs
  int workSteps = 0;        // steps of work since the view was last told

  BoxLayout box;
  Sequencing seq;
  HeaderState headers;
  PrinterStreams streams;
  PageFonts pageFonts;  // the characters beyond the code page, as the job needs them

  // The stream that receives page output now, and the printer itself.
  OutStream& outputStream() { return *streams.output; }
  OutStream& printerStream() { return streams.printer; }

  // A step of work, as workTick counts them (base/job_view.h), or n at once, for a line of n
  // characters printed in one piece (the view told at most once); the view is looked at only
  // when it is told. The view and the count, for a font.
  void tick(int period) {
    if (workSteps < period) {
      ++workSteps;
      return;
    }
    workSteps = 0;
    view->workStep();
  }
  void ticks(int period, int n) {
    workSteps += n;
    if (workSteps <= period) return;
    workSteps %= period + 1;
    view->workStep();
  }
  Progress progress() { return {*view, workSteps}; }
};

// The selection of the body text's font: the user font's, or the built-in one's.
inline std::string_view bodyFontSelection(const PageLayout& page) {
  if (page.bodyFont.onPrinterStream) return page.bodyFont.selection;
  return page.pageFonts.builtinSelection(page.settings.proportional);
}

// The printable form of the characters beyond the code page in a text of the page now, set in
// a font of these metrics that `ownFont` selects.
inline PageRun pageRun(PageLayout& page, const TextMetrics& metrics, std::string_view ownFont) {
  const bool landscape = landscapePaper(page.settings);
  return PageRun{page.pageFonts, page.printerStream(), page.pageFonts.form(metrics, landscape),
                 ownFont};
}
