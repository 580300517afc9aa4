// A print job submitted to CUPS. The job is created when the device opens, its one document is
// raw (the server passes PCL to the printer untouched: CUPS knows no PCL type of its own), and
// the document is finished, and so accepted, only when the whole job was written. Every wait on
// the server is bounded.
#include "devices/cups_device.h"

#include <cups/cups.h>

#include <cstring>

#include "platform/cp437.h"
#include "platform/device.h"
#include "platform/devices.h"

namespace {

// How long the server may take to accept the connection, to answer, or to take more of the job.
constexpr int kAnswerSeconds = 10;

constexpr const char* kPrefix = "cups:";

// The server as the user would name it in CUPS_SERVER: a host and port, or a socket path.
std::string serverName() {
  std::string name = cupsServer();
  if (!name.empty() && name[0] != '/') {
    name += ':';
    name += std::to_string(ippPort());
  }
  return name;
}

http_t* connectToServer() {
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              kAnswerSeconds * 1000, nullptr);
  if (http) httpSetTimeout(http, kAnswerSeconds, nullptr, nullptr);
  return http;
}

class CupsDevice : public Device {
 public:
  // An empty queue stands for the server's default destination when `named` is false.
  CupsDevice(const std::string& name, std::string queue, bool named)
      : Device(name), queue_(std::move(queue)), named_(named) {}
  ~CupsDevice() override {
    if (sending_) cancel();
    if (http_) httpClose(http_);
  }

  bool open() override;
  bool write(const char* data, std::size_t n) override;
  bool mayWait() const override { return true; }
  bool end() override;
  std::string receipt() const override {
    return accepted_ ? "Job " + destination_ + "-" + std::to_string(jobId_) + " on " + destination_
                     : std::string();
  }

 private:
  bool refuse(const std::string& why) {
    setNote(why);
    return false;
  }
  // What went wrong: the library's own text says "Success" for a request that timed out, and
  // the connection knows better then.
  std::string lastError() const {
    const int error = http_ ? httpError(http_) : 0;
    return error != 0 ? std::strerror(error) : cupsLastErrorString();
  }
  bool unanswered() {
    return refuse("the print server " + server_ + " does not answer: " + lastError());
  }
  bool findDestination();
  // A job that cannot arrive whole is taken back, so that nothing of it prints.
  void cancel();

  std::string queue_;
  bool named_;
  std::string server_;
  std::string destination_;  // the queue the server knows the job by
  http_t* http_ = nullptr;
  int jobId_ = 0;
  bool sending_ = false;  // the document is open on the server
  bool failed_ = false;
  bool accepted_ = false;
};

// The queue asked for by name, on this connection only: the library's own look-up goes on to
// other connections, with waits of its own, when the server does not answer.
bool CupsDevice::findDestination() {
  std::string queue = queue_;
  if (!named_) {
    // The user's choice (LPDEST, PRINTER, lpoptions), else the server's.
    const char* chosen = cupsGetDefault2(http_);
    if (!chosen) {
      if (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE &&
          cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND) {
        return unanswered();
      }
      return refuse("the print server " + server_ +
                    " has no default queue; name one with -Dcups:QUEUE");
    }
    queue = chosen;
  }
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                   "/printers/%s", queue.c_str());
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
               "printer-name");
  ipp_t* answer = cupsDoRequest(http_, request, "/");
  ipp_attribute_t* name = answer ? ippFindAttribute(answer, "printer-name", IPP_TAG_NAME) : nullptr;
  if (name) destination_ = ippGetString(name, 0, nullptr);
  ippDelete(answer);
  if (!destination_.empty()) return true;
  if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) {
    return refuse("there is no queue " + queue + " on the print server " + server_);
  }
  return unanswered();
}

bool CupsDevice::open() {
  if (named_ && queue_.empty()) {
    return refuse("cups: names no queue; use -Dcups:QUEUE, or -Dcups for the default queue");
  }
  server_ = serverName();
  http_ = connectToServer();
  if (!http_) return unanswered();
  if (!findDestination()) return false;
  const std::string title = spoolerTitle(jobTitle());
  const char* shown = title.empty() ? nullptr : title.c_str();
  jobId_ = cupsCreateJob(http_, destination_.c_str(), shown, 0, nullptr);
  if (jobId_ <= 0) {
    jobId_ = 0;
    return refuse("the print server " + server_ + " refused the job: " + lastError());
  }
  sending_ = true;
  if (cupsStartDocument(http_, destination_.c_str(), jobId_, shown, CUPS_FORMAT_RAW, 1) !=
      HTTP_STATUS_CONTINUE) {
    const std::string why = lastError();
    cancel();
    return refuse("the print server " + server_ + " refused the job: " + why);
  }
  return true;
}

bool CupsDevice::write(const char* data, std::size_t n) {
  if (!sending_ || failed_) return false;
  if (cupsWriteRequestData(http_, data, n) != HTTP_STATUS_CONTINUE) {
    failed_ = true;
    setNote("the print server " + server_ + " stopped taking the job: " + lastError());
    return false;
  }
  return true;
}

bool CupsDevice::end() {
  if (!sending_) return false;
  if (failed_) {
    cancel();
    return false;
  }
  const ipp_status_t status = cupsFinishDocument(http_, destination_.c_str());
  if (status > IPP_STATUS_OK_EVENTS_COMPLETE) {
    const std::string why = lastError();
    cancel();
    return refuse("the print server " + server_ + " refused the job: " + why);
  }
  sending_ = false;
  accepted_ = true;
  return true;
}

void CupsDevice::cancel() {
  sending_ = false;
  // The connection that carried the document may be broken off in the middle of it.
  if (http_t* http = connectToServer()) {
    cupsCancelJob2(http, destination_.c_str(), jobId_, 0);
    httpClose(http);
  }
}

}  // namespace

std::string spoolerTitle(const std::string& name) {
  bool ascii = true;
  for (const char c : name) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  const bool asItStands = ascii || isUtf8Text(name);
  std::string title;
  for (const char c : name) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x20 || code == 0x7f) {
      title += '?';
    } else if (asItStands || code < 0x80) {
      title += c;
    } else {
      appendUtf8(title, code);
    }
  }
  return title;
}

std::unique_ptr<Device> makeCupsDevice(const std::string& name) {
  const bool named = name.starts_with(kPrefix);
  return std::make_unique<CupsDevice>(name, named ? name.substr(5) : std::string(), named);
}

void addCupsDeviceKind() {
  addDeviceKind({"cups", makeCupsDevice, true});
  addDeviceKind({kPrefix, makeCupsDevice});
}
