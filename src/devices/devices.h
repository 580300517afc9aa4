// The printer devices of today's Linux desks beside the files and ports of the device table:
// standard output, network printers and, where the program is built with the CUPS client
// library, the CUPS spooler. The program registers them once at its start.
#pragma once

// Adds the kinds of device named "-" (standard output), "socket://HOST[:PORT]" (a printer's
// raw TCP port), and "cups" and "cups:QUEUE" when built with libcups. Calling it again adds
// nothing.
void addPrinterDeviceKinds();
