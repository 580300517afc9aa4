// User soft font files in the published PCL soft font download format: read for their metrics,
// sent to the printer command by command, or selected as resident by their attributes.
#pragma once

#include <string>

struct Run;

// The body font selection last sent, sent again after every sheet header.
struct BodyFont {
  std::string selection;         // the command bytes
  bool onPrinterStream = false;  // a user font: always to the printer, also on skipped sheets
};

// Reads fileName (trailing blanks are padding, not part of the name); with send, downloads it
// under fontId and selects it, otherwise selects it as resident. Sets charWidths, charWidth,
// lineHeight and settings.proportional. Ends the run with code 14 (the name as its context) or 15
// on a bad file (the context given, else the name).
void loadUserFont(Run& run, int fontId, const std::string& fileName, bool send,
                  const char* context = nullptr);
