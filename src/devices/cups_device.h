// The CUPS spooler as a printer: -Dcups:QUEUE sends the job to that queue and -Dcups to the
// default one, as one document through the CUPS client library. A queue whose printer takes PCL
// gets the job raw, streamed as it is written; a queue whose printer takes only PDF or raster
// (a driverless queue) gets the PDF of the job's pictures, made while the job is written and
// sent when it is whole.
#pragma once

#include <functional>
#include <memory>
#include <string>

class Device;

// How long the server has to answer each request before the device gives up on it.
inline constexpr int kCupsAnswerSeconds = 10;

// Makes the device of a picture name, "pdf:FILE", not yet opened (the pictures' module).
using PictureMaker = std::function<std::unique_ptr<Device>(const std::string& name)>;

// The device a "cups" or "cups:..." name stands for, not yet opened. Without `pictures` every
// queue gets the job's PCL.
std::unique_ptr<Device> makeCupsDevice(const std::string& name,
                                       int answerSeconds = kCupsAnswerSeconds,
                                       PictureMaker pictures = {});

// What the printer of a queue is sent, by what the queue's PPD file says the printer takes.
enum class QueueFormat { Pcl, Pdf };
// From the text of the queue's PPD file, empty for a queue without one: PCL for a raw queue
// (the printer gets what it is sent, as it always did), and for a printer that its PPD says
// takes PCL, in the final type of a filter (*cupsFilter2: "... application/vnd.hp-PCL ...") or
// in the command sets of its IEEE 1284 device ID (CMD:PCL, PCL5...; PCL XL is another
// language); PDF for any other, such as a driverless queue whose printer takes PDF or raster,
// which the server makes from the PDF.
QueueFormat queueFormat(const std::string& ppd);

// A job title as the spooler takes it: UTF-8 without controls. A name that is not UTF-8 is read
// as code page 437, as the program reads such names everywhere.
std::string spoolerTitle(const std::string& name);
