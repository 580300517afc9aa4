// Loading the modules of the program at run time, behind the door of platform/module_door.h: the
// one loader of the program and the CUPS filter. A module is named by the program's own path,
// never through the environment, and checked before anything of it is called: its one entry,
// its revision and the table the caller needs, whole. Nothing of a module is trusted further
// than the door: each failure becomes a reason for the user.
#pragma once

#include <memory>
#include <string>

#include "platform/device.h"
#include "platform/module_door.h"

// Where the modules lie in an installed tree, from the directory of the program that loads them:
// tilo is in bin/, the filter in lib/cups/filter/, the modules in lib/tilo/.
inline constexpr const char* kProgramModules = "../lib/tilo/";
inline constexpr const char* kFilterModules = "../../tilo/";

// The module's file beside the program (a build tree) or in `installed`, relative to the
// program's directory; where it was looked for first when it is in neither place.
std::string moduleFile(const std::string& programPath, const char* installed,
                       const std::string& name);

// The part of a module that a caller needs.
enum class ModulePart { Devices, Render, Highlight };

// The module in `file`, loaded once for the rest of the process: null, with the reason in *why,
// when it cannot be loaded, is of another revision, or has no whole table of that part.
const TiloModule* loadModule(const std::string& file, ModulePart part, std::string* why);

// The device of the module in `file` for the name, not yet opened. When the module cannot be had
// or makes no such device, a device that never opens and says why: a name of a module's kind
// never becomes a file.
std::unique_ptr<Device> makeModuleDevice(const std::string& file, const std::string& name);

// A device that does not open, with the reason as its note.
std::unique_ptr<Device> unavailableDevice(const std::string& name, const std::string& why);

// The caller's buffer for the reason of a call that fails before any handle exists, and that
// reason, never empty.
inline constexpr std::size_t kMessageSize = 512;
std::string reason(char (&message)[kMessageSize]);

// The text a module handed out, copied.
inline std::string moduleText(TiloText text) {
  return text.data ? std::string(text.data, text.length) : std::string();
}
