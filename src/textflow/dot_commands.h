// Dot commands: an input line whose first character is a dot changes the print on the fly.
#pragma once

struct TextFlow;

// Carries out the command of one input line (its line feed included), or ends the run with
// code 16-19 (14 or 15 from a font file). With settings.textOpensFiles off, a command that would
// open a file (.IN, .DN or .FN with a name) is skipped and told to the run's view.
void runDotCommand(TextFlow& flow, const char* line);
