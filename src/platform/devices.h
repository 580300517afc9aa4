// Printer devices on Linux: the names of the device table and where they lead, the kinds of
// device a name can stand for, and raw mode for terminal devices.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/device.h"

// Where a name of the device table leads. The ports (LPT1-3, COM1-2) and NUL are devices that
// exist or not: they are opened, never created, so that a missing /dev node never turns into a
// regular file holding the job. PRINTER and any other name are files, created or emptied.
struct DeviceTarget {
  std::string path;
  const char* tableName = nullptr;  // "LPT1" and the like when the name was one of the table
  bool create = true;
};

// PRINTER, LPT1-3, COM1-2 and NUL in any case go to their Linux targets (TILO_LPT1 and the like
// replace a target); any other name is a path as given.
DeviceTarget deviceTarget(const std::string& deviceName);
inline std::string devicePath(const std::string& deviceName) {
  return deviceTarget(deviceName).path;
}

// A kind of device named by a prefix of the device name ("socket://", "cups:"). The maker is
// given the whole name and makes the device, opened later; a malformed name gives a device that
// will not open and says why in its note. A maker may give nullptr for a name that only begins
// like its own (a file named "-x" for the kind "-"): the next kind, then the table, takes it.
struct DeviceKind {
  const char* prefix;
  std::unique_ptr<Device> (*make)(const std::string& name);
  bool exact = false;  // the kind is the whole name ("cups"), so "cups.pcl" stays a file
  // Whether the device of a name of this kind writes the process's standard output ("-", a PDF
  // to "pdf:-"); none: no device of the kind does.
  bool (*onStandardOutput)(const std::string& name) = nullptr;
};

// Adds a kind; kinds added later are tried first. The table's names and paths need none.
void addDeviceKind(const DeviceKind& kind);

// The name a table name stands for when its TILO_ variable replaces it, else the name itself.
std::string replacedDeviceName(const std::string& deviceName);

// The device that the name stands for writes standard output, as its kind says: the job's bytes
// go there and nothing else, so every message of the run goes to standard error.
bool writesStandardOutput(const std::string& deviceName);

// The device a name stands for, not yet opened: the kind whose prefix the name begins with,
// else a table name, else a file path as given.
std::unique_ptr<Device> makeDevice(const std::string& deviceName);

// On a terminal device (a serial port) the termios raw mode; on anything else nothing.
void setRawMode(int fd);

// The path of the running executable, as the kernel reports it.
std::string runningExecutablePath();
