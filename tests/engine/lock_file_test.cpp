/*
 * Exercises the lock file between processes: a helper holds the lock as another process until it
 * is killed, while the test tries, waits for or gives up on the same path. A refusal must also
 * tell a lock held elsewhere from a file that cannot be opened.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "platform/os/LockFile.h"
#include "tests/engine/LockHolder.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// The process id and test name keep runs and tests off each other's lock. Repeated calls within
// one test give the same path.
fs::path LockPath() {
  return fs::temp_directory_path() / ("orvisto-lock-" + std::to_string(::getpid()) + "-" +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

}  // namespace

TEST(LockFile, HeldByAnotherProcessUntilItDies) {
  const fs::path path = LockPath();
  enginetest::LockHolder holder(path);
  ASSERT_TRUE(holder.Holds());
  osfs::CLockFile lock(path);
  EXPECT_FALSE(lock.TryLock());
  holder.Kill();
  EXPECT_TRUE(lock.Lock(nullptr, 5ms));
  lock.Unlock();
  fs::remove(path);
}

TEST(LockFile, WaitEndsOnAStopRequest) {
  const fs::path path = LockPath();
  enginetest::LockHolder holder(path);
  ASSERT_TRUE(holder.Holds());
  osfs::CLockFile lock(path);
  std::atomic<int> looks{0};
  // The callback turns true on its third call, so the wait ends with false although the holder
  // still lives.
  EXPECT_FALSE(lock.Lock([&] { return ++looks >= 3; }, 1ms));
  EXPECT_FALSE(lock.IsLocked());
  holder.Kill();
  fs::remove(path);
}

TEST(LockFile, TellsAnotherHolderFromALockFileThatCannotBeOpened) {
  const fs::path path = LockPath();
  fs::remove_all(path);
  enginetest::LockHolder holder(path);
  ASSERT_TRUE(holder.Holds());
  const fs::path folder = LockPath().string() + "-dir";
  fs::remove_all(folder);
  fs::create_directories(folder / "in-the-way");
  struct Case {
    const char* what;
    fs::path path;
    bool taken;
    osfs::LockRefusal why;
  };
  const Case cases[] = {
      {"held by another process", path, false, osfs::LockRefusal::Held},
      {"free", folder / "free.lock", true, osfs::LockRefusal::None},
      {"folder missing", folder / "missing" / "x.lock", false, osfs::LockRefusal::CannotOpen},
      {"a directory in its place", folder / "in-the-way", false, osfs::LockRefusal::CannotOpen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    osfs::CLockFile lock(c.path);
    // Starts as Held, so the free case proves that success writes None.
    osfs::LockRefusal why = osfs::LockRefusal::Held;
    int error = -1;
    EXPECT_EQ(lock.TryLock(&why, &error), c.taken);
    EXPECT_EQ(why, c.why);
    if (!c.taken) {
      EXPECT_NE(error, 0);
    }
  }
  holder.Kill();
  fs::remove(path);
  fs::remove_all(folder);
}
