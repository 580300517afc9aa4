// The web interface of tilo-printer-app in a real browser: headless Chromium, driven through
// its DevTools protocol on a pipe (JSON messages ended by NUL on descriptors 3 and 4), loads the
// pages, changes a printing default in its form, and the next job prints with it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <thread>

#include "tests/print_listener.h"
#include "tests/printer_app_server.h"
#include "tests/test_support.h"

// Runs a browser as a child process, speaks to it over two pipes, and uses it to check a printer
// server's pages and submit one form. Commands go out one at a time through Browser::call, which
// drops messages that are not the awaited answer; page checks are scripts repeated until they
// yield true. openPage has to succeed before a page is loaded, because it stores the session id
// that later messages carry. The test ends by comparing the job the listener received with what a
// direct run writes for the same options.
extern char** environ;

namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

constexpr const char* kChromium = "/usr/bin/chromium";
// How long the browser may take to answer and a page to show what it must: long, since a
// browser on a loaded machine is slow, and a page that is right returns at once.
constexpr auto kBrowserWait = 60s;

// The result serves both as JSON and as a JavaScript literal: a"b becomes "a\"b". load quotes its
// text this way inside a script, and evaluate then quotes the whole script again.
std::string jsonString(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

class Browser {
 public:
  // A failed pipe or spawn leaves pid_ at -1, which ok() reports. Both pipes are close-on-exec, so
  // the child keeps only the copies made at 3 and 4.
  explicit Browser(const std::string& profile) {
    int toChrome[2], fromChrome[2];
    if (pipe2(toChrome, O_CLOEXEC) != 0 || pipe2(fromChrome, O_CLOEXEC) != 0) return;
    std::vector<std::string> args = {kChromium,
                                     "--headless",
                                     "--disable-gpu",
                                     "--disable-quic",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--user-data-dir=" + profile,
                                     "--remote-debugging-pipe"};
    // Chromium refuses to start as root with its sandbox on.
    if (getuid() == 0) args.push_back("--no-sandbox");
    args.push_back("about:blank");
    std::vector<char*> argv;
    // These pointers lead into the strings of args, so args must not change from here until the
    // spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const std::string log = profile + "/chromium.log";
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT, 0600);
    // The actions run in order: 1 must already be the log before 2 is made a copy of it.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_adddup2(&actions, toChrome[0], 3);
    posix_spawn_file_actions_adddup2(&actions, fromChrome[1], 4);
    posix_spawnattr_t attrs;
    posix_spawnattr_init(&attrs);
    posix_spawnattr_setflags(&attrs, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attrs, 0);
    // posix_spawn returns an error number and may leave the pid unspecified, so it is set back to
    // -1 for ok() and the destructor.
    if (posix_spawn(&pid_, kChromium, &actions, &attrs, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attrs);
    // With the child's ends closed here, read on in_ reports end of file once the browser is gone.
    close(toChrome[0]);
    close(fromChrome[1]);
    out_ = toChrome[1];
    in_ = fromChrome[0];
  }
  ~Browser() {
    if (out_ >= 0) close(out_);
    if (in_ >= 0) close(in_);
    // Without this check a pid_ of -1 would turn the kill below into a signal to process 1.
    if (pid_ > 0) {
      kill(-pid_, SIGKILL);  // the browser and the helpers it started, its process group
      waitpid(pid_, nullptr, 0);
    }
  }
  bool ok() const { return pid_ > 0; }

  // Sends a command (to the page's session once attached) and returns its answer, "" when none
  // came in time.
  std::string call(const std::string& method, const std::string& params = "{}") {
    const int id = ++lastId_;
    std::string message =
        "{\"id\":" + std::to_string(id) + ",\"method\":\"" + method + "\",\"params\":" + params;
    if (!session_.empty()) message += ",\"sessionId\":\"" + session_ + "\"";
    message += "}";
    message.push_back('\0');
    if (write(out_, message.data(), message.size()) != static_cast<ssize_t>(message.size())) {
      return "";
    }
    // The comma keeps id 1 from matching the answer to id 10. The match relies on the id coming
    // first in the answer.
    const std::string lead = "{\"id\":" + std::to_string(id) + ",";
    const auto deadline = SteadyClock::now() + kBrowserWait;
    while (SteadyClock::now() < deadline) {
      const std::size_t end = buffer_.find('\0');
      if (end != std::string::npos) {
        std::string one = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        // Anything else is dropped: events, and late answers to commands that had timed out.
        if (one.rfind(lead, 0) == 0) return one;
        continue;
      }
      pollfd p = {in_, POLLIN, 0};
      // Short waits let the loop look at the deadline again even when the browser stays silent.
      if (poll(&p, 1, 200) <= 0) continue;
      char chunk[65536];
      const ssize_t n = read(in_, chunk, sizeof chunk);
      if (n <= 0) return "";
      // A read may end inside a message or hold several; the rest stays in buffer_ for the next
      // round or the next call.
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
    return "";
  }

  // session_ is still empty during both calls, so they go to the browser itself and not to a page.
  bool openPage() {
    const std::string target = call("Target.createTarget", "{\"url\":\"about:blank\"}");
    std::smatch m;
    if (!std::regex_search(target, m, std::regex("\"targetId\":\"([^\"]+)\""))) return false;
    const std::string attached =
        call("Target.attachToTarget", "{\"targetId\":\"" + m[1].str() + "\",\"flatten\":true}");
    if (!std::regex_search(attached, m, std::regex("\"sessionId\":\"([^\"]+)\""))) return false;
    session_ = m[1];
    return true;
  }

  // The value of a script in the page, as JSON text.
  std::string evaluate(const std::string& script) {
    const std::string r = call("Runtime.evaluate", "{\"expression\":" + jsonString(script) +
                                                       ",\"returnByValue\":true,"
                                                       "\"awaitPromise\":true}");
    std::smatch m;
    // A string keeps its quotes and escapes, while a number or boolean runs up to the next comma
    // or brace: 2550 comes back as 2550, the string 2 as "2" with quotes. An answer without a
    // value gives "".
    if (std::regex_search(r, m, std::regex("\"value\":(\"(?:[^\"\\\\]|\\\\.)*\"|[^,}]+)"))) {
      return m[1];
    }
    return "";
  }

  // Loads the URL and waits until the document is complete (and, when given, shows `text`).
  bool load(const std::string& url, const std::string& text = "") {
    call("Page.navigate", "{\"url\":" + jsonString(url) + "}");
    return waitFor("document.readyState === 'complete' && document.body !== null && " +
                   (text.empty() ? std::string("true")
                                 : "document.body.innerText.includes(" + jsonString(text) + ")"));
  }

  // The condition must yield the boolean true, since a string would come back quoted. A failed
  // evaluation counts as not yet true and is tried again.
  bool waitFor(const std::string& condition) {
    const auto deadline = SteadyClock::now() + kBrowserWait;
    while (SteadyClock::now() < deadline) {
      if (evaluate(condition) == "true") return true;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1, in_ = -1;
  int lastId_ = 0;
  std::string buffer_;
  std::string session_;
};

TEST(PrinterAppWeb, PagesLoadAndAFormChangesTheNextJob) {
  SKIP_WITHOUT_PRINTER_APP();
  if (access(kChromium, X_OK) != 0)
    GTEST_SKIP() << "chromium is not installed (Debian package chromium)";
  PrintListener listener(PrintListener::Mode::TakeJob, 0, Loopback::V4, 10s, 120s);
  ASSERT_TRUE(listener.ok()) << listener.error();
  PrinterAppServer server;
  ASSERT_TRUE(server.ok()) << server.error();
  ASSERT_TRUE(server.addPrinter("laser", listener.uri()).ok());
  // Declared before the browser, so the browser is killed before this object is destroyed.
  TempDir profile;
  Browser browser(profile.path);
  ASSERT_TRUE(browser.ok());
  ASSERT_TRUE(browser.openPage()) << readFile(profile.file("chromium.log"));

  // Status, jobs, media, the defaults with the program's own options, and the test sheet.
  EXPECT_TRUE(browser.load(server.webUrl("/"), "laser"));
  EXPECT_TRUE(browser.load(server.webUrl("/laser/"), "TILO n-up for PCL laser printers"));
  EXPECT_TRUE(browser.load(server.webUrl("/laser/jobs"), "Jobs"));
  EXPECT_TRUE(browser.load(server.webUrl("/laser/media"), "US Letter"));
  EXPECT_TRUE(browser.load(server.webUrl("/laser/testsheet"), "test sheet"));
  // An image that failed to load is also complete, but its natural width is 0, so the width is
  // checked too.
  EXPECT_TRUE(
      browser.waitFor("document.getElementById('tilo-test-sheet').complete && "
                      "document.getElementById('tilo-test-sheet').naturalWidth == 2550"))
      << browser.evaluate("document.getElementById('tilo-test-sheet').naturalWidth");

  ASSERT_TRUE(browser.load(server.webUrl("/laser/printing"), "Columns of page boxes"))
      << browser.evaluate("document.body.innerText");
  // Starting from 2 shows that the 4 set below is a real change.
  EXPECT_EQ(browser.evaluate("document.querySelector('[name=\"tilo-columns\"]').value"), "\"2\"");
  // The form is reached through one of its own fields, so its own submit button is clicked.
  browser.evaluate(
      "document.querySelector('[name=\"tilo-columns\"]').value = '4';"
      "document.querySelector('[name=\"tilo-grid\"]').checked = false;"
      "document.querySelector('[name=\"tilo-columns\"]').form.querySelector("
      "'input[type=submit]').click(); true");
  EXPECT_TRUE(browser.waitFor("document.body.innerText.includes('Changes saved.')"))
      << browser.evaluate("document.body.innerText");

  TempDir dir;
  dir.write("web.txt", "after the form\n");
  // No layout options are given here, so four columns and no grid can come only from the saved
  // defaults.
  const CommandResult submit = server.command("submit", {"-d", "laser", dir.file("web.txt")});
  ASSERT_TRUE(submit.ok()) << submit.output;
  ASSERT_TRUE(listener.waitForEnded(1, 20s)) << server.log();
  std::string expected;
  // -C4 and -NoG repeat on the command line what the form set.
  ASSERT_EQ(
      runTilo(dir.path, {"-NoM", "-C4", "-NoG", "-D" + dir.file("web.pcl"), "web.txt"}, &expected),
      0);
  // The two runs may fall in different minutes or days, so dates and times such as 09:41AM become
  // # in both outputs.
  static const std::regex dates[] = {std::regex("[0-9]{2}/[0-9]{2}/[0-9]{2}"),
                                     std::regex("[0-9]{2}:[0-9]{2}[AP]M")};
  std::string got = listener.firstJob(), want = readFile(dir.file("web.pcl"));
  for (const std::regex& d : dates) {
    got = std::regex_replace(got, d, "#");
    want = std::regex_replace(want, d, "#");
  }
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing both whole jobs.
  EXPECT_TRUE(got == want) << "the job did not print with the defaults of the form";
}

}  // namespace
