// The parts of the program that live in modules of their own and are loaded only by a run that
// needs them: the pictures (cairo), the CUPS spooler (the CUPS client library), syntax
// highlighting (KDE's library). A module is found by the program's own path, never through the
// environment: beside the executable (a build tree) or in ../lib/tilo (an installed tree), and
// loaded by the one loader (platform/modules.h).
#pragma once

#include <string>

#include "base/job_view.h"
#include "base/settings.h"

// Adds the device kinds of the modules: pdf:, png:, png8: (the pictures) and, in a program built
// with the CUPS client library, cups and cups:QUEUE. A module that cannot be loaded, or that
// makes no device of the name, makes a device that does not open and says why.
void addModuleDeviceKinds(const std::string& programPath);

// tilo --render JOB -Dpdf:FILE, through the pictures module; ends the run as the command ended.
// The device it named becomes the settings' (pdf:- is standard output, for the message); the
// renderer's remarks are lines for the view.
[[noreturn]] void renderThroughModule(Settings& settings, JobView& view,
                                      const std::string& programPath, int argc,
                                      const char* const* argv);
