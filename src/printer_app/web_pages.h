// The Printer Application's own web pages beside PAPPL's: for each printer a picture of a test
// sheet as the printer's defaults print it, drawn by the program's renderer, and the test page
// that PAPPL's "Print Test Page" prints.
#pragma once

#include <pappl/pappl.h>

#include <string>

// Where the pages put their passing files (the system's spool directory).
void setWorkDirectory(const std::string& directory);

// The labels of the program's own options on PAPPL's pages (English).
void addOptionLabels(pappl_system_t* system);

// Adds the printer's page and picture, and its link in the printer's navigation.
void addPrinterPages(pappl_printer_t* printer, void* context);
// The printer goes: its device turns are forgotten.
void removePrinterPages(pappl_printer_t* printer, pappl_pr_driver_data_t* data);

// PAPPL's test page: a text file of the test sheet in the spool directory.
const char* testPageFile(pappl_printer_t* printer, char* buffer, std::size_t size);
