// tilo-printer-app: the program as a driverless IPP printer (a Printer Application on PAPPL) in
// front of any PCL laser printer. It takes text and prints it n-up through the program's own
// job driver, passes PCL through, and prints pictures of pages (PWG and Apple raster, JPEG,
// PNG) as PCL raster graphics. PAPPL's main loop gives it the sub-commands server, add, delete,
// devices, drivers, default, jobs, status, submit, cancel, options and shutdown.
#pragma once

// The program: argv as main has it. Returns the exit status.
int printerAppMain(int argc, char* argv[]);
