// User soft font files in the published PCL soft font download format: read for their metrics,
// sent to the printer command by command, or selected as resident by their attributes.
#pragma once

#include <string>

#include "base/job_view.h"
#include "base/settings.h"
#include "pcl/text_metrics.h"
#include "platform/out_stream.h"

// The body font: the selection last sent, sent again after every sheet header.
struct BodyFont {
  std::string selection;         // the command bytes
  bool onPrinterStream = false;  // a user font: always to the printer, also on skipped sheets
  bool fromText = false;         // a font of a .DN or .FN command prints now
};

// Reads fileName (trailing blanks are padding, not part of the name); with send, downloads it to
// the printer stream under fontId (made permanent when the settings say) and selects it,
// otherwise selects it as resident and tells the view the selection; a step of work a character.
// Sets the metrics' charWidths, charWidth and lineHeight, the body font and settings.proportional.
// Ends the run with code 14 (the name as its context) or 15 on a bad file (the context given, else
// the name).
void loadUserFont(OutStream& printer, TextMetrics& metrics, BodyFont& body, Settings& settings,
                  Progress progress, int fontId, const std::string& fileName, bool send,
                  const char* context = nullptr);
