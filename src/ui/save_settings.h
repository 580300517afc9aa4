// Saving the settings as the defaults of later runs: the settings block inside the program file
// (the running executable) is found by its marker and sentinel and rewritten. Offsets are bytes
// from the start of the file.
#pragma once

struct FrontEnd;

// Writes the current settings into the block in memory and from there into the block of the
// program file, through a complete new copy of the file that replaces it (owner and mode bits
// kept), and reports the outcome. The running program's settings stay as they are. A file that
// cannot be opened is asked for by name; giving up there with F3 ends the run with code 0.
void saveSettings(FrontEnd& run);
