// The Printer Application's system: where its state and spool live, where it listens (loopback
// unless told), who may administer it, its driver and filters, then PAPPL's main loop.
#include <pappl/pappl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "printer_app/driver.h"
#include "printer_app/printer_app.h"
#include "printer_app/text_job.h"
#include "printer_app/web_pages.h"

namespace {

constexpr const char* kName = "tilo-printer-app";
constexpr const char* kVersion = "3.3";
constexpr const char* kFooter =
    "TILO prints plain text n-up on PCL laser printers, and every other document as raster "
    "graphics.";

std::string option(int count, cups_option_t* options, const char* name,
                   const std::string& otherwise = "") {
  const char* value = cupsGetOption(name, count, options);
  return value ? value : otherwise;
}

bool makeDirectory(const std::string& path) {
  return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// As PAPPL's own: the local state directory as root, else the user's ~/.config.
std::string defaultPlace(const char* suffix) {
  if (getuid() == 0) {
    const std::string dir = std::string("/var/lib/") + kName;
    makeDirectory(dir);
    return dir + "/" + kName + suffix;
  }
  const char* home = std::getenv("HOME");
  const std::string config = std::string(home ? home : "/tmp") + "/.config";
  makeDirectory(config);
  return config + "/" + kName + suffix;
}

pappl_loglevel_t logLevel(const std::string& name) {
  if (name == "fatal") return PAPPL_LOGLEVEL_FATAL;
  if (name == "error") return PAPPL_LOGLEVEL_ERROR;
  if (name == "info") return PAPPL_LOGLEVEL_INFO;
  if (name == "debug") return PAPPL_LOGLEVEL_DEBUG;
  return PAPPL_LOGLEVEL_WARN;
}

pappl_soptions_t serverOptions(const std::string& list) {
  unsigned o =
      PAPPL_SOPTIONS_MULTI_QUEUE | PAPPL_SOPTIONS_WEB_INTERFACE | PAPPL_SOPTIONS_WEB_SECURITY;
  std::size_t at = 0;
  while (at < list.size()) {
    std::size_t comma = list.find(',', at);
    if (comma == std::string::npos) comma = list.size();
    const std::string word = list.substr(at, comma - at);
    if (word == "web-remote") o |= PAPPL_SOPTIONS_WEB_REMOTE;
    if (word == "web-log") o |= PAPPL_SOPTIONS_WEB_LOG;
    if (word == "web-network") o |= PAPPL_SOPTIONS_WEB_NETWORK;
    if (word == "dnssd-host") o |= PAPPL_SOPTIONS_DNSSD_HOST;
    if (word == "no-tls") o |= PAPPL_SOPTIONS_NO_TLS;
    if (word == "raw-socket") o |= PAPPL_SOPTIONS_RAW_SOCKET;
    at = comma + 1;
  }
  return static_cast<pappl_soptions_t>(o);
}

pappl_system_t* makeSystem(int count, cups_option_t* options, void* data) {
  (void)data;
  const std::string spool = option(count, options, "spool-directory", defaultPlace(".d"));
  const std::string state = option(count, options, "state-file", defaultPlace(".state"));
  const std::string log = option(count, options, "log-file");
  const std::string portText = option(count, options, "server-port", "0");
  char* end = nullptr;
  const long port = std::strtol(portText.c_str(), &end, 10);
  if (*end != '\0' || port < 0 || port > 65535) {
    std::fprintf(stderr, "%s: server-port %s is not a port (0-65535)\n", kName, portText.c_str());
    return nullptr;
  }
  if (!makeDirectory(spool)) {
    std::fprintf(stderr, "%s: cannot make the spool directory %s: %s\n", kName, spool.c_str(),
                 std::strerror(errno));
    return nullptr;
  }
  const std::string auth = option(count, options, "auth-service");
  pappl_system_t* system = papplSystemCreate(
      serverOptions(option(count, options, "server-options")), kName, static_cast<int>(port),
      "_print,_universal", spool.c_str(), log.empty() ? nullptr : log.c_str(),
      logLevel(option(count, options, "log-level")), auth.empty() ? nullptr : auth.c_str(), false);
  if (!system) return nullptr;
  setWorkDirectory(spool);

  // Only this machine reaches the server unless the listeners are named: PAPPL would listen on
  // every address.
  const std::string listen = option(count, options, "listen-hostname", "localhost");
  const std::string host =
      option(count, options, "server-hostname", listen == "localhost" ? "localhost" : "");
  if (!host.empty()) papplSystemSetHostName(system, host.c_str());
  if (option(count, options, "private-server").empty() &&
      !papplSystemAddListeners(system, listen == "*" ? nullptr : listen.c_str())) {
    std::fprintf(stderr, "%s: cannot listen on %s port %ld\n", kName, listen.c_str(), port);
    papplSystemDelete(system);
    return nullptr;
  }
  const std::string group = option(count, options, "admin-group");
  if (!group.empty()) papplSystemSetAdminGroup(system, group.c_str());

  papplSystemSetFooterHTML(system, kFooter);
  addOptionLabels(system);
  addDocumentFilters(system);  // before any printer: its formats come from them
  papplSystemSetPrinterDrivers(system, 1, tiloDrivers, tiloAutoAdd, addPrinterPages,
                               tiloDriverCallback, nullptr);
  papplSystemLoadState(system, state.c_str());
  static std::string stateFile;  // the save callback keeps its path for the program's life
  stateFile = state;
  papplSystemSetSaveCallback(system, reinterpret_cast<pappl_save_cb_t>(papplSystemSaveState),
                             const_cast<char*>(stateFile.c_str()));
  return system;
}

// PAPPL's socket for the sub-commands, where its main loop puts it.
std::string controlSocket() {
  if (getuid() != 0) {
    return std::string(papplGetTempDir()) + "/" + kName + std::to_string(getuid()) + ".sock";
  }
  const char* snap = std::getenv("SNAP_COMMON");
  return std::string(snap ? snap : "/run") + "/" + kName + ".sock";
}

// "delete -d PRINTER". PAPPL 1.3.1's own asks the printer for its printer-id, which a printer
// added since the server started reports as 0 (the id it was asked to make, not the one it got);
// the system's list of printers has the right one.
int deletePrinter(const char* base, int count, cups_option_t* options, int files, char** names,
                  void* data) {
  (void)files;
  (void)names;
  (void)data;
  const char* name = cupsGetOption("printer-name", count, options);
  if (!name) {
    std::fprintf(stderr, "%s: Missing '-d PRINTER'.\n", base);
    return 1;
  }
  http_t* http = httpConnect2(controlSocket().c_str(), 0, nullptr, AF_UNSPEC,
                              HTTP_ENCRYPTION_IF_REQUESTED, 1, 30000, nullptr);
  if (!http) {
    std::fprintf(stderr, "%s: No server is running (%s).\n", base, cupsLastErrorString());
    return 1;
  }
  ipp_t* request = ippNewRequest(IPP_OP_GET_SYSTEM_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "system-uri", nullptr,
               "ipp://localhost/ipp/system");
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
               "system-configured-printers");
  ipp_t* response = cupsDoRequest(http, request, "/ipp/system");
  int id = 0;
  ipp_attribute_t* printers =
      ippFindAttribute(response, "system-configured-printers", IPP_TAG_BEGIN_COLLECTION);
  for (int i = 0; i < ippGetCount(printers); ++i) {
    ipp_t* printer = ippGetCollection(printers, i);
    const char* n =
        ippGetString(ippFindAttribute(printer, "printer-name", IPP_TAG_ZERO), 0, nullptr);
    if (n && std::strcmp(n, name) == 0) {
      id = ippGetInteger(ippFindAttribute(printer, "printer-id", IPP_TAG_INTEGER), 0);
    }
  }
  ippDelete(response);
  if (id == 0) {
    std::fprintf(stderr, "%s: No printer '%s'.\n", base, name);
    httpClose(http);
    return 1;
  }
  request = ippNewRequest(IPP_OP_DELETE_PRINTER);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "system-uri", nullptr,
               "ipp://localhost/ipp/system");
  ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "printer-id", id);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  ippDelete(cupsDoRequest(http, request, "/ipp/system"));
  const bool ok = cupsLastError() < IPP_STATUS_ERROR_BAD_REQUEST;
  if (!ok) std::fprintf(stderr, "%s: Unable to delete printer: %s\n", base, cupsLastErrorString());
  httpClose(http);
  return ok ? 0 : 1;
}

void usage(void* data) {
  (void)data;
  std::printf(
      "Usage: %s SUB-COMMAND [OPTIONS] [FILES]\n"
      "       %s [OPTIONS] [FILES]\n"
      "TILO as a driverless IPP printer for any PCL laser printer.\n"
      "\n"
      "Sub-commands:\n"
      "  add PRINTER      Add a printer (-d PRINTER -v DEVICE-URI -m tilo_pcl).\n"
      "  autoadd          Add every printer found whose device ID names PCL.\n"
      "  cancel           Cancel one or more jobs.\n"
      "  default          Set the default printer.\n"
      "  delete           Delete a printer.\n"
      "  devices          List the devices found.\n"
      "  drivers          List the drivers.\n"
      "  jobs             List the jobs.\n"
      "  modify           Change a printer.\n"
      "  options          List the options of a printer.\n"
      "  printers         List the printers.\n"
      "  server           Run the server.\n"
      "  shutdown         Stop a running server.\n"
      "  status           Show the status of the server or a printer.\n"
      "  submit           Submit files for printing.\n"
      "\n"
      "Options:\n"
      "  --help               Show this help.\n"
      "  --version            Show the version.\n"
      "  -a                   Cancel every job (cancel).\n"
      "  -d PRINTER           The printer.\n"
      "  -j JOB-ID            The job (cancel).\n"
      "  -m DRIVER-NAME       The driver (add): tilo_pcl.\n"
      "  -n COPIES            Copies (submit).\n"
      "  -o NAME=VALUE        A job option (submit: tilo-columns=3, number-up=4, ...) or a\n"
      "                       server setting (server: listen-hostname, server-port,\n"
      "                       spool-directory, state-file, log-file, log-level, auth-service,\n"
      "                       admin-group, server-hostname, server-options).\n"
      "  -u URI               The server's printer URI.\n"
      "  -v DEVICE-URI        The device (add): socket://HOST[:PORT], usb://..., file:///PATH.\n",
      kName, kName);
}

}  // namespace

int printerAppMain(int argc, char* argv[]) {
  // A printer that drops the connection is a failed write with its reason, never a signal.
  signal(SIGPIPE, SIG_IGN);
  addJobOutputKind();
  return papplMainloop(argc, argv, kVersion, kFooter, 1, tiloDrivers, tiloAutoAdd,
                       tiloDriverCallback, "delete", deletePrinter, makeSystem, usage, nullptr);
}
