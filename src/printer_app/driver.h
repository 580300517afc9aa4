// The one driver of the Printer Application, "TILO n-up for PCL laser printers": what the printer
// says it can do (papers, duplex, resolutions, the program's own options and their defaults),
// the raster callbacks that make PCL raster graphics of pictures, and the document filters.
#pragma once

#include <pappl/pappl.h>

#include <string>

#include "printer_app/job_options.h"

inline constexpr const char* kDriverName = "tilo_pcl";
inline constexpr const char* kDriverDescription = "TILO n-up for PCL laser printers";

extern pappl_pr_driver_t tiloDrivers[1];

bool tiloDriverCallback(pappl_system_t* system, const char* driverName, const char* deviceUri,
                        const char* deviceId, pappl_pr_driver_data_t* data, ipp_t** attrs,
                        void* context);

// Any printer whose device ID names PCL takes the driver.
const char* tiloAutoAdd(const char* deviceInfo, const char* deviceUri, const char* deviceId,
                        void* context);

// The filters of every document format: text (with the charsets the text path knows), PCL as
// it stands, JPEG and PNG as raster graphics. Before any printer is made or loaded.
void addDocumentFilters(pappl_system_t* system);

// The vendor options' defaults of a printer, in IPP's text form.
IppOptions printerDefaults(pappl_printer_t* printer);

// The device of a printer, for the messages that name it.
std::string printerDevice(pappl_printer_t* printer);
