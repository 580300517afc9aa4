// The printer devices of today's Linux desks beside the files and ports of the device table:
// standard output and network printers. The program registers them once at its start; the CUPS
// spooler is a device of a module of its own (devices/cups_device, ui/modules).
#pragma once

// Adds the kinds of device named "-" (standard output) and "socket://HOST[:PORT]" (a printer's
// raw TCP port). Calling it again adds nothing.
void addPrinterDeviceKinds();
