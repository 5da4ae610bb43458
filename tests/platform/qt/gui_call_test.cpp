/*
 * Checks that calls handed over by a worker thread are queued until the GUI thread processes
 * events, while a call made on the GUI thread runs at once.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/qt/GuiCall.h"

TEST(GuiCall, WorkerCallsRunOnTheGuiThreadInOrderWithoutWaiting) {
  QObject context;
  std::vector<int> order;
  std::atomic<bool> allQueued{false};
  std::thread worker([&] {
    for (int i = 0; i < 1000; ++i)
      ASSERT_TRUE(qtui::RunOnGuiThread(&context, [&order, i] {
        EXPECT_TRUE(qtui::IsGuiThread());
        order.push_back(i);
      }));
    allQueued = true;  // reached without the GUI thread having run one call: nothing waited
  });
  // Joining before processEvents leaves all 1000 calls pending, so the empty list below proves
  // that none ran on the worker.
  worker.join();
  EXPECT_TRUE(allQueued);
  EXPECT_TRUE(order.empty());
  QCoreApplication::processEvents();
  ASSERT_EQ(order.size(), 1000u);
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(order[i], i);
}

TEST(GuiCall, ACallOnTheGuiThreadRunsAtOnceAndCallsForADestroyedContextAreDropped) {
  bool ran = false;
  {
    QObject context;
    EXPECT_TRUE(qtui::RunOnGuiThread(&context, [&] { ran = true; }));
    EXPECT_TRUE(ran);
  }
  int late = 0;
  auto context = std::make_unique<QObject>();
  std::thread worker([&] { qtui::RunOnGuiThread(context.get(), [&] { ++late; }); });
  worker.join();
  // The call is already queued when its context dies, so processEvents must find nothing to run
  // and late stays 0.
  context.reset();
  QCoreApplication::processEvents();
  EXPECT_EQ(late, 0);
  EXPECT_FALSE(qtui::RunOnGuiThread(nullptr, [] {}));
}
