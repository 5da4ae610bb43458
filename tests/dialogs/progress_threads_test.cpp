// The progress window's queue and model under many threads, without Qt: the test's main thread owns
// the model as the GUI thread does and runs a small event loop; workers never wait for it.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "dialogs/poll_progress/ProgressCalls.h"
#include "dialogs/poll_progress/ProgressModel.h"
#include "tests/dialogs/ProgressStress.h"

namespace {

using namespace dlg;

// The owning thread's side: a wake-up flag that workers set and the loop waits on.
class OwnerLoop {
public:
  std::function<bool()> OnOwner() const {
    return [owner = std::this_thread::get_id()] { return std::this_thread::get_id() == owner; };
  }
  std::function<void()> Wake() {
    return [this] {
      std::lock_guard lock(m_Mutex);
      m_bWoken = true;
      m_Wakeup.notify_one();
    };
  }
  // Runs drain whenever woken until done() holds after a drain.
  template <typename Drain, typename Done>
  void Run(Drain drain, Done done) {
    for (;;) {
      {
        std::unique_lock lock(m_Mutex);
        m_Wakeup.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_bWoken; });
        m_bWoken = false;
      }
      drain();
      if (done()) return;
    }
  }

private:
  std::mutex m_Mutex;
  std::condition_variable m_Wakeup;
  bool m_bWoken = false;
};

struct Rig {
  OwnerLoop loop;
  CProgressModel model;
  CProgressCalls calls;
  explicit Rig(DWORD mode) : model("Orvisto", mode), calls(model, loop.OnOwner(), loop.Wake()) {}
};

void RunStress(DWORD mode) {
  Rig rig(mode);
  progressstress::InitTable(rig.calls);
  std::atomic<int> finished{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < progressstress::kThreads; ++t)
    workers.emplace_back([&, t] {
      progressstress::Work(rig.calls, t);
      ++finished;
    });
  rig.loop.Run([&] { rig.calls.Drain(); }, [&] { return finished == progressstress::kThreads; });
  for (std::thread& w : workers) w.join();
  rig.calls.Drain();
  progressstress::Check(rig.model);
}

TEST(ProgressThreads, EveryWorkerLineArrivesOnceInOrderWithItsOwnTimeAndTheCountsAreRight) { RunStress(0); }

TEST(ProgressThreads, MonitoringUnderTheSameLoadKeepsItsLimit) { RunStress(engine::PROGRESS_MODE_MONITORING); }

TEST(ProgressThreads, ACallWhileTheOwnerJoinsItsWorkerReturns) {
  Rig rig(0);
  progressstress::InitTable(rig.calls);
  // The owner blocks in join without draining: the worker's calls must not wait for it.
  std::thread worker([&] {
    const SYSTEMTIME t{2024, 1, 1, 1, 1, 1, 1, 0};
    for (int i = 0; i < 100; ++i) {
      EXPECT_EQ(rig.calls.AddString(1, &t, "stop line"), 1);
      EXPECT_EQ(rig.calls.SetStatus(1, 0), 1);
      rig.calls.EnableSurveyIndication(FALSE);
      rig.calls.ResetStatus();
    }
  });
  worker.join();
  EXPECT_EQ(rig.model.Journal().size(), 0u);
  rig.calls.Drain();
  EXPECT_EQ(rig.model.Journal().size(), 100u);
}

TEST(ProgressThreads, TheWindowCanGoWithCallsStillQueued) {
  auto rig = std::make_unique<Rig>(0);
  progressstress::InitTable(rig->calls);
  std::thread worker([&] {
    const SYSTEMTIME t{};
    for (int i = 0; i < 1000; ++i) rig->calls.AddString(0, &t, "left behind");
  });
  worker.join();
  rig.reset();  // nothing drained; nothing leaks or runs later
}

TEST(ProgressThreads, WorkersSeeTheLastVisibilityWithoutTouchingTheModel) {
  Rig rig(0);
  rig.calls.ShowWindow(engine::SW_SHOWNORMAL);
  int visible = -1, before = -1;
  std::thread worker([&] {
    visible = rig.calls.IsWindowVisible();
    before = rig.calls.ShowWindow(engine::SW_HIDE);
  });
  worker.join();
  EXPECT_EQ(visible, 1);
  EXPECT_EQ(before, 1);
  EXPECT_EQ(rig.model.IsWindowVisible(), 1);  // queued, not yet run
  rig.calls.Drain();
  EXPECT_EQ(rig.calls.IsWindowVisible(), 0);
}

}  // namespace
