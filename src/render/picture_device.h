// Pictures as devices of the program: -Dpdf:FILE makes the job one PDF document, -Dpng:PREFIX
// and -Dpng8:PREFIX one PNG per printed side (PREFIX-1.png, PREFIX-2.png, ...) at 300 dots per
// inch, one bit or eight bits of grey per dot. The device gets the job's bytes as a printer would.
#pragma once

#include <memory>
#include <string>

#include "platform/device.h"

struct Run;

// Adds the kinds pdf:, png: and png8: to the device names (platform/devices.h); once is enough,
// a second call adds nothing.
void addPictureDeviceKinds();

// The picture device that a name stands for, not yet opened; none when the name begins with
// none of the picture forms.
std::unique_ptr<Device> makePictureDevice(const std::string& name);

// tilo --render JOB -Dpdf:FILE (or a PNG form): pictures of a job file written earlier, with no
// settings and no screen. asksToRender says whether the command line is that form.
bool asksToRender(int argc, const char* const* argv);
// Ends with "Completed", code 5 with the device name when the pictures cannot be written, code 1
// when the job file cannot be read, code 4 for a command line of another form.
[[noreturn]] void renderJobFile(Run& run, int argc, const char* const* argv);
