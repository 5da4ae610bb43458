// The progress window as a window, offscreen: its geometry for few and many calculators, the user's
// clicks, closing, screenshots, the thread stress on the real window while its event loop runs, and
// the real engine polling and monitoring a simulated calculator into it.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QTreeView>
#include <QTreeWidget>
#include <atomic>
#include <thread>

#include "dialogs/poll_progress/PollProgressIds.h"
#include "dialogs/poll_progress/PollProgressWindow.h"
#include "dialogs/poll_progress/detail/PollProgressDialog.h"
#include "tests/dialogs/GuiTestSupport.h"
#include "tests/dialogs/ProgressStress.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/qt/Screenshot.h"
#include "tests/support/qt/ScriptedMessageBoxes.h"

namespace {

using namespace dlg::progressid;
using namespace guitest;
using namespace std::chrono_literals;

// Runs the GUI thread's event loop until the predicate holds (bounded).
template <typename F>
bool PumpUntil(F done, std::chrono::milliseconds limit = 20s) {
  // The deadline is fixed once, so a predicate that keeps the loop busy still runs out of time.
  // done() is asked before the clock, so a condition that already holds returns true without
  // processing a single event.
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    // Each slice handles pending events for at most about 5 ms and does not wait for new ones, so
    // the predicate is asked again soon. The limit is looked at between slices only.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// Handles what is pending now and returns. Calls queued by a worker reach the model here only if
// that worker has already made them, so the tests join the worker first.
void Pump() { QCoreApplication::processEvents(); }

// A window initialised with n calculators "Котельная 1".. in groups "Группа A"/"Группа B".
std::unique_ptr<CPollProgressWindow> Window(int n, DWORD mode = 0) {
  // Ids count from 1 because id 0 marks a line that belongs to no calculator. Groups alternate:
  // for n = 3, calculators 1 and 3 are in group A and calculator 2 in group B.
  auto w = std::make_unique<CPollProgressWindow>("Orvisto", mode);
  std::vector<WORD> ids, types;
  std::vector<std::string> names, groups;
  for (int i = 0; i < n; ++i) {
    ids.push_back(static_cast<WORD>(i + 1));
    types.push_back(4);
    names.push_back(std::string("Котельная "_cp) + std::to_string(i + 1));
    groups.push_back(std::string(i % 2 ? "Группа B"_cp : "Группа A"_cp));
  }
  // The pointers are taken in a second pass, when both string vectors have their final size. Taken
  // during the first pass they could dangle, since a growing vector moves its strings and a short
  // string keeps its characters inside itself.
  std::vector<const char*> namePtrs, groupPtrs;
  for (int i = 0; i < n; ++i) {
    namePtrs.push_back(names[static_cast<std::size_t>(i)].c_str());
    groupPtrs.push_back(groups[static_cast<std::size_t>(i)].c_str());
  }
  w->Reset();
  EXPECT_EQ(w->Init(static_cast<DWORD>(n), ids.data(), types.data(), namePtrs.data(), groupPtrs.data()), 1);
  return w;
}

// SYSTEMTIME puts the day of the week before the day of the month, so 3 and 15 mean Wednesday, 15
// May 2024. Milliseconds are 0.
SYSTEMTIME At(WORD h, WORD m, WORD s) { return SYSTEMTIME{2024, 5, 3, 15, h, m, s, 0}; }

// One journal line with its own time.
int Line(engine::IProgressWindow& w, WORD id, SYSTEMTIME time, const std::string& text) {
  // The address is that of this function's own copy of the time, valid only until AddString
  // returns. The result is passed on so that worker tests can check what a queued call answers.
  return w.AddString(id, &time, text.c_str());
}

// Ten calculators give the base geometry. With one, the window and its list lose nine row heights;
// with twelve, the window keeps the geometry for ten and only the name column changes, from 390 to
// 370.
TEST(ProgressWindow, FewerThanTenCalculatorsShortenTheWindowAndMoreNarrowTheNameColumn) {
  auto ten = Window(10);
  ten->ShowWindow(engine::SW_SHOWNORMAL);
  Pump();
  const QRect g10 = ten->Dialog()->geometry();
  const int row = ten->Dialog()->RowHeight();
  auto one = Window(1);
  one->ShowWindow(engine::SW_SHOWNORMAL);
  Pump();
  const QRect g1 = one->Dialog()->geometry();
  EXPECT_EQ(g1.height(), g10.height() - 9 * row);
  // Moving the top down by half the lost height keeps the window centred where it was. The
  // division is on integers: a row of 17 would give 153 less height and a top 76 lower.
  EXPECT_EQ(g1.top(), g10.top() + 9 * row / 2);
  EXPECT_EQ(g1.width(), g10.width());
  EXPECT_EQ(one->Dialog()->List()->height(), ten->Dialog()->List()->height() - 9 * row);
  EXPECT_EQ(one->Dialog()->List()->columnWidth(0), 390);

  auto twelve = Window(12);
  twelve->ShowWindow(engine::SW_SHOWNORMAL);
  Pump();
  EXPECT_EQ(twelve->Dialog()->geometry(), g10);
  EXPECT_EQ(twelve->Dialog()->List()->columnWidth(0), 370);
  EXPECT_EQ(twelve->Dialog()->List()->columnWidth(1), 200);
  EXPECT_EQ(twelve->Dialog()->List()->columnWidth(2), 150);
  EXPECT_EQ(twelve->Dialog()->List()->topLevelItemCount(), 12);

  // One calculator: no sort or journal choice.
  for (int id : {SORT_GROUP, SORT, INFO_GROUP, ALL, ONE}) EXPECT_FALSE(Shown(one->Dialog(), id)) << id;
  EXPECT_TRUE(Shown(twelve->Dialog(), SORT));
}

// Both modes go through the same steps: close while running, Escape, Enter, stop, close, show
// again. The box count tells the paths apart: it grows by one for each refused close and stays at
// 2 once the run has ended.
TEST(ProgressWindow, ClosingIsRefusedWhileRunningAndHidesAfterwards) {
  // One recorder serves both passes, so it has to be cleared at the end of each; otherwise the
  // second pass would start with two boxes and fail its check for exactly one.
  testsupport::CScriptedMessageBoxes boxes;
  for (DWORD mode : {0u, 2u}) {
    auto w = Window(2, mode);
    w->ShowWindow(engine::SW_SHOWNORMAL);
    w->EnableSurveyIndication(TRUE);
    Pump();
    EXPECT_EQ(Text(w->Dialog(), RUNNING_LABEL), mode ? "Мониторинг включен" : "Опрос включен");
    w->Dialog()->close();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, std::string(mode ? "Для закрытия окна необходимо остановить мониторинг!"_cp
                                                      : "Для закрытия окна необходимо остановить опрос!"_cp));
    EXPECT_EQ(boxes.Shown()[0].type, MB_OK);
    EXPECT_TRUE(w->Dialog()->isVisible());
    EXPECT_EQ(w->IsWindowVisible(), 1);
    // Escape must meet the same refusal as the close button, hence the second box. A dialog that
    // simply rejected itself on Escape would vanish during a run.
    QTest::keyClick(w->Dialog(), Qt::Key_Escape);
    EXPECT_EQ(boxes.Shown().size(), 2u);
    QTest::keyClick(w->Dialog(), Qt::Key_Return);  // Enter does nothing
    EXPECT_TRUE(w->Dialog()->isVisible());
    w->EnableSurveyIndication(FALSE);
    EXPECT_EQ(Text(w->Dialog(), RUNNING_LABEL), mode ? "Мониторинг выключен" : "Опрос выключен");
    w->Dialog()->close();
    EXPECT_EQ(boxes.Shown().size(), 2u);
    EXPECT_FALSE(w->Dialog()->isVisible());
    EXPECT_EQ(w->IsWindowVisible(), 0);
    // ShowWindow answers with the visibility before the call, as its Win32 namesake does: 0 here,
    // because the close above hid the window. The window object survives a close and can be shown
    // again.
    EXPECT_EQ(w->ShowWindow(engine::SW_SHOWNORMAL), 0);
    EXPECT_TRUE(w->Dialog()->isVisible());
    boxes.Clear();
  }
}

TEST(ProgressWindow, SortingJournalModeAndSelectionByTheUser) {
  auto w = Window(3);
  CPollProgressDialog* d = w->Dialog();
  w->ShowWindow(engine::SW_SHOWNORMAL);
  w->SetStatus(1, engine::POLL_STATUS_IN_PROCESS);
  w->SetStatus(2, engine::POLL_STATUS_STOPPED);
  w->SetStatus(3, engine::POLL_STATUS_FAILED);
  Line(*w, 1, At(9, 0, 1), "Запрос вычислителя \"Котельная 1\" успешно завершен."_cp);
  Line(*w, 2, At(9, 0, 2), "Ошибка 2"_cp);
  Line(*w, 0, At(9, 0, 3), "Общая строка"_cp);
  Pump();
  EXPECT_EQ(Text(d, HEADING), "Журнал опроса вычислителя \"Котельная 1\"");
  // The journal of one calculator holds its own lines and the common ones with id 0: here the line
  // of calculator 1 and the common line, but not the error of calculator 2.
  EXPECT_EQ(d->JournalView()->model()->rowCount(), 2);
  // In the view of one calculator the words naming it are cut from the line, since the heading
  // already names it. The stored text was "Запрос вычислителя "Котельная 1" успешно завершен."
  EXPECT_EQ(d->JournalView()->model()->index(0, 1).data().toString().toStdString(), "Запрос успешно завершен.");
  EXPECT_EQ(d->JournalView()->model()->index(0, 0).data().toString().toStdString(), "09:00:01");
  EXPECT_EQ(d->List()->topLevelItem(0)->text(2).toStdString(), "В процессе");

  ChooseText(d, SORT, " По статусу опроса");
  // By status the order becomes stopped, in process, failed, that is calculators 2, 1, 3. The
  // names in the list carry a leading space, which the comparison has to include.
  EXPECT_EQ(d->List()->topLevelItem(0)->text(0).toStdString(), " Котельная 2");
  EXPECT_EQ(d->List()->topLevelItem(2)->text(0).toStdString(), " Котельная 3");
  // After sorting, the heading names the calculator now in the first row, not calculator 1, which
  // was selected before.
  EXPECT_EQ(Text(d, HEADING), "Журнал опроса вычислителя \"Котельная 2\"");

  Click(d, ALL);
  EXPECT_TRUE(Checked(d, ALL));
  EXPECT_FALSE(Checked(d, ONE));
  EXPECT_EQ(Text(d, HEADING), "Журнал опроса всех вычислителей");
  // All three lines are listed now, including the error of calculator 2. The response bar belongs
  // to a single calculator and is hidden in this view.
  EXPECT_EQ(d->JournalView()->model()->rowCount(), 3);
  EXPECT_FALSE(Shown(d, RESPONSE_BAR));
  Click(d, ONE);
  d->List()->setCurrentItem(d->List()->topLevelItem(2));
  // Selected() counts from zero. Calculator 3 holds place 2 both in the sorted list and in the
  // order given to Init.
  EXPECT_EQ(w->Dialog()->Model().Selected(), 2);
  EXPECT_EQ(Text(d, HEADING), "Журнал опроса вычислителя \"Котельная 3\"");
  EXPECT_TRUE(Shown(d, RESPONSE_BAR));
  EXPECT_TRUE(testsupport::SaveScreenshot(d, "1000_poll_3_sorted_by_status"));
}

TEST(ProgressWindow, ScreenshotsOfPollsAndMonitoring) {
  struct Case {
    int count;
    DWORD mode;
    const char* shot;
  };
  const Case cases[] = {{1, 0, "1000_poll_1"},
                        {12, 0, "1000_poll_12"},
                        {1, 2, "1000_monitoring_1"},
                        {12, 2, "1000_monitoring_12"},
                        {12, 1, "1000_automatic_12"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shot);
    auto w = Window(c.count, c.mode);
    w->ShowWindow(engine::SW_SHOWNORMAL);
    w->EnableSurveyIndication(TRUE);
    // The statuses repeat every six calculators, so twelve calculators show each value twice,
    // while a window with one shows only the first.
    const WORD statuses[] = {1, 2, 3, 4, 0, 7};
    for (int i = 0; i < c.count; ++i) w->SetStatus(static_cast<WORD>(i + 1), statuses[i % 6]);
    Line(*w, 0, At(10, 0, 0), c.mode == 2 ? "Запуск цикла мониторинга..."_cp : "Запуск ручного опроса..."_cp);
    for (int i = 0; i < c.count; ++i) {
      const std::string name = "\"Котельная "_cp + std::to_string(i + 1) + "\"";
      const WORD id = static_cast<WORD>(i + 1);
      // The seconds come from the id: calculator 12 gets 10:00:12 and 10:00:13. With at most
      // twelve calculators they stay within a minute, and the second line of one calculator shares
      // its time with the first line of the next.
      Line(*w, id, At(10, 0, id), "Установка сетевого соединения с вычислителем "_cp + name + " ...");
      Line(*w, id, At(10, 0, static_cast<WORD>(id + 1)),
           "Запрос текущих значений вычислителя "_cp + name + " успешно завершен."_cp);
      for (int k = 0; k < 7; ++k) w->ShowResponse(static_cast<WORD>(i + 1));
    }
    // With one calculator the journal choice is hidden, so there is nothing to click.
    if (c.count > 1) Click(w->Dialog(), ALL);
    Pump();
    EXPECT_TRUE(testsupport::SaveScreenshot(w->Dialog(), c.shot));
  }
}

// The workers call the real window while this thread runs the event loop, so queued calls are
// carried out while others are still arriving. The shared checks then run on the window's own
// model, in the modes 0 and 2.
TEST(ProgressWindow, WorkerCallsArriveOnceInOrderWithTheirTimesWhileTheEventLoopRuns) {
  for (DWORD mode : {0u, 2u}) {
    SCOPED_TRACE(mode);
    auto w = std::make_unique<CPollProgressWindow>("Orvisto", mode);
    progressstress::InitTable(*w);
    w->ShowWindow(engine::SW_SHOWNORMAL);
    // A worker counts itself only after Work has returned, so reaching kThreads means that all
    // their calls have been made, though some may still be queued.
    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < progressstress::kThreads; ++t)
      workers.emplace_back([&, t] {
        progressstress::Work(*w, t);
        ++finished;
      });
    // A timeout is reported with EXPECT, not ASSERT, so that the joins below still run. Leaving
    // the test with joinable threads in the vector would terminate the whole program.
    EXPECT_TRUE(PumpUntil([&] { return finished == progressstress::kThreads; }));
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(w->IsWindowVisible(), 1);  // drains what is left
    progressstress::Check(w->Dialog()->Model());
    const auto& rows = w->Dialog()->Model().JournalRows();
    // The view must list exactly the rows the model selects for display, which need not be the
    // whole journal.
    EXPECT_EQ(w->Dialog()->JournalView()->model()->rowCount(), static_cast<int>(rows.size()));
  }
}

// Checks the two ends of a call's life: it is accepted with 1 while nobody runs the event loop,
// and it may still be queued when the window is destroyed.
TEST(ProgressWindow, ACallWhileTheGuiThreadJoinsItsWorkerReturnsAndTheWindowMayGoWithCallsQueued) {
  auto w = Window(2);
  std::thread worker([&] {
    for (int i = 0; i < 200; ++i) {
      EXPECT_EQ(Line(*w, 1, At(1, 2, 3), "Опрос остановлен"), 1);
      EXPECT_EQ(w->SetStatus(1, engine::POLL_STATUS_STOPPED), 1);
    }
    w->EnableSurveyIndication(FALSE);
  });
  worker.join();  // the GUI thread waits here without running its loop
  // The empty journal shows that the 200 lines were only queued. They are applied on this thread
  // by Pump, after which all 200 are present.
  EXPECT_TRUE(w->Dialog()->Model().Journal().empty());
  Pump();
  EXPECT_EQ(w->Dialog()->Model().Journal().size(), 200u);

  std::thread more([&] {
    for (int i = 0; i < 500; ++i) Line(*w, 0, At(1, 2, 3), "left behind");
  });
  // The join has to come before the reset: the worker uses the window through a reference and must
  // be done with it before it is destroyed.
  more.join();
  w.reset();
  Pump();  // the queued wake-ups went with the window
}

// The real engine polls and monitors a simulated calculator into the real window.
class EngineWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The engine gets the real window factory but a configuration held in memory, and its
    // databases and log lie in the test's own folder. The short settle time keeps closing a
    // connection from slowing the tests. A failed ASSERT in SetUp keeps the test body from
    // running.
    ENGINE_SERVICES services;
    services.pWindows = &factory;
    services.pConfiguration = &config;
    engine = std::make_unique<CPollEngine>(services);
    engine->m_strArchiveConnect = folder.SqliteConnect("Database.sqlite");
    engine->m_strMonitorConnect = folder.SqliteConnect("Monitoring.sqlite");
    engine->m_strLogPath = folder.path() / "LOG" / "log.txt";
    enginetest::SetSetting(*engine, &PROGRAM_SETTINGS::m_nPollTimeout, 2);
    enginetest::SetSetting(*engine, &PROGRAM_SETTINGS::m_nMonitorTimeout, 2);
    engine->m_CloseSettleTime = 1ms;
    ASSERT_TRUE(engine->OpenLogFile());
  }
  const dlg::CProgressModel& Model(engine::IProgressWindow* w) {
    // The cast is unchecked. It holds because the engine gets its windows from the factory of this
    // fixture, which is the one for CPollProgressWindow.
    return static_cast<CPollProgressWindow*>(w)->Dialog()->Model();
  }
  std::string Lines(engine::IProgressWindow* w) {
    std::string out;
    // Joins the full texts, not the shortened ones of the single view, in UTF-8, so that they can
    // be compared with plain literals and printed when a check fails.
    for (const dlg::JOURNAL_RECORD& r : Model(w).Journal()) out += cp1251::ToUtf8(r.full) + "\n";
    return out;
  }

  // The order of these members matters: they are destroyed from the last to the first, so the
  // engine goes before the factory, the configuration and the folder it works with.
  enginetest::DataFolder folder;
  CPollProgressWindowFactory factory;
  enginetest::MemoryConfiguration config;
  std::unique_ptr<CPollEngine> engine;
};

// If a worker waited for this thread to carry out a window call, WaitForPollEnd would block for
// good. The model is therefore read only after Pump, which applies the calls queued meanwhile.
TEST_F(EngineWindowTest, APollEndsWhileTheGuiThreadWaitsForItAndItsLinesReachTheWindow) {
  enginetest::SimCalculator sim = enginetest::StartTcpCalculator(2);
  COUNTER_RECORD r = enginetest::TcpCounter(1, "Котельная", 2, sim.server->Port());
  r.QueryProp.bNodes[0] = TRUE;
  config.counters[1] = r;
  WORD id = 1;
  ASSERT_TRUE(engine->StartPoll(1, &id, FALSE, nullptr));
  engine->WaitForPollEnd();  // the GUI thread blocks; the workers' window calls are queued meanwhile
  EXPECT_FALSE(engine->IsPollRunning());
  Pump();
  engine::IProgressWindow* w = engine->GetPollWindow();
  ASSERT_NE(w, nullptr);
  const dlg::CProgressModel& m = Model(w);
  EXPECT_EQ(m.Devices()[0].status, engine::POLL_STATUS_SUCCEEDED) << Lines(w);
  EXPECT_FALSE(m.IsRunning());
  EXPECT_NE(Lines(w).find("Опрос вычислителя \"Котельная\" успешно завершен."), std::string::npos) << Lines(w);
  EXPECT_NE(Lines(w).find("Ручной опрос завершен."), std::string::npos) << Lines(w);
  EXPECT_EQ(Text(static_cast<CPollProgressWindow*>(w)->Dialog(), RUNNING_LABEL), "Опрос выключен");
  EXPECT_TRUE(testsupport::SaveScreenshot(static_cast<CPollProgressWindow*>(w)->Dialog(), "1000_engine_poll"));
}

TEST_F(EngineWindowTest, MonitoringStopsWhileTheGuiThreadWaitsForItsTeardown) {
  enginetest::SimType1 sim = enginetest::StartType1();
  COUNTER_RECORD r = enginetest::TcpCounter(1, "Котельная", 1, sim.server->Port(), 0);
  r.MonitorProp = enginetest::DeviceMonitoring();
  config.counters[1] = r;
  WORD id = 1;
  ASSERT_TRUE(engine->StartMonitoring(1, &id, TRUE));
  // The predicate itself tries to start a cycle and is repeated, with events processed in between,
  // until the engine accepts. PumpUntil stops at the first TRUE, so just one cycle is started
  // here.
  ASSERT_TRUE(PumpUntil([&] { return engine->StartMonitoringCycle() == TRUE; }));
  // The GUI thread does not run its loop from here on: the cycle's and the teardown's window calls
  // must not wait for it.
  engine->StopMonitoring();
  engine->WaitForMonitoringEnd();
  EXPECT_FALSE(engine->IsMonitorRunning());
  // The stop line, the end of the running state and the stopped status were queued during the
  // wait, so they are checked only after this call.
  Pump();
  engine::IProgressWindow* w = engine->GetMonitorWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_NE(Lines(w).find("Мониторинг остановлен."), std::string::npos) << Lines(w);
  EXPECT_FALSE(Model(w).IsRunning());
  EXPECT_EQ(Model(w).Devices()[0].status, engine::POLL_STATUS_STOPPED);
  engine.reset();  // the engine deletes both windows on the GUI thread
}

}  // namespace
