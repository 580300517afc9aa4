// The CUPS spooler as a printer: -Dcups:QUEUE sends the job to that queue and -Dcups to the
// default one, as one raw document through the CUPS client library, streamed as it is written.
#pragma once

#include <memory>
#include <string>

class Device;

// How long the server has to answer each request before the device gives up on it.
inline constexpr int kCupsAnswerSeconds = 10;

// The device a "cups" or "cups:..." name stands for, not yet opened.
std::unique_ptr<Device> makeCupsDevice(const std::string& name,
                                       int answerSeconds = kCupsAnswerSeconds);

// A job title as the spooler takes it: UTF-8 without controls. A name that is not UTF-8 is read
// as code page 437, as the program reads such names everywhere.
std::string spoolerTitle(const std::string& name);
