/*
 * Runs the engine's event log against real files and compares the bytes that end up on disk. The
 * file has to exist before Open, which empties it; WriteLine then appends a line with the given
 * time, and a failed write closes the log until it is opened again. Each test uses its own
 * temporary folder and passes a fixed time, so the expected text can be written out in full.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/text/Cp1251.h"
#include "program/engine/EventLog.h"
#include "tests/support/SystemTime.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
  // Binary mode keeps the CR of each line end visible to the comparison. A file that cannot be
  // opened reads as empty.
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The time of every line these tests write.
constexpr SYSTEMTIME kLineTime = testsupport::Time(2026, 3, 7, 9, 5, 1);

}  // namespace

TEST(EventLog, MissingFileIsRefusedAndNotCreated) {
  const testsupport::TempFolder folder("orvisto-log");
  const fs::path& dir = folder.path();
  engine::CEventLog log;
  EXPECT_FALSE(log.Open(dir / "log.txt"));
  EXPECT_FALSE(fs::exists(dir / "log.txt"));
  EXPECT_FALSE(log.Open(""));
}

TEST(EventLog, FirstOpenEmptiesTheFileAndLinesHaveTheExactFormat) {
  const testsupport::TempFolder folder("orvisto-log");
  const fs::path& dir = folder.path();
  { std::ofstream(dir / "log.txt") << "old run\r\n"; }
  // The block above closes its stream first, so the old text is really on disk when Open has to
  // remove it.
  engine::CEventLog log;
  ASSERT_TRUE(log.Open(dir / "log.txt"));
  EXPECT_TRUE(log.Open(dir / "log.txt"));  // already open: nothing is emptied again
  log.WriteLine(kLineTime, "Запуск ручного опроса..."_cp);
  log.WriteLine(kLineTime, "second");
  EXPECT_EQ(ReadAll(dir / "log.txt"),
            "07.03.2026  09:05:01  Запуск ручного опроса...\r\n07.03.2026  09:05:01  second\r\n");
}

TEST(EventLog, AFailedWriteClosesTheLogUntilTheNextOpen) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  engine::CEventLog log;
  // On Linux this device opens normally and fails each write as if the disk were full, so the
  // error first appears in WriteLine.
  ASSERT_TRUE(log.Open("/dev/full"));
  log.WriteLine(kLineTime, "lost");
  EXPECT_FALSE(log.IsOpen());
  log.WriteLine(kLineTime, "goes nowhere");  // must not touch a reused descriptor
  const testsupport::TempFolder folder("orvisto-log");
  const fs::path& dir = folder.path();
  { std::ofstream(dir / "log.txt") << "x"; }
  // The same object must be usable again after the failure, and this Open also removes the "x".
  ASSERT_TRUE(log.Open(dir / "log.txt"));
  log.WriteLine(kLineTime, "back");
  EXPECT_EQ(ReadAll(dir / "log.txt"), "07.03.2026  09:05:01  back\r\n");
}

TEST(EventLog, LinesFromManyThreadsNeverInterleave) {
  const testsupport::TempFolder folder("orvisto-log");
  const fs::path& dir = folder.path();
  { std::ofstream(dir / "log.txt") << ""; }
  engine::CEventLog log;
  ASSERT_TRUE(log.Open(dir / "log.txt"));
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&log, t] {
      // Each thread repeats one letter of its own, so a piece of another thread's line would show
      // up as a different letter.
      const std::string text(200, static_cast<char>('a' + t));
      for (int i = 0; i < 200; ++i) log.WriteLine(kLineTime, text.c_str());
    });
  for (auto& t : threads) t.join();
  std::istringstream in(ReadAll(dir / "log.txt"));
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) {
    ++lines;
    // 22 characters of date, time and their double spaces (10+2+8+2), 200 letters, and the CR,
    // since getline removes only the LF. ASSERT also guards the index 22 used next.
    ASSERT_EQ(line.size(), 22u + 200u + 1u);
    // The first character that differs from the line's first letter has to be the CR at 22+200.
    EXPECT_EQ(line.find_first_not_of(line[22], 22), 222u);
  }
  // 8 threads with 200 lines each: nothing was lost.
  EXPECT_EQ(lines, 1600);
}
