/*
 * Tests a manual-reset event: once set it satisfies repeated waits until it is reset, and a wait
 * on a list gives the index of the set event, or -1 when the time runs out.
 */
#include <gtest/gtest.h>

#include <thread>

#include "program/engine/ManualEvent.h"

using namespace std::chrono_literals;
using engine::CManualEvent;

TEST(ManualEvent, StaysSignalledUntilReset) {
  CManualEvent e(true);
  EXPECT_TRUE(e.WaitFor(0ms));
  EXPECT_TRUE(e.WaitFor(0ms));
  e.Reset();
  EXPECT_FALSE(e.WaitFor(1ms));
}

TEST(ManualEvent, WaitAnyFindsTheEventSetByAnotherThreadAmongMoreThan64) {
  std::vector<std::unique_ptr<CManualEvent>> owned;
  std::vector<CManualEvent*> events;
  // A hundred events exceed the 64 handles that WaitForMultipleObjects takes in one call.
  for (int i = 0; i < 100; ++i) {
    owned.push_back(std::make_unique<CManualEvent>());
    events.push_back(owned.back().get());
  }
  EXPECT_EQ(CManualEvent::WaitAny(events, 5ms), -1);
  std::thread setter([&] {
    std::this_thread::sleep_for(20ms);
    events[87]->Set();
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(CManualEvent::WaitAny(events, 5s), 87);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  setter.join();
  EXPECT_EQ(CManualEvent::WaitAny({}, 1ms), -1);
}
