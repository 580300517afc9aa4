// Printer devices on Linux: the names of the device table and where they lead, opening a device
// for the job, and raw mode for terminal devices.
#pragma once

#include <string>

// Where a device name leads. The ports of the table (LPT1-3, COM1-2) and NUL are devices that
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

// Opens the target for writing, emptying a file (and creating it when the target may be
// created). Returns the descriptor, or -1 with errno set.
int openDevice(const DeviceTarget& target);

// On a terminal device (a serial port) the termios raw mode; on anything else nothing.
void setRawMode(int fd);

// The path of the running executable, as the kernel reports it.
std::string runningExecutablePath();
