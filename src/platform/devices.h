// Printer devices on Linux: the names of the device table and where they lead, opening a device
// for the job, and raw mode for terminal devices.
#pragma once

#include <string>

// The path a device name leads to: PRINTER, LPT1-3, COM1-2 and NUL in any case go to their
// Linux targets (TILO_LPT1 and the like replace a target); any other name is a path as given.
std::string devicePath(const std::string& deviceName);

// Opens the path for writing, creating or emptying a file. Returns the descriptor or -1.
int openDevice(const std::string& path);

// On a terminal device (a serial port) the termios raw mode; on anything else nothing.
void setRawMode(int fd);

// The path of the running executable, as the kernel reports it.
std::string runningExecutablePath();
