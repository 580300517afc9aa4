// What page layout works on: the settings it obeys, the font it sets lines in, its own records
// (the box, the sequencing of boxes and sheets, the headers), the streams it writes and the view
// it reports to. The job driver makes one of the run's pieces; the text flow holds one.
#pragma once

#include "base/job_view.h"
#include "base/settings.h"
#include "layout/box_sequence.h"
#include "layout/geometry.h"
#include "layout/headers.h"
#include "layout/printer_streams.h"
#include "pcl/text_metrics.h"
#include "pcl/user_font.h"

struct PageContext {
  const Settings& settings;
  const TextMetrics& metrics;
  const BodyFont& bodyFont;
  BoxLayout& box;
  Sequencing& seq;
  HeaderState& headers;
  PrinterStreams& streams;
  JobView& view;

  // The stream that receives page output now, and the printer itself.
  OutStream& output() const { return *streams.output; }
  OutStream& printer() const { return streams.printer; }
};
