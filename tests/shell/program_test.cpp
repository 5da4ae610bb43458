// The built program as a user starts it: offscreen on a fresh data folder, ended by SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/os/LockFile.h"
#include "tests/shell/ShellFakes.h"
#include "tests/support/TempFolder.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

template <typename F>
bool WaitFor(F done, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

class Program {
public:
  Program(const fs::path& home, const fs::path& runtime) {
    // After the fork both processes run this constructor. The parent leaves it at the next line,
    // also with a pid of -1 when the fork failed, and the child goes on to set its own environment
    // and become the program.
    m_pid = ::fork();
    if (m_pid != 0) return;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("ORVISTO_HOME", home.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    unsetenv("ORVISTO_OPC_LOCK");
    ::execl(ORVISTO_PROGRAM, ORVISTO_PROGRAM, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Ends a child that a failed ASSERT left running. Once Wait has reaped it the pid may belong to
  // another process, so m_bWaited keeps the kill away from it.
  ~Program() {
    if (m_pid > 0 && !m_bWaited) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
    }
  }
  void Signal(int signal) { ::kill(m_pid, signal); }
  // The exit status, or -1 when it has not ended within the time.
  int Wait(std::chrono::milliseconds limit) {
    int status = 0;
    // With WNOHANG waitpid gives 0 while the child still runs, so the poll goes on until it gives
    // the pid, which also reaps the child.
    const bool ended = WaitFor([&] { return ::waitpid(m_pid, &status, WNOHANG) == m_pid; }, limit);
    if (!ended) return -1;
    m_bWaited = true;
    // A death by signal must not look like a clean exit: an unhandled SIGTERM, signal 15, gives
    // 143 and fails the test's check for 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

private:
  pid_t m_pid = -1;
  bool m_bWaited = false;
};

TEST(Program, StartsOnAFreshFolderAndEndsWithCodeZeroOnSigterm) {
  struct Case {
    const char* what;
    bool waitForTheDatabases;
  };
  for (const Case& c : {Case{"during start-up", false}, Case{"running", true}}) {
    SCOPED_TRACE(c.what);
    testsupport::TempFolder scratch{"orvisto-shell"};
    const fs::path home = scratch.path() / "home", runtime = scratch.path() / "run";
    fs::create_directories(runtime);
    const fs::path lock = runtime / "Application_Mutex_For_Orvisto_Program.lock";
    // Declared after scratch and so destroyed before it: the child is gone before its folders are.
    Program program(home, runtime);
    ASSERT_TRUE(WaitFor([&] { return fs::exists(lock); }, 20s));
    if (c.waitForTheDatabases) {
      ASSERT_TRUE(WaitFor([&] { return fs::exists(home / "DATABASE" / "Monitoring.sqlite"); }, 20s));
      std::this_thread::sleep_for(1500ms);
    }
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(20s), 0);
    EXPECT_TRUE(fs::exists(home / "LOG" / "log.txt"));
    EXPECT_TRUE(fs::exists(home / "DATABASE" / "Database.sqlite"));
    // Gone with the process: the next start may run.
    osfs::CLockFile again(lock);
    EXPECT_TRUE(again.TryLock());
  }
}

}  // namespace
