#include "platform/removed_on_signal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

std::string tempDir() {
  char dir[] = "/tmp/tilo-held-XXXXXX";
  if (!mkdtemp(dir)) std::abort();
  return dir;
}

bool exists(const std::string& path) {
  return access(path.c_str(), F_OK) == 0;
}

volatile sig_atomic_t earlierHandlerRan = 0;
std::string earlierMark;
void earlierHandler(int) {
  // The file is gone by the time an earlier handler runs.
  earlierHandlerRan = 1;
  close(open(earlierMark.c_str(), O_CREAT | O_WRONLY, 0600));
}

// In a child: holds `held` (and `released`, given back at once), with SIGHUP ignored or an
// earlier SIGTERM handler as asked, then sends itself `sig`. Gives the child's wait status.
int runChild(const std::string& held, const std::string& released, int sig, bool earlier) {
  const pid_t pid = fork();
  if (pid == 0) {
    close(open(held.c_str(), O_CREAT | O_WRONLY, 0600));
    close(open(released.c_str(), O_CREAT | O_WRONLY, 0600));
    signal(SIGHUP, SIG_IGN);
    if (earlier) signal(SIGTERM, earlierHandler);
    RemovedOnSignal keep(held);
    { RemovedOnSignal given(released); }
    raise(sig);
    _exit(earlierHandlerRan ? 3 : 7);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

TEST(RemovedOnSignal, ASignalRemovesHeldFilesThenTakesItsEarlierAction) {
  const std::string dir = tempDir();
  const std::string held = dir + "/held", released = dir + "/released";
  earlierMark = dir + "/earlier";
  struct Case {
    int sig;
    bool earlier;
    bool removed;
    int killedBy;  // 0: the child lives on and exits
  } cases[] = {
      {SIGINT, false, true, SIGINT},
      {SIGTERM, false, true, SIGTERM},
      {SIGTERM, true, true, 0},   // the earlier handler ran, and returned
      {SIGHUP, false, false, 0},  // ignored before: still ignored, the file stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.sig));
    unlink(earlierMark.c_str());
    const int status = runChild(held, released, c.sig, c.earlier);
    if (c.killedBy) {
      ASSERT_TRUE(WIFSIGNALED(status)) << status;
      EXPECT_EQ(WTERMSIG(status), c.killedBy);
    } else {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), c.earlier ? 3 : 7);
    }
    EXPECT_EQ(exists(held), !c.removed);
    EXPECT_TRUE(exists(released));
    EXPECT_EQ(exists(earlierMark), c.earlier);
    unlink(held.c_str());
    unlink(released.c_str());
  }
  unlink(earlierMark.c_str());
  rmdir(dir.c_str());
}

TEST(RemovedOnSignal, AHeldFolderGoesWithTheFilesInIt) {
  const std::string dir = tempDir();
  const std::string folder = dir + "/sides";
  const pid_t pid = fork();
  if (pid == 0) {
    mkdir(folder.c_str(), 0700);
    for (int n = 0; n < 300; ++n) {  // more names than one reading of the folder gives
      const std::string name = folder + "/" + std::to_string(n) + "-side-of-a-long-job.png";
      close(open(name.c_str(), O_CREAT | O_WRONLY, 0600));
    }
    RemovedOnSignal keep;
    if (!keep.holdFolder(folder)) _exit(7);
    raise(SIGTERM);
    _exit(7);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_FALSE(exists(folder));
  rmdir(dir.c_str());
}

}  // namespace
