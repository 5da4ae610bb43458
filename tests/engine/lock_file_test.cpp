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
  EXPECT_FALSE(lock.Lock([&] { return ++looks >= 3; }, 1ms));
  EXPECT_FALSE(lock.IsLocked());
  holder.Kill();
  fs::remove(path);
}
