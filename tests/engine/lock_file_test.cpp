#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "platform/os/LockFile.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

fs::path LockPath() {
  return fs::temp_directory_path() / ("orvisto-lock-" + std::to_string(::getpid()) + "-" +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

// A child process that holds the lock until killed.
pid_t HoldInChild(const fs::path& path) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    osfs::CLockFile lock(path);
    const char ok = lock.TryLock() ? '1' : '0';
    (void)!::write(ready[1], &ok, 1);
    for (;;) ::pause();
  }
  char ok = 0;
  (void)!::read(ready[0], &ok, 1);
  ::close(ready[0]);
  ::close(ready[1]);
  return ok == '1' ? pid : -1;
}

}  // namespace

TEST(LockFile, HeldByAnotherProcessUntilItDies) {
  const fs::path path = LockPath();
  const pid_t holder = HoldInChild(path);
  ASSERT_GT(holder, 0);
  osfs::CLockFile lock(path);
  EXPECT_FALSE(lock.TryLock());
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  EXPECT_TRUE(lock.Lock(nullptr, 5ms));
  lock.Unlock();
  fs::remove(path);
}

TEST(LockFile, WaitEndsOnAStopRequest) {
  const fs::path path = LockPath();
  const pid_t holder = HoldInChild(path);
  ASSERT_GT(holder, 0);
  osfs::CLockFile lock(path);
  std::atomic<int> looks{0};
  EXPECT_FALSE(lock.Lock([&] { return ++looks >= 3; }, 1ms));
  EXPECT_FALSE(lock.IsLocked());
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  fs::remove(path);
}
