/*
 * Runs the poll engine against simulated calculators and checks how monitoring cycles, polls and
 * stops share connections. The fixture supplies recording windows, an in-memory configuration and
 * SQLite databases in a test folder, and no timer, so the tests start each cycle themselves. Most
 * evidence is read from the journal: the number of connecting lines tells whether a connection was
 * kept or made anew, and the order of lines tells when a pause or stop took effect. Monitoring has
 * to be started before a cycle can be, and its end is waited for before the final lines are read.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <mutex>

#include "program/storage/DatabaseConnection.h"
#include "program/storage/TableRecordset.h"
#include "tests/engine/EngineTestSupport.h"

using namespace enginetest;
using namespace std::chrono_literals;

namespace {

class MonitoringTest : public ::testing::Test {
protected:
  void SetUp() override { MakeEngine({}); }
  // The engine holds pointers to the windows and the configuration, so it goes first, while both
  // still exist.
  void TearDown() override { engine.reset(); }

  // The services come by value, so a test can add its own thread starter and still get the
  // fixture's windows, configuration and paths. On a second call the new engine is constructed
  // before the old one is destroyed.
  void MakeEngine(ENGINE_SERVICES services) {
    services.pWindows = &windows;
    services.pConfiguration = &config;
    engine = std::make_unique<CPollEngine>(services);
    engine->m_strArchiveConnect = folder.SqliteConnect("Database.sqlite");
    engine->m_strMonitorConnect = folder.SqliteConnect("Monitoring.sqlite");
    engine->m_strLogPath = folder.path() / "LOG" / "log.txt";
    SetSetting(*engine, &PROGRAM_SETTINGS::m_nMonitorTimeout, 2);
    engine->m_CloseSettleTime = 1ms;
  }

  // A calculator of type 1 on the port that monitors its device quantities.
  COUNTER_RECORD& AddMonitored(WORD id, const char* name, std::uint16_t port) {
    COUNTER_RECORD r = TcpCounter(id, name, 1, port, 0);
    r.MonitorProp = DeviceMonitoring();
    // The reference is to the stored record, not the local one, so a caller can still change it
    // before monitoring starts, as the connection delay test does.
    return config.counters[id] = r;
  }

  // A calculator of type 2 on the port that a poll reads the structure of.
  void AddPolled(WORD id, const char* name, std::uint16_t port) {
    COUNTER_RECORD r = TcpCounter(id, name, 2, port);
    r.QueryProp.bNodes[0] = TRUE;
    config.counters[id] = r;
  }

  // Runs one cycle to its end.
  void Cycle() {
    // A start is refused while an earlier cycle runs or a poll pauses monitoring, hence the retry.
    // Waiting for idle afterwards lets the caller read a finished journal. A failed ASSERT leaves
    // this helper but not the test that called it.
    ASSERT_TRUE(WaitUntil([&] { return engine->StartMonitoringCycle() == TRUE; }));
    ASSERT_TRUE(WaitUntil([&] { return engine->IsCycleIdle() == TRUE; }));
  }

  std::string Journal() const {
    std::string lines;
    // There is no window before monitoring first starts; the journal is then empty.
    if (windows.Monitor())
      for (const auto& l : windows.Monitor()->Lines()) lines += l.text + "\n";
    return lines;
  }

  // StopMonitoring only asks for the end. Without the wait, a test could look for the last journal
  // line before it is written.
  void Stop() {
    engine->StopMonitoring();
    engine->WaitForMonitoringEnd();
  }

  DataFolder folder;
  RecordingWindows windows;
  MemoryConfiguration config;
  std::unique_ptr<CPollEngine> engine;
};

TEST_F(MonitoringTest, KeptConnectionsConnectOnceAndReopenAfterAFailure) {
  SimType1 sim = StartType1();
  // Noted now because the server is destroyed later and must come back on the port that the
  // counter record names.
  const std::uint16_t port = sim.server->Port();
  AddMonitored(1, "Котельная", port);
  WORD id = 1;
  // TRUE asks for connections kept between cycles; with FALSE each cycle opens and drops its own.
  ASSERT_TRUE(engine->StartMonitoring(1, &id, TRUE));
  Cycle();
  RecordingWindow* w = windows.Monitor();
  EXPECT_EQ(w->Status(1), engine::POLL_STATUS_SUCCEEDED) << Journal();
  EXPECT_EQ(w->Count("Установка сетевого соединения с вычислителем \"Котельная\" ..."), 1) << Journal();
  Cycle();
  Cycle();
  // Still one after three cycles: the second and third reuse the connection and the structure
  // already read, and request just the values.
  EXPECT_EQ(w->Count("Установка сетевого соединения с вычислителем \"Котельная\" ..."), 1) << Journal();
  EXPECT_EQ(w->Count("Запрос состава вычислителя \"Котельная\" ..."), 1) << Journal();
  EXPECT_EQ(w->Count("Запрос текущих значений вычислителя \"Котельная\" успешно завершен."), 3) << Journal();
  EXPECT_EQ(w->Count("Цикл мониторинга завершен."), 3);
  // Switched off: the cycle fails it, the next one opens it again.
  sim.server.reset();
  Cycle();
  EXPECT_EQ(w->Status(1), engine::POLL_STATUS_FAILED) << Journal();
  sim.server = calcsim::SimServer::ListenTcp(sim.bus, "127.0.0.1", port, nullptr);
  ASSERT_TRUE(sim.server);
  Cycle();
  EXPECT_EQ(w->Status(1), engine::POLL_STATUS_SUCCEEDED) << Journal();
  // A lower bound, since an attempt made during the outage may have added a line of its own.
  EXPECT_GE(w->Count("Установка сетевого соединения с вычислителем \"Котельная\" ..."), 2) << Journal();
  Stop();
  EXPECT_EQ(w->Count("Мониторинг остановлен."), 1) << Journal();
  EXPECT_FALSE(engine->IsMonitorRunning());
}

TEST_F(MonitoringTest, ConnectionsPerCycleKeepTheParallelLimitInEveryCycle) {
  auto timeline = std::make_shared<Timeline>();
  std::vector<SimType1> sims;
  std::vector<WORD> ids;
  for (int i = 0; i < 5; ++i) {
    // All five servers report to one timeline under their own index, which is what lets sessions
    // open at the same time be counted.
    sims.push_back(StartType1(timeline, i));
    // Slow answers make the sessions long enough to overlap; with instant ones the limit of two
    // might never be reached.
    sims.back().device->OnRequest([](std::uint8_t) { std::this_thread::sleep_for(10ms); });
    ids.push_back(AddMonitored(static_cast<WORD>(i + 1), "К", sims.back().server->Port()).wCounterId);
  }
  SetSetting(*engine, &PROGRAM_SETTINGS::m_nMonitorParallel, 2);
  ASSERT_TRUE(engine->StartMonitoring(5, ids.data(), FALSE));
  for (int cycle = 0; cycle < 3; ++cycle) Cycle();
  EXPECT_EQ(timeline->MaxAtOnce(), 2);
  // Every cycle made and dropped its own connections.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(timeline->Sessions(i), 3) << i << Journal();
  // Five calculators over three cycles make 15 connections.
  EXPECT_EQ(windows.Monitor()->Count("Установка сетевого соединения с вычислителем \"К\" ..."), 15) << Journal();
  EXPECT_EQ(windows.Monitor()->Count("Запрос текущих значений вычислителя \"К\" успешно завершен."), 15) << Journal();
  Stop();
  for (auto& sim : sims) sim.device->OnRequest(nullptr);
}

TEST_F(MonitoringTest, KeptConnectionsThatWouldShareAChannelFallBackToConnectionsPerCycle) {
  SimType1 sim = StartType1();
  for (WORD id : {1, 2}) {
    AddMonitored(id, "К", sim.server->Port());
  }
  WORD ids[] = {1, 2};
  // The start succeeds although the wish for kept connections cannot be met. Two calculators over
  // two cycles then give 4 connecting lines, where kept connections would give 2.
  ASSERT_TRUE(engine->StartMonitoring(2, ids, TRUE));
  Cycle();
  Cycle();
  // One client address and port: never both at once, and each cycle connects again.
  EXPECT_EQ(windows.Monitor()->Count("Установка сетевого соединения с вычислителем \"К\" ..."), 4) << Journal();
  Stop();
}

TEST_F(MonitoringTest, TheFallBackToConnectionsPerCycleLeavesTheStoredSettingAsItWas) {
  SimType1 sim = StartType1();
  for (WORD id : {1, 2}) {
    AddMonitored(id, "К", sim.server->Port());
  }
  WORD ids[] = {1, 2};
  ASSERT_TRUE(engine->StartMonitoring(2, ids, TRUE));
  Cycle();
  EXPECT_EQ(windows.Monitor()->Count("Установка сетевого соединения с вычислителем \"К\" ..."), 2) << Journal();
  // What the monitoring settings dialog shows and saves next is still the user's choice.
  PROGRAM_SETTINGS s;
  // Read while monitoring still runs, so a fallback that had overwritten the setting would show
  // here.
  engine->CopySettingsTo(&s);
  EXPECT_TRUE(s.m_bKeepMonitorConnections);
  Stop();
}

TEST_F(MonitoringTest, APollPausesMonitoringAfterTheRunningCycleAndBorrowsItsConnection) {
  auto timeline = std::make_shared<Timeline>();
  SimType1 monitored = StartType1(timeline, 1);
  SimCalculator polled = StartTimedCalculator(2, timeline, 2, 5);
  AddMonitored(1, "А", monitored.server->Port());
  AddPolled(2, "Б", polled.server->Port());
  WORD id = 1;
  ASSERT_TRUE(engine->StartMonitoring(1, &id, TRUE));
  Cycle();
  // A cycle that answers slowly runs while the poll starts.
  monitored.device->OnRequest([](std::uint8_t) { std::this_thread::sleep_for(20ms); });
  // Started directly rather than through Cycle(), because it must still be running when the poll
  // begins.
  ASSERT_TRUE(engine->StartMonitoringCycle());
  ASSERT_TRUE(engine->OpenLogFile());
  WORD other = 2;
  ASSERT_TRUE(engine->StartPoll(1, &other, FALSE, nullptr));
  EXPECT_FALSE(engine->StartMonitoringCycle());  // paused: no new cycle
  engine->WaitForPollEnd();
  monitored.device->OnRequest(nullptr);
  EXPECT_EQ(windows.Poll()->Status(2), engine::POLL_STATUS_SUCCEEDED);
  const auto lines = windows.Monitor()->Lines();
  auto at = [&](const std::string& text, std::size_t from = 0) {
    for (std::size_t i = from; i < lines.size(); ++i)
      if (lines[i].text == text) return static_cast<int>(i);
    return -1;
  };
  const int pausing = at("Включается пауза для мониторинга...");
  // The first end line belongs to the cycle before the poll, so the search for the second begins
  // one past it. It must lie between the request for the pause and the pause itself.
  const int cycleEnd = at("Цикл мониторинга завершен.", at("Цикл мониторинга завершен.") + 1);
  const int paused = at("Пауза для мониторинга включена.");
  const int resumed = at("Пауза для мониторинга выключена.");
  ASSERT_GE(pausing, 0) << Journal();
  EXPECT_LT(pausing, cycleEnd) << Journal();
  EXPECT_LT(cycleEnd, paused) << Journal();
  EXPECT_LT(paused, resumed) << Journal();
  // No monitoring answer while the poll read the other calculator.
  EXPECT_EQ(timeline->AnswersDuring(1, 2), 0);
  // The monitored calculator is polled over the kept connection, which stays open afterwards.
  ASSERT_TRUE(engine->StartPoll(1, &id, FALSE, nullptr));
  engine->WaitForPollEnd();
  RecordingWindow* pw = windows.Poll();
  EXPECT_EQ(pw->Count("Используется установленное соединение с вычислителем \"А\" ."), 1);
  EXPECT_EQ(pw->Count("Установка сетевого соединения с вычислителем \"А\" ..."), 0);
  EXPECT_EQ(pw->Status(1), engine::POLL_STATUS_SUCCEEDED);
  Cycle();
  // Still the single line from the very first cycle: the poll handed the connection back open.
  EXPECT_EQ(windows.Monitor()->Count("Установка сетевого соединения с вычислителем \"А\" ..."), 1) << Journal();
  Stop();
}

TEST_F(MonitoringTest, AStopDuringAPollTearsDownOnlyAfterThePoll) {
  SimType1 monitored = StartType1();
  SimCalculator polled = StartTimedCalculator(2, std::make_shared<Timeline>(), 2, 30);
  AddMonitored(1, "А", monitored.server->Port());
  AddPolled(2, "Б", polled.server->Port());
  WORD one = 1, two = 2;
  ASSERT_TRUE(engine->StartMonitoring(1, &one, TRUE));
  Cycle();
  ASSERT_TRUE(engine->StartPoll(1, &two, FALSE, nullptr));
  // The stop has to arrive when the pause is already in force, so the test waits for its journal
  // line.
  ASSERT_TRUE(WaitUntil([&] { return windows.Monitor()->Count("Пауза для мониторинга включена.") == 1; }));
  engine->StopMonitoring();
  // The stop is accepted but not yet carried out: new cycles are refused at once, while monitoring
  // counts as running until the poll has ended.
  EXPECT_FALSE(engine->StartMonitoringCycle());
  EXPECT_TRUE(engine->IsMonitorRunning());
  engine->WaitForPollEnd();
  engine->WaitForMonitoringEnd();
  const auto lines = windows.Monitor()->Lines();
  int resumed = -1, stopped = -1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].text == "Пауза для мониторинга выключена.") resumed = static_cast<int>(i);
    if (lines[i].text == "Мониторинг остановлен.") stopped = static_cast<int>(i);
  }
  EXPECT_GE(resumed, 0) << Journal();
  // The pause is lifted before the teardown, so the stop line must come later than the resume
  // line.
  EXPECT_GT(stopped, resumed) << Journal();
  EXPECT_FALSE(engine->IsMonitorRunning());
}

TEST_F(MonitoringTest, AStopDuringAPollLeavesTheConnectionLentToThePollOpen) {
  SimType1 sim = StartType1();
  AddMonitored(1, "А", sim.server->Port());
  WORD id = 1;
  ASSERT_TRUE(engine->StartMonitoring(1, &id, TRUE));
  Cycle();
  // The poll's first request over the lent connection is held until monitoring has been stopped.
  std::mutex m;
  std::condition_variable cv;
  int phase = 0;  // 1: hold the next request, 2: holding, 3: let it go
  // Phases 0, 2 and 3 let a request pass, so exactly one is held after the test sets phase 1. The
  // 5 s limit keeps a failed test from hanging.
  sim.device->OnRequest([&](std::uint8_t) {
    std::unique_lock lock(m);
    if (phase != 1) return;
    phase = 2;
    cv.notify_all();
    cv.wait_for(lock, 5s, [&] { return phase == 3; });
  });
  {
    std::lock_guard lock(m);
    phase = 1;
  }
  // The poll asks for the monitored calculator itself, so it borrows the kept connection instead
  // of opening another.
  ASSERT_TRUE(engine->StartPoll(1, &id, FALSE, nullptr));
  {
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, 5s, [&] { return phase == 2; }));
  }
  // The lent connection is waiting for an answer at this moment. If the stop closed it, the poll
  // would report a calculator that does not answer, which the zero count below rules out.
  engine->StopMonitoring();
  {
    std::lock_guard lock(m);
    phase = 3;
  }
  cv.notify_all();
  engine->WaitForPollEnd();
  // The handler refers to the local mutex and phase, which are destroyed before the simulator, so
  // it is removed first.
  sim.device->OnRequest(nullptr);
  RecordingWindow* pw = windows.Poll();
  EXPECT_EQ(pw->Count("Используется установленное соединение с вычислителем \"А\" ."), 1);
  EXPECT_EQ(pw->Count("Вычислитель \"А\" не отвечает на запрос!"), 0);
  EXPECT_EQ(pw->Status(1), engine::POLL_STATUS_SUCCEEDED);
  engine->WaitForMonitoringEnd();
  EXPECT_EQ(windows.Monitor()->Count("Мониторинг остановлен."), 1) << Journal();
}

TEST_F(MonitoringTest, AStopWhileAPollWaitsForTheCycleStillEndsTheCycleAtOnce) {
  SimType1 monitored = StartType1();
  SimCalculator polled = StartTcpCalculator(2);
  AddMonitored(1, "А", monitored.server->Port());
  AddPolled(2, "Б", polled.server->Port());
  WORD one = 1, two = 2;
  ASSERT_TRUE(engine->StartMonitoring(1, &one, TRUE));
  Cycle();
  // The next cycle's first request is held far longer than the test waits.
  std::mutex m;
  std::condition_variable cv;
  bool held = false, release = false;
  monitored.device->OnRequest([&](std::uint8_t) {
    std::unique_lock lock(m);
    // Holds the first request alone; later ones pass at once.
    if (held) return;
    held = true;
    cv.notify_all();
    cv.wait_for(lock, 10s, [&] { return release; });
  });
  ASSERT_TRUE(engine->StartMonitoringCycle());
  {
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, 5s, [&] { return held; }));
  }
  ASSERT_TRUE(engine->StartPoll(1, &two, FALSE, nullptr));
  // This line shows that the poll has asked for the pause and now waits for the held cycle. The
  // stop must break that wait from the cycle's side.
  ASSERT_TRUE(WaitUntil([&] { return windows.Monitor()->Count("Включается пауза для мониторинга...") == 1; }));
  const auto stopped = std::chrono::steady_clock::now();
  engine->StopMonitoring();
  // The running cycle's connection is closed: it ends, tears down and lets the poll run.
  EXPECT_TRUE(WaitUntil([&] { return windows.Monitor()->Count("Мониторинг остановлен.") == 1; }, 5s)) << Journal();
  // The request may be held for 10 s, so ending within one second shows that the stop ended the
  // cycle and not the answer.
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, 1s);
  {
    // The simulator's handler may still be waiting on these locals, so it is let go before the
    // handler is removed and they disappear.
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  engine->WaitForPollEnd();
  monitored.device->OnRequest(nullptr);
  EXPECT_EQ(windows.Poll()->Status(2), engine::POLL_STATUS_SUCCEEDED);
  EXPECT_FALSE(engine->IsMonitorRunning());
}

TEST_F(MonitoringTest, TheLatestValueTableGetsTheParametersThatAskForIt) {
  {
    CDatabaseConnection db;
    ASSERT_TRUE(db.Open(engine->m_strArchiveConnect.c_str()));
    ASSERT_TRUE(
        db.Execute("CREATE TABLE CURRENT_VALUES_UPDATE (Counter_ID INTEGER, Param_Type SMALLINT, "
                   "Channel_Node SMALLINT, Param_Code SMALLINT, Time_Stamp TIMESTAMP, Param_Value REAL)"));
  }
  SimCalculator sim = StartTcpCalculator(4);
  COUNTER_RECORD r = TcpCounter(1, "К", 4, sim.server->Port());
  r.MonitorProp.bEnabled = TRUE;
  r.MonitorProp.wCount = 2;
  // The two parameters share no flag, so a row in the latest value table can be traced to the flag
  // that caused it.
  r.MonitorProp.wFlags[0] = engine::MONITOR_SHOW | engine::MONITOR_STORE;
  r.MonitorProp.Params[0] = {PARAM_KIND_DEVICE, 0, PC_Pa};
  r.MonitorProp.wFlags[1] = engine::MONITOR_LATEST;
  r.MonitorProp.Params[1] = {PARAM_KIND_DEVICE, 0, PC_Tn};
  config.counters[1] = r;
  WORD id = 1;
  ASSERT_TRUE(engine->StartMonitoring(1, &id, TRUE));
  Cycle();
  EXPECT_EQ(windows.Monitor()->Status(1), engine::POLL_STATUS_SUCCEEDED) << Journal();
  Stop();
  CDatabaseConnection db;
  ASSERT_TRUE(db.Open(engine->m_strArchiveConnect.c_str()));
  auto rows = [&](const std::string& filter) {
    CTableRecordset rs(&db);
    // Stays -1 when the table cannot be opened, so that is not mistaken for an empty table.
    long n = -1;
    if (rs.Open("CURRENT_VALUES_UPDATE", filter.c_str(), nullptr))
      for (n = 0; !rs.IsEOF(); rs.MoveNext()) ++n;
    return n;
  };
  // Only the temperature asked for its latest value; the shown pressure did not.
  EXPECT_EQ(rows("Counter_ID=1 AND Param_Type=0 AND Param_Code=" + std::to_string(PC_Tn)), 1) << Journal();
  EXPECT_EQ(rows("1=1"), 1) << Journal();
}

TEST_F(MonitoringTest, ACalculatorThreadThatCannotStartEndsMonitoring) {
  SimType1 first = StartType1(), second = StartType1();
  AddMonitored(1, "А", first.server->Port());
  AddMonitored(2, "Б", second.server->Port());
  ENGINE_SERVICES services;
  std::atomic<int> starts{0};
  // The cycle is start 1, the first calculator's thread start 2.
  services.startThread = [&starts](std::thread& t, std::function<void()> body) {
    // Refuses without creating a thread, which is how a starter reports failure. The counter is
    // atomic because starts may come from different threads.
    if (++starts == 2) return false;
    t = std::thread(std::move(body));
    return true;
  };
  // The engine gets its services at construction, so it is rebuilt. The two counters stay, as they
  // live in the configuration.
  MakeEngine(services);
  WORD ids[] = {1, 2};
  ASSERT_TRUE(engine->StartMonitoring(2, ids, TRUE));
  // The cycle becomes idle without finishing: its end line is missing, the second calculator is
  // never asked, and monitoring stops of its own accord.
  Cycle();
  RecordingWindow* w = windows.Monitor();
  EXPECT_EQ(w->Count("Ошибка при запуске потока мониторинга!"), 1) << Journal();
  EXPECT_EQ(w->Count("Запрос текущих значений вычислителя \"Б\" ..."), 0) << Journal();
  EXPECT_EQ(w->Count("Цикл мониторинга завершен."), 0) << Journal();
  EXPECT_EQ(w->Count("Мониторинг остановлен."), 1) << Journal();
  EXPECT_FALSE(engine->IsMonitorRunning());
}

TEST_F(MonitoringTest, AFailedLatestValueWriteLeavesAJournalLine) {
  SimType1 sim = StartType1();
  AddMonitored(1, "К", sim.server->Port());
  const std::string unreachable = "DRIVER={SQLite3};Database=/nonexistent/dir/x.sqlite;";
  // The archive path leads into a missing directory, while the monitoring database keeps its valid
  // path. Only the latest value write can therefore fail.
  engine->m_strArchiveConnect = unreachable;
  // The line is the reason the connection gives for that database.
  CDatabaseConnection probe;
  // Probing the same string yields the expected text at run time, so the test does not depend on
  // the driver's wording.
  ASSERT_FALSE(probe.Open(unreachable.c_str()));
  const std::string reason = U(probe.m_strLastError.c_str());
  ASSERT_FALSE(reason.empty());
  WORD id = 1;
  ASSERT_TRUE(engine->StartMonitoring(1, &id, TRUE));
  Cycle();
  const auto texts = windows.Monitor()->Texts(1);
  // The values themselves were read and stored in the monitoring database.
  EXPECT_EQ(windows.Monitor()->Status(1), engine::POLL_STATUS_SUCCEEDED) << Journal();
  EXPECT_GE(texts.size(), 2u);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), reason), 1) << reason << "\n" << Journal();
  Stop();
}

TEST_F(MonitoringTest, StartCyclePauseAndStopRaceWithoutHangingOrLeaking) {
  SimType1 sim = StartType1();
  SimCalculator polled = StartTcpCalculator(2);
  AddMonitored(1, "А", sim.server->Port());
  AddPolled(2, "Б", polled.server->Port());
  for (int round = 0; round < 8; ++round) {
    WORD one = 1, two = 2;
    // Even rounds keep the connection and odd rounds connect per cycle, so both ways are raced.
    ASSERT_TRUE(engine->StartMonitoring(1, &one, round % 2 == 0));
    std::atomic<bool> done{false};
    std::thread timer([&] {
      while (!done) {
        // The result is ignored: refusals are normal while a cycle runs, a poll pauses monitoring
        // or a stop is pending.
        engine->StartMonitoringCycle();
        std::this_thread::sleep_for(1ms);
      }
    });
    std::thread poller([&] {
      for (int i = 0; i < 2; ++i) {
        // StartPoll belongs to the user-interface thread; here this thread plays it.
        if (engine->StartPoll(1, &two, FALSE, nullptr)) engine->WaitForPollEnd();
      }
    });
    // Grows from 5 ms in the first round to 5 + 7 * 7 = 54 ms in the last, so the stop falls at
    // different moments.
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + round * 7));
    poller.join();
    engine->StopMonitoring();
    // The timer thread still asks for cycles here, so one that slipped in after the end would be
    // caught by the idle check.
    ASSERT_TRUE(WaitUntil([&] { return !engine->IsMonitorRunning(); }, 10s)) << Journal();
    // Monitoring is over only once its last cycle is idle.
    EXPECT_TRUE(engine->IsCycleIdle());
    done = true;
    timer.join();
    engine->WaitForMonitoringEnd();
    EXPECT_TRUE(engine->IsCycleIdle());
    // One stop line in each of the eight rounds, so the journal has to begin afresh with every
    // start.
    EXPECT_EQ(windows.Monitor()->Count("Мониторинг остановлен."), 1) << Journal();
  }
}

TEST_F(MonitoringTest, TheConnectionSettingChangedDuringMonitoringTakesEffectAtTheNextStart) {
  struct Case {
    BOOL startedWith, appliedWhileRunning;
    int connectingLines;
  };
  // Three cycles need 3 connections when each makes its own and 1 when it is kept. The setting
  // applied midway is the opposite one and must change neither number.
  const Case cases[] = {{FALSE, TRUE, 3}, {TRUE, FALSE, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startedWith);
    // A new engine for each case keeps the setting applied in the first from reaching the second.
    MakeEngine({});
    SimType1 sim = StartType1();
    AddMonitored(1, "К", sim.server->Port());
    WORD id = 1;
    ASSERT_TRUE(engine->StartMonitoring(1, &id, c.startedWith));
    Cycle();
    // The monitoring settings dialog stores its choice while monitoring runs.
    PROGRAM_SETTINGS s;
    engine->CopySettingsTo(&s);
    s.m_bKeepMonitorConnections = c.appliedWhileRunning;
    engine->ApplySettings(s);
    Cycle();
    Cycle();
    RecordingWindow* w = windows.Monitor();
    EXPECT_EQ(w->Count("Запрос текущих значений вычислителя \"К\" успешно завершен."), 3) << Journal();
    EXPECT_EQ(w->Count("Установка сетевого соединения с вычислителем \"К\" ..."), c.connectingLines) << Journal();
    EXPECT_EQ(w->Status(1), engine::POLL_STATUS_SUCCEEDED) << Journal();
    Stop();
    EXPECT_EQ(w->Count("Мониторинг остановлен."), 1) << Journal();
  }
}

TEST_F(MonitoringTest, AStopEndsTheConnectionDelayOfAPollAndOfAMonitoringCycle) {
  SimType1 sim = StartType1();
  // The delay far outlasts the 3 s allowed below, so the test passes only when the stop cuts it
  // short.
  AddMonitored(1, "К", sim.server->Port()).DeviceProp.ConnectionProp.wDelay = 30000;
  WORD id = 1;
  for (const bool monitoring : {false, true}) {
    SCOPED_TRACE(monitoring);
    if (monitoring) {
      ASSERT_TRUE(engine->StartMonitoring(1, &id, FALSE));
      ASSERT_TRUE(engine->StartMonitoringCycle());
      // A started cycle has not necessarily begun its work, so its first journal line is awaited
      // before the time inside the delay is measured.
      ASSERT_TRUE(WaitUntil([&] { return windows.Monitor()->Count("Запуск цикла мониторинга...") == 1; }));
    } else {
      ASSERT_TRUE(engine->StartPoll(1, &id, FALSE, nullptr));
    }
    // Well inside the delay before the connection is made.
    std::this_thread::sleep_for(50ms);
    const auto stopped = std::chrono::steady_clock::now();
    if (monitoring) {
      Stop();
    } else {
      engine->StopPoll();
      engine->WaitForPollEnd();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, 3s);
    RecordingWindow* w = monitoring ? windows.Monitor() : windows.Poll();
    EXPECT_EQ(w->Count("Связь с вычислителем \"К\" прервана по команде останова."), 1) << Journal();
    EXPECT_EQ(w->Status(1), engine::POLL_STATUS_STOPPED);
    EXPECT_EQ(w->Count(monitoring ? "Мониторинг остановлен." : "Ручной опрос остановлен!"), 1) << Journal();
  }
}

}  // namespace

namespace {

// Two calculators on one simulated RS-485 line: one monitored with kept connections, one polled.
TEST_F(MonitoringTest, APollOnTheLineOfAKeptMonitoringConnectionGetsTheLineAndTheNextCycleReopensIt) {
  SimCalculator line;
  // Both devices sit on one bus and are told apart by their addresses, 1 and 2.
  line.bus = std::make_shared<calcsim::SimBus>();
  line.bus->Attach(std::make_shared<calcsim::Type2to6Device>(2, 1));
  line.bus->Attach(std::make_shared<calcsim::Type2to6Device>(5, 2));
  std::string reason;
  line.server = calcsim::SimServer::OpenPty(line.bus, &reason);
  ASSERT_TRUE(line.server) << reason;
  // Gives a number from 40 to 239, which fits the BYTE field and makes a clash between parallel
  // runs unlikely.
  const int port = 40 + ::getpid() % 200;
  const std::string variable = "ORVISTO_COM" + std::to_string(port);
  // This variable is what ties the port number to the pseudo-terminal, so it is set before
  // monitoring opens the line.
  setenv(variable.c_str(), line.server->Path().c_str(), 1);
  auto onLine = [&](WORD id, const char* name, int type, WORD address) -> COUNTER_RECORD& {
    // Begins as a TCP record for its common fields, then becomes an RS-485 one with the network
    // address cleared.
    COUNTER_RECORD r = TcpCounter(id, name, type, 0, address);
    CONNECTION_PROP& c = r.DeviceProp.ConnectionProp;
    c.wConnectType = CONNECT_RS485;
    c.byPort = static_cast<BYTE>(port);
    c.dwBaudRate = 19200;
    std::memset(c.byIpAddress, 0, 4);
    r.QueryProp.bNodes[0] = TRUE;
    return config.counters[id] = r;
  };
  onLine(1, "А", 2, 1).MonitorProp = DeviceMonitoring();
  onLine(2, "Б", 5, 2);
  WORD monitored = 1, polled = 2;
  ASSERT_TRUE(engine->StartMonitoring(1, &monitored, TRUE));
  Cycle();
  RecordingWindow* mw = windows.Monitor();
  ASSERT_EQ(mw->Status(1), engine::POLL_STATUS_SUCCEEDED) << Journal();
  ASSERT_TRUE(engine->OpenLogFile());
  // Monitoring holds the line open between cycles, yet this poll of the other calculator needs it,
  // so the kept connection has to give way.
  ASSERT_TRUE(engine->StartPoll(1, &polled, FALSE, nullptr));
  engine->WaitForPollEnd();
  RecordingWindow* pw = windows.Poll();
  std::string poll;
  for (const auto& l : pw->Lines()) poll += l.text + "\n";
  EXPECT_EQ(pw->Status(2), engine::POLL_STATUS_SUCCEEDED) << poll;
  // The line was given up to the poll, so this cycle has to open it again. Two successful value
  // reads in the journal cover the cycles before and after the poll.
  Cycle();
  EXPECT_EQ(mw->Status(1), engine::POLL_STATUS_SUCCEEDED) << Journal();
  EXPECT_EQ(mw->Count("Запрос текущих значений вычислителя \"А\" успешно завершен."), 2) << Journal();
  Stop();
  // The environment belongs to the whole process, so the variable would otherwise remain for later
  // tests.
  unsetenv(variable.c_str());
}

}  // namespace
