// Pictures as devices of the program: -Dpdf:FILE makes the job one PDF document, -Dpng:PREFIX
// and -Dpng8:PREFIX one PNG per printed side (PREFIX-1.png, PREFIX-2.png, ...) at 300 dots per
// inch, one bit or eight bits of grey per dot. The device gets the job's bytes as a printer would.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device.h"

// Adds the kinds pdf:, png: and png8: to the device names (platform/devices.h); once is enough,
// a second call adds nothing.
void addPictureDeviceKinds();

// Of the pictures, a PDF to "pdf:-" goes to standard output (PNG sides never do).
inline bool picturesOnStandardOutput(const std::string& name) {
  return name == "pdf:-";
}

// The picture device that a name stands for, not yet opened; none when the name begins with
// none of the picture forms.
std::unique_ptr<Device> makePictureDevice(const std::string& name);

// tilo --render JOB -Dpdf:FILE (or a PNG form): pictures of a job file written earlier, with no
// settings and no screen. asksToRender says whether the command line is that form.
inline bool asksToRender(int argc, const char* const* argv) {
  return argc >= 2 && std::string_view(argv[1]) == "--render";
}

// How the command ended: 0 (with lines for the user), 5 when the pictures cannot be written (the
// device name and what went wrong), 1 when the job file cannot be read, 4 for a command line of
// another form (1 and 4 with the whole message). The device is the one named (pdf:- puts the PDF
// on standard output, and the messages then belong on standard error). It throws nothing.
struct RenderCommandResult {
  int code = 0;
  std::string text;
  std::string device;
  std::string note;
  std::vector<std::string> notes;
};
RenderCommandResult renderCommand(int argc, const char* const* argv);
