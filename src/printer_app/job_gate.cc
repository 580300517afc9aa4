// The device turns of the printers, and the check for the next job. PAPPL calls its own
// _papplPrinterCheckJobs when a document has arrived, a job has ended or a printer is resumed;
// the program defines the same function (the executable exports it, so the library's calls come
// here) and runs the library's own through the dynamic linker, one check at a time, waiting after
// each until the job it started is processing. Then no second check finds that job still
// pending and starts it again.
#include "printer_app/job_gate.h"

#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace {

struct Turns {
  int owner = 0;  // the job that holds the device, 0 for none
  int depth = 0;
  std::set<int> started;  // the jobs that have had their turn
};

std::mutex turnMutex;
std::condition_variable turnFreed;
std::map<pappl_printer_t*, Turns> turns;

// Jobs that PAPPL has already removed can never start again: their ids need not be kept.
void pruneStarted(pappl_printer_t* printer, Turns& t) {
  if (t.started.size() < 256) return;
  for (auto it = t.started.begin(); it != t.started.end();) {
    it = papplPrinterFindJob(printer, *it) ? std::next(it) : t.started.erase(it);
  }
}

bool take(pappl_printer_t* printer, int jobId) {
  std::unique_lock<std::mutex> lock(turnMutex);
  Turns& t = turns[printer];
  turnFreed.wait(lock, [&] { return t.owner == 0 || t.owner == jobId; });
  t.owner = jobId;
  ++t.depth;
  pruneStarted(printer, t);
  return t.started.insert(jobId).second;
}

void give(pappl_printer_t* printer, int jobId) {
  std::lock_guard<std::mutex> lock(turnMutex);
  auto it = turns.find(printer);
  if (it == turns.end() || it->second.owner != jobId) return;
  if (--it->second.depth == 0) it->second.owner = 0;
  turnFreed.notify_all();
}

using CheckJobs = void (*)(pappl_printer_t*);

CheckJobs libraryCheck() {
  static const CheckJobs check =
      reinterpret_cast<CheckJobs>(dlsym(RTLD_NEXT, "_papplPrinterCheckJobs"));
  return check;
}

std::mutex checkMutex;

// The job that the library's check will start: the first pending one, while no job is
// processing (the check starts none then); 0 for none.
int jobToStart(pappl_printer_t* printer) {
  struct Look {
    int pending = 0;
    bool busy = false;
  } look;
  papplPrinterIterateActiveJobs(
      printer,
      [](pappl_job_t* job, void* data) {
        Look* l = static_cast<Look*>(data);
        const ipp_jstate_t state = papplJobGetState(job);
        if (state == IPP_JSTATE_PROCESSING) l->busy = true;
        if (l->pending == 0 && state == IPP_JSTATE_PENDING) l->pending = papplJobGetID(job);
      },
      &look, 1, 0);
  return look.busy ? 0 : look.pending;
}

}  // namespace

DeviceTurn::DeviceTurn(pappl_printer_t* printer, int jobId) : printer_(printer), jobId_(jobId) {
  first_ = take(printer, jobId);
}

DeviceTurn::~DeviceTurn() {
  give(printer_, jobId_);
}

void takeDeviceTurn(pappl_printer_t* printer, int jobId) {
  take(printer, jobId);
}

void giveDeviceTurn(pappl_printer_t* printer, int jobId) {
  give(printer, jobId);
}

void forgetPrinterTurns(pappl_printer_t* printer) {
  std::lock_guard<std::mutex> lock(turnMutex);
  turns.erase(printer);
}

extern "C" void _papplPrinterCheckJobs(pappl_printer_t* printer) {
  const CheckJobs check = libraryCheck();
  if (!check) return;
  std::lock_guard<std::mutex> lock(checkMutex);
  const int pending = jobToStart(printer);
  check(printer);
  if (pending == 0) return;
  // The started job's thread takes it within moments; a printer that started nothing (stopped,
  // or its device lent out) leaves the job pending, and the wait ends at its bound.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    pappl_job_t* job = papplPrinterFindJob(printer, pending);
    if (!job || papplJobGetState(job) != IPP_JSTATE_PENDING) return;
    if (papplPrinterGetState(printer) == IPP_PSTATE_STOPPED) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}
