/*
 * Tests the pacing of monitoring cycles without real time. The fake timer holds at most one due
 * time; a test advances it and hands the tick to the pacer, which tries to start a cycle and arms
 * the timer again. The next tick comes after the full period when a cycle started, after a second
 * when the start was refused, and after 100 ms while a stop is pending.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "program/engine/MonitorPacer.h"

namespace {

// A fake clock and one-shot timer: the test advances time; a due timer fires once.
class FakeTimer : public engine::IOneShotTimer {
public:
  void Arm(DWORD delayMs) override { m_due = m_now + delayMs; }
  void Stop() override { m_due.reset(); }
  bool Advance(DWORD ms) {  // true when the timer fired within ms
    const DWORD until = m_now + ms;
    // The clock halts at the due moment, so from 0 with a timer due at 100, an advance of 60000
    // leaves it at 100. A timer due exactly at the end of the span counts too, as the tick at
    // 60100 needs.
    if (m_due && *m_due <= until) {
      m_now = *m_due;
      m_due.reset();
      return true;
    }
    m_now = until;
    return false;
  }
  std::optional<DWORD> Due() const { return m_due; }
  DWORD Now() const { return m_now; }

private:
  DWORD m_now = 0;
  std::optional<DWORD> m_due;
};

// A monitoring engine as timer 2 sees it.
struct FakeEngine {
  bool running = true;
  bool cycleRuns = false;
  bool paused = false;
  bool stopPending = false;
  std::vector<DWORD> cycleStarts;
};

// The start callback refuses while a cycle runs or a poll pauses monitoring. The 60 is the period
// in seconds.
void Tick(engine::CMonitorPacer& pacer, FakeEngine& e, FakeTimer& t) {
  pacer.OnTick(
      e.running,
      [&] {
        if (e.cycleRuns || e.paused) return false;
        e.cycleStarts.push_back(t.Now());
        return true;
      },
      [&] { return e.stopPending; }, 60);
}

}  // namespace

TEST(MonitorPacer, StartsAfter100msThenEveryPeriod) {
  FakeTimer timer;
  FakeEngine e;
  engine::CMonitorPacer pacer(timer);
  pacer.OnMonitoringStarted();
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(timer.Advance(60000));
    Tick(pacer, e, timer);
  }
  EXPECT_EQ(e.cycleStarts, (std::vector<DWORD>{100, 60100, 120100}));
}

TEST(MonitorPacer, RetriesEverySecondWhileACycleRunsOrAPollPauses) {
  FakeTimer timer;
  FakeEngine e;
  engine::CMonitorPacer pacer(timer);
  pacer.OnMonitoringStarted();
  timer.Advance(100);
  e.paused = true;
  Tick(pacer, e, timer);
  EXPECT_EQ(timer.Due(), std::optional<DWORD>(1100));
  timer.Advance(1000);
  e.paused = false;
  e.cycleRuns = true;
  Tick(pacer, e, timer);
  EXPECT_EQ(timer.Due(), std::optional<DWORD>(2100));
  timer.Advance(1000);
  e.cycleRuns = false;
  Tick(pacer, e, timer);
  EXPECT_EQ(e.cycleStarts, (std::vector<DWORD>{2100}));
  EXPECT_EQ(timer.Due(), std::optional<DWORD>(62100));
}

TEST(MonitorPacer, StopTicksEvery100msUntilMonitoringHasEnded) {
  FakeTimer timer;
  FakeEngine e;
  engine::CMonitorPacer pacer(timer);
  pacer.OnMonitoringStarted();
  timer.Advance(100);
  Tick(pacer, e, timer);
  timer.Advance(5000);
  e.stopPending = true;
  // The clock stands at 5100 and the next cycle is due at 60100; the request replaces that with
  // 5100 + 100 = 5200.
  pacer.OnStopRequested();
  EXPECT_EQ(timer.Due(), std::optional<DWORD>(5200));
  e.cycleRuns = true;  // the teardown cycle
  timer.Advance(100);
  Tick(pacer, e, timer);
  EXPECT_EQ(timer.Due(), std::optional<DWORD>(5300));
  e.running = false;  // the engine cleared its running flag
  timer.Advance(100);
  Tick(pacer, e, timer);
  EXPECT_FALSE(timer.Due().has_value());
  EXPECT_FALSE(timer.Advance(600000));
}
