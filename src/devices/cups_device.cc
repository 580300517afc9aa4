// A print job submitted to CUPS. For a printer that takes PCL the job is created when the device
// opens, its one document is raw (the server passes PCL to the printer untouched: CUPS knows no
// PCL type of its own), and the document is finished, and so accepted, only when the whole job
// was written. For a printer that takes no PCL the job's bytes make a PDF in a folder of the
// device's own, and the job is created when that is whole, its document the PDF. A job that the
// server canceled or aborted meanwhile is no success. SIGINT, SIGTERM and SIGHUP while the
// document is open cancel the job before they take their earlier action. Every wait on the
// server is bounded.
#include "devices/cups_device.h"

#include <cups/cups.h>
#include <cups/ppd.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/cp437.h"
#include "platform/device.h"
#include "platform/devices.h"
#include "platform/removed_on_signal.h"

namespace {

// How long the server may take to accept the connection, to answer, or to take more of the job.
constexpr int kAnswerSeconds = kCupsAnswerSeconds;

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

// The server as the client library of this thread knows it, kept for another thread.
struct ServerAddress {
  std::string host = cupsServer();
  int port = ippPort();
  http_encryption_t encryption = cupsEncryption();
};

http_t* connectToServer(const ServerAddress& server = ServerAddress(),
                        int answerSeconds = kAnswerSeconds) {
  http_t* http = httpConnect2(server.host.c_str(), server.port, nullptr, AF_UNSPEC,
                              server.encryption, 1, answerSeconds * 1000, nullptr);
  if (http) httpSetTimeout(http, answerSeconds, nullptr, nullptr);
  return http;
}

// The signals that end a run, as platform/removed_on_signal.h takes them.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

// While a job's document is open, these signals cancel the job, then take their earlier action.
// A handler may call nothing of the client library: it only wakes a thread of this object's own,
// which cancels the job on a connection of its own and then raises the signal again with its
// earlier action. Meanwhile the run goes on until its next write or its end, which wait there:
// the document is never finished after the signal, so no part of the job prints and none is
// left held.
class CancelOnSignal {
 public:
  ~CancelOnSignal() { disarm(); }

  void arm(const std::string& destination, int jobId);
  // The document is finished or taken back: the signals act as before. A signal that came while
  // they were blocked takes its earlier action as soon as they are unblocked.
  void disarm();
  bool interrupted() const { return signalled != 0; }
  // After a signal: waits until the thread has canceled the job and the signal ended the run.
  void awaitCancel();

  // Blocks the signals in the calling thread while the document is finished.
  class Blocked {
   public:
    Blocked() {
      sigset_t set;
      sigemptyset(&set);
      for (int sig : kSignals) sigaddset(&set, sig);
      pthread_sigmask(SIG_BLOCK, &set, &saved_);
    }
    ~Blocked() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

   private:
    sigset_t saved_;
  };

 private:
  static void onSignal(int sig);
  static void restorePrevious();
  void serve(ServerAddress server, std::string destination, int jobId);

  static volatile sig_atomic_t armed;
  static volatile sig_atomic_t signalled;
  static int wakeFd;
  static struct sigaction previous[kSignalCount];

  int pipe_[2] = {-1, -1};
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable done_;
  bool canceled_ = false;
};

volatile sig_atomic_t CancelOnSignal::armed = 0;
volatile sig_atomic_t CancelOnSignal::signalled = 0;
int CancelOnSignal::wakeFd = -1;
struct sigaction CancelOnSignal::previous[kSignalCount];

void CancelOnSignal::arm(const std::string& destination, int jobId) {
  if (armed || pipe2(pipe_, O_CLOEXEC) != 0) return;
  signalled = 0;
  wakeFd = pipe_[1];
  {
    // The thread takes none of the signals: they go to the run's own thread.
    Blocked blocked;
    thread_ = std::thread(&CancelOnSignal::serve, this, ServerAddress(), destination, jobId);
  }
  armed = 1;
  for (int i = 0; i < kSignalCount; ++i) {
    struct sigaction current {};
    if (sigaction(kSignals[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN) {
      previous[i] = current;
      continue;  // an ignored signal (nohup) stays ignored
    }
    struct sigaction action {};
    action.sa_handler = onSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int sig : kSignals) sigaddset(&action.sa_mask, sig);
    previous[i] = current;
    sigaction(kSignals[i], &action, nullptr);
  }
}

void CancelOnSignal::restorePrevious() {
  for (int i = 0; i < kSignalCount; ++i) {
    struct sigaction current {};
    if (sigaction(kSignals[i], nullptr, &current) == 0 && current.sa_handler == onSignal) {
      sigaction(kSignals[i], &previous[i], nullptr);
    }
  }
}

void CancelOnSignal::disarm() {
  if (!thread_.joinable()) return;
  if (!signalled) {
    armed = 0;
    restorePrevious();
    const char stop = 0;
    (void)!write(pipe_[1], &stop, 1);
  }
  thread_.join();
  close(pipe_[0]);
  close(pipe_[1]);
  pipe_[0] = pipe_[1] = -1;
  wakeFd = -1;
}

void CancelOnSignal::onSignal(int sig) {
  if (armed && !signalled) {
    signalled = sig;
    const char c = static_cast<char>(sig);
    (void)!write(wakeFd, &c, 1);
    return;
  }
  if (armed) return;  // a second signal while the job is being canceled
  // Not armed: the earlier action, at once.
  for (int i = 0; i < kSignalCount; ++i) {
    if (kSignals[i] == sig) sigaction(sig, &previous[i], nullptr);
  }
  raise(sig);
}

void CancelOnSignal::serve(ServerAddress server, std::string destination, int jobId) {
  char c = 0;
  for (;;) {
    pollfd p = {pipe_[0], POLLIN, 0};
    if (poll(&p, 1, -1) < 0 && errno == EINTR) continue;
    const ssize_t n = read(pipe_[0], &c, 1);
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  if (c == 0) return;  // disarmed
  if (http_t* http = connectToServer(server)) {
    cupsCancelJob2(http, destination.c_str(), jobId, 0);
    httpClose(http);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    canceled_ = true;
  }
  done_.notify_all();
  armed = 0;
  restorePrevious();
  // To the process: the run's own thread takes it, with the earlier action.
  kill(getpid(), signalled);
}

void CancelOnSignal::awaitCancel() {
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait_for(lock, std::chrono::seconds(3 * kAnswerSeconds), [&] { return canceled_; });
  lock.unlock();
  // The signal ends the run as soon as this thread takes it; an earlier action that lets the
  // run go on comes back here, and the job ends as canceled.
  for (int i = 0; i < 100; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

class CupsDevice : public Device {
 public:
  // An empty queue stands for the server's default destination when `named` is false.
  CupsDevice(const std::string& name, std::string queue, bool named, int answerSeconds,
             PictureMaker pictures)
      : Device(name),
        queue_(std::move(queue)),
        named_(named),
        answerSeconds_(answerSeconds),
        pictures_(std::move(pictures)) {}
  ~CupsDevice() override {
    if (picture_) picture_->abandon();
    removeFolder();
    if (sending_) cancel();
    if (http_) httpClose(http_);
  }

  bool open() override;
  bool write(const char* data, std::size_t n) override;
  bool mayWait() const override { return true; }
  bool end() override;
  // The server's copies option: the server counts them in its page log and quotas.
  bool takeCopies(int copies) override {
    copies_ = copies;
    return true;
  }
  void abandon() override;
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
  // The text of the queue's PPD file; empty for a queue without one.
  std::string queuePpd();
  // Creates the job and opens its one document of that format.
  bool startJob(const char* format);
  bool send(const char* data, std::size_t n);
  // Finishes the document, and so the job, and asks the server whether it kept it.
  bool finishJob();
  // The PDF of the job for a printer that takes no PCL: made in a folder of the device's own,
  // then sent as the job's document.
  bool openPictures();
  bool endPictures();
  void removeFolder();
  // A job that cannot arrive whole is taken back, so that nothing of it prints.
  void cancel();
  // After a signal: the job is being canceled, and the run ends with the signal.
  bool interrupted();
  // The job as the server holds it once its document is in: false, with the server's reason,
  // when the server canceled or aborted it before it had the whole document.
  bool stillThere();

  std::string queue_;
  bool named_;
  int answerSeconds_;
  int copies_ = 1;
  PictureMaker pictures_;
  std::unique_ptr<Device> picture_;  // the PDF being made, for a printer that takes no PCL
  std::string folder_;               // where it is made
  RemovedOnSignal removedOnSignal_;
  std::string server_;
  std::string destination_;  // the queue the server knows the job by
  http_t* http_ = nullptr;
  int jobId_ = 0;
  bool sending_ = false;  // the document is open on the server
  bool failed_ = false;
  bool accepted_ = false;
  CancelOnSignal signals_;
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
  http_ = connectToServer(ServerAddress(), answerSeconds_);
  if (!http_) return unanswered();
  if (!findDestination()) return false;
  if (pictures_ && queueFormat(queuePpd()) == QueueFormat::Pdf) return openPictures();
  return startJob(CUPS_FORMAT_RAW);
}

// The PPD interface is the one the server offers for a queue's file; CUPS marks it as
// deprecated, with IPP's attributes instead, which do not say what the printer itself takes.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
std::string CupsDevice::queuePpd() {
  char path[1024] = "";
  time_t modified = 0;
  const http_status_t status =
      cupsGetPPD3(http_, destination_.c_str(), &modified, path, sizeof path);
  std::string text;
  if (status == HTTP_STATUS_OK) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    char buffer[16384];
    for (ssize_t n; fd >= 0 && (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    if (fd >= 0) close(fd);
  }
  if (*path) unlink(path);
  return text;
}
#pragma GCC diagnostic pop

bool CupsDevice::openPictures() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tilo-cups-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    return refuse("the printer of " + destination_ +
                  " takes PDF, and no folder for it can be made in " +
                  pattern.substr(0, pattern.rfind('/')) + ": " + std::strerror(errno));
  }
  folder_ = pattern;
  removedOnSignal_.holdFolder(folder_);
  picture_ = pictures_("pdf:" + folder_ + "/job.pdf");
  if (!picture_ || !picture_->open()) {
    const std::string why = picture_ ? picture_->note() : std::string();
    picture_.reset();
    removeFolder();
    return refuse("the printer of " + destination_ + " takes PDF, and the PDF cannot be made" +
                  (why.empty() ? std::string() : ": " + why));
  }
  return true;
}

bool CupsDevice::startJob(const char* format) {
  const std::string title = spoolerTitle(jobTitle());
  const char* shown = title.empty() ? nullptr : title.c_str();
  // From the job's making until the signals cancel it, they wait: a run ended in between would
  // leave the job held.
  CancelOnSignal::Blocked blocked;
  cups_option_t* options = nullptr;
  int optionCount = 0;
  if (copies_ > 1) {
    optionCount = cupsAddOption("copies", std::to_string(copies_).c_str(), optionCount, &options);
  }
  jobId_ = cupsCreateJob(http_, destination_.c_str(), shown, optionCount, options);
  cupsFreeOptions(optionCount, options);
  if (jobId_ <= 0) {
    jobId_ = 0;
    return refuse("the print server " + server_ + " refused the job: " + lastError());
  }
  sending_ = true;
  if (cupsStartDocument(http_, destination_.c_str(), jobId_, shown, format, 1) !=
      HTTP_STATUS_CONTINUE) {
    const std::string why = lastError();
    cancel();
    return refuse("the print server " + server_ + " refused the job: " + why);
  }
  signals_.arm(destination_, jobId_);
  return true;
}

bool CupsDevice::write(const char* data, std::size_t n) {
  if (!picture_) return send(data, n);
  if (picture_->write(data, n)) return true;
  setNote("the PDF for the printer of " + destination_ + " cannot be made: " + picture_->note());
  return false;
}

bool CupsDevice::send(const char* data, std::size_t n) {
  if (!sending_ || failed_) return false;
  if (signals_.interrupted()) return interrupted();
  if (cupsWriteRequestData(http_, data, n) != HTTP_STATUS_CONTINUE) {
    failed_ = true;
    setNote("the print server " + server_ + " stopped taking the job: " + lastError());
    return false;
  }
  return true;
}

bool CupsDevice::end() {
  return picture_ ? endPictures() : finishJob();
}

void CupsDevice::abandon() {
  if (!picture_) {
    end();
    return;
  }
  picture_->abandon();
  picture_.reset();
  removeFolder();
}

bool CupsDevice::endPictures() {
  const bool made = picture_->end();
  const std::string why = picture_->note();
  picture_.reset();
  if (!made) {
    removeFolder();
    return refuse("the PDF for the printer of " + destination_ + " cannot be made" +
                  (why.empty() ? std::string() : ": " + why));
  }
  const std::string pdf = folder_ + "/job.pdf";
  const int fd = ::open(pdf.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    removeFolder();
    return refuse("the PDF for the printer of " + destination_ +
                  " cannot be read: " + std::strerror(error));
  }
  bool sent = startJob(CUPS_FORMAT_PDF);
  char buffer[65536];
  for (ssize_t n; sent && (n = read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failed_ = true;
      setNote("the PDF for the printer of " + destination_ +
              " cannot be read: " + std::strerror(errno));
      break;
    }
    sent = send(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  removeFolder();
  return finishJob();
}

void CupsDevice::removeFolder() {
  if (folder_.empty()) return;
  if (DIR* dir = opendir(folder_.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string leaf = entry->d_name;
      if (leaf != "." && leaf != "..") unlink((folder_ + "/" + leaf).c_str());
    }
    closedir(dir);
  }
  rmdir(folder_.c_str());
  removedOnSignal_.release();
  folder_.clear();
}

bool CupsDevice::finishJob() {
  if (!sending_) return false;
  if (failed_) {
    cancel();
    return false;
  }
  ipp_status_t status;
  {
    // A signal from here on waits until the document is in: the job is then whole, and stays.
    CancelOnSignal::Blocked blocked;
    if (signals_.interrupted()) {
      status = IPP_STATUS_ERROR_INTERNAL;
    } else {
      status = cupsFinishDocument(http_, destination_.c_str());
      sending_ = status > IPP_STATUS_OK_EVENTS_COMPLETE;
      if (!sending_) signals_.disarm();
    }
  }
  if (signals_.interrupted()) return interrupted();
  if (status > IPP_STATUS_OK_EVENTS_COMPLETE) {
    const std::string why = lastError();
    cancel();
    return refuse("the print server " + server_ + " refused the job: " + why);
  }
  if (!stillThere()) return false;
  accepted_ = true;
  return true;
}

bool CupsDevice::interrupted() {
  failed_ = true;
  signals_.awaitCancel();
  sending_ = false;
  return refuse("the job on the print server " + server_ +
                " was canceled: the run was interrupted");
}

bool CupsDevice::stillThere() {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d",
                   jobId_);
  static const char* const wanted[] = {"job-state", "job-state-reasons",
                                       "job-printer-state-message"};
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr,
                wanted);
  ipp_t* answer = cupsDoRequest(http_, request, "/");
  int state = 0;
  std::string message, reasons;
  if (ipp_attribute_t* a = answer ? ippFindAttribute(answer, "job-state", IPP_TAG_ENUM) : nullptr) {
    state = ippGetInteger(a, 0);
  }
  if (ipp_attribute_t* a =
          answer ? ippFindAttribute(answer, "job-printer-state-message", IPP_TAG_TEXT) : nullptr) {
    message = ippGetString(a, 0, nullptr);
  }
  if (ipp_attribute_t* a =
          answer ? ippFindAttribute(answer, "job-state-reasons", IPP_TAG_KEYWORD) : nullptr) {
    for (int i = 0; i < ippGetCount(a); ++i) {
      // The server's word for where a canceled job stopped says nothing of why.
      const std::string reason = ippGetString(a, i, nullptr);
      if (reason == "none" || reason == "processing-to-stop-point") continue;
      reasons += std::string(reasons.empty() ? "" : ", ") + reason;
    }
  }
  ippDelete(answer);
  // A job the server cannot tell of is taken as it was accepted: the document went in whole.
  if (state != IPP_JSTATE_CANCELED && state != IPP_JSTATE_ABORTED) return true;
  std::string detail = message;
  if (!reasons.empty()) detail += message.empty() ? reasons : " (" + reasons + ")";
  return refuse("the print server " + server_ +
                (state == IPP_JSTATE_CANCELED ? " canceled" : " aborted") +
                " the job before its document was in" + (detail.empty() ? "" : ": " + detail));
}

void CupsDevice::cancel() {
  signals_.disarm();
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

std::unique_ptr<Device> makeCupsDevice(const std::string& name, int answerSeconds,
                                       PictureMaker pictures) {
  const bool named = name.starts_with(kPrefix);
  return std::make_unique<CupsDevice>(name, named ? name.substr(5) : std::string(), named,
                                      answerSeconds, std::move(pictures));
}

namespace {

std::string lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The quoted value of a PPD line ("*Key: \"value\""), "" when it has none.
std::string quotedValue(const std::string& line) {
  const std::size_t open = line.find('"');
  const std::size_t close = open == std::string::npos ? open : line.find('"', open + 1);
  return close == std::string::npos ? std::string() : line.substr(open + 1, close - open - 1);
}

// A command set of a device ID that is PCL 5 or earlier: PCL, PCL5, PCL5E, PCL5C; not PCL XL
// (PCLXL, PCL6) nor PCLm, which are other languages.
bool pclCommandSet(const std::string& set) {
  if (!set.starts_with("pcl")) return false;
  const std::string rest = set.substr(3);
  return rest.empty() || rest[0] == '5' || rest[0] == '4' || rest[0] == '3';
}

}  // namespace

QueueFormat queueFormat(const std::string& ppd) {
  if (ppd.empty()) return QueueFormat::Pcl;
  std::istringstream in(ppd);
  for (std::string line; std::getline(in, line);) {
    const std::string l = lowered(line);
    if (l.starts_with("*cupsfilter2:")) {
      // "source final cost program": the printer takes the final type.
      std::istringstream words(quotedValue(l));
      std::string source, final;
      words >> source >> final;
      if (final == "application/vnd.hp-pcl") return QueueFormat::Pcl;
    } else if (l.starts_with("*1284deviceid:")) {
      // "MFG:...;CMD:PJL,PCL,POSTSCRIPT;..." (COMMAND SET: is the long form of CMD:).
      std::istringstream fields(quotedValue(l));
      for (std::string field; std::getline(fields, field, ';');) {
        const std::size_t colon = field.find(':');
        if (colon == std::string::npos) continue;
        std::size_t start = field.find_first_not_of(' ');
        const std::string key = field.substr(start, colon - start);
        if (key != "cmd" && key != "command set") continue;
        std::istringstream sets(field.substr(colon + 1));
        for (std::string set; std::getline(sets, set, ',');) {
          start = set.find_first_not_of(' ');
          if (start != std::string::npos && pclCommandSet(set.substr(start))) {
            return QueueFormat::Pcl;
          }
        }
      }
    }
  }
  return QueueFormat::Pdf;
}
