/*
 * Runs the poll engine end to end against simulated calculators and judges it by what it leaves
 * behind: journal lines and statuses in the recording windows, rows in a temporary SQLite archive,
 * and the log file. A test typically starts a simulator, stores a COUNTER_RECORD carrying its port
 * in the in-memory configuration, and starts a poll by calculator id. StartPoll returns while the
 * poll works on other threads, so final results are read after WaitForPollEnd, and WaitUntil
 * catches a state in the middle. Journal lines are compared with Russian texts, so rewording a
 * message in the engine means changing it here too.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <atomic>
#include <cstring>

#include "platform/text/CNumber.h"
#include "program/storage/Configuration.h"
#include "program/storage/DatabaseConnection.h"
#include "program/storage/TableRecordset.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/LockHolder.h"
#include "tests/support/ReservedPort.h"

using namespace enginetest;
using namespace std::chrono_literals;

namespace {

// Gives each test its own folder, windows, configuration and engine. The engine gets the addresses
// of windows and config, so both must outlive it; TearDown destroys it first, which also ends its
// use of the files in the folder.
class PollEngineTest : public ::testing::Test {
protected:
  void SetUp() override { MakeEngine(folder.path() / "opc.lock"); }

  void MakeEngine(const std::filesystem::path& opcLock) {
    // The previous engine goes first, because the new one uses the same databases and log file.
    engine.reset();
    ENGINE_SERVICES services;
    services.pWindows = &windows;
    services.pConfiguration = &config;
    services.opcLockPath = opcLock;
    engine = std::make_unique<CPollEngine>(services);
    engine->m_strArchiveConnect = folder.SqliteConnect("Database.sqlite");
    engine->m_strMonitorConnect = folder.SqliteConnect("Monitoring.sqlite");
    engine->m_strLogPath = folder.path() / "LOG" / "log.txt";
    SetSetting(*engine, &PROGRAM_SETTINGS::m_nPollTimeout, 2);
    engine->m_CloseSettleTime = 1ms;
    // A failed ASSERT leaves only this function. When SetUp made the call, gtest then skips the
    // test body; a test that calls MakeEngine itself would carry on.
    ASSERT_TRUE(engine->OpenLogFile());
    // The shared tables, as the program's first start makes them.
    CConfiguration schema;
    // The engine takes its calculators from config, not from this object, which only creates the
    // tables and is closed again before a poll can start.
    ASSERT_TRUE(schema.OpenDatabase(engine->m_strArchiveConnect.c_str(), DB_CONFIG)) << schema.m_strLastError;
    schema.CloseDatabase(DB_CONFIG);
  }
  void TearDown() override { engine.reset(); }

  // The zeroed record asks for nothing, then node 0 is switched on, and the current values on
  // request. Tests that need more set further flags themselves.
  static QUERY_PROP Query(bool current = false) {
    QUERY_PROP q{};
    q.bNodes[0] = TRUE;
    q.bCurrent = current ? TRUE : FALSE;
    return q;
  }

  // Joins the poll window's lines, one per row, for use as a failure message. Gives an empty
  // string while there is no poll window, so it can be streamed at any point.
  std::string Journal() const {
    std::string lines;
    if (windows.Poll())
      for (const auto& l : windows.Poll()->Lines()) lines += l.text + "\n";
    return lines;
  }

  // Starts a manual poll and blocks until it ends. True means only that the poll was accepted and
  // has finished; whether a calculator succeeded is read from its status. ids is a copy that lives
  // until the wait is over, so the array passed to StartPoll stays valid for the whole poll.
  bool RunPoll(std::vector<WORD> ids, const QUERY_PROP* common = nullptr) {
    if (!engine->StartPoll(static_cast<WORD>(ids.size()), ids.data(), FALSE, common)) return false;
    engine->WaitForPollEnd();
    return true;
  }

  DataFolder folder;
  RecordingWindows windows;
  MemoryConfiguration config;
  // Declared last, so that even without TearDown it would be destroyed before the objects it
  // points to.
  std::unique_ptr<CPollEngine> engine;
};

TEST_F(PollEngineTest, PollsOneCalculatorAndStoresWhatItRead) {
  SimCalculator sim = StartTcpCalculator(2);
  COUNTER_RECORD r = TcpCounter(1, "Котельная", 2, sim.server->Port());
  r.QueryProp = Query();
  config.counters[1] = r;
  ASSERT_TRUE(RunPoll({1}));
  RecordingWindow* w = windows.Poll();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->Status(1), engine::POLL_STATUS_SUCCEEDED) << Journal();
  // The whole list is compared, so a repeated attempt or an extra line under id 1 fails the test.
  // The closing line of the poll is not in it: it does not belong to a calculator and is counted
  // separately.
  const std::vector<std::string> expected = {
      "Установка сетевого соединения с вычислителем \"Котельная\" ...",
      "Сетевое соединение с вычислителем \"Котельная\" успешно установлено.",
      "Запрос состава вычислителя \"Котельная\" ...",
      "Запрос состава вычислителя \"Котельная\" успешно завершен.",
      "Опрос вычислителя \"Котельная\" успешно завершен.",
  };
  EXPECT_EQ(w->Texts(1), expected) << Journal();
  EXPECT_EQ(w->Count("Ручной опрос завершен."), 1) << Journal();
  EXPECT_GT(w->Queries(1), 0);
  EXPECT_GT(CountRows(engine->m_strArchiveConnect, "ID0001_STRUCT"), 0);
  EXPECT_FALSE(engine->IsPollRunning());
  EXPECT_FALSE(w->Indication());
  // The log holds the same journal, line for line.
  std::ifstream log(folder.path() / "LOG" / "log.txt", std::ios::binary);
  std::string first;
  std::getline(log, first);
  // Skips the 22 characters that stand before the text in a log line.
  EXPECT_EQ(first.substr(22), "Запуск ручного опроса...\r");
}

TEST_F(PollEngineTest, ParallelLimitAndSharedChannels) {
  struct Case {
    const char* what;
    DWORD limit;
    int calculators;
    bool sharedPty;
    // The highest number of calculators that may be busy together. With limit 2 and five
    // calculators the checks below demand at most 2 and at least min(2, 2) = 2, so exactly 2; with
    // a hundred they accept 2 to 100.
    int most;
  };
  const Case cases[] = {
      {"limit 2, five separate channels", 2, 5, false, 2},
      {"limit 10, two calculators on one RS-485 line", 10, 2, true, 1},
      {"limit 100, a hundred calculators", 100, 100, false, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Shared by the simulated devices of one case, so that it sees their work overlap. A new one
    // per case keeps an earlier maximum out of the next result.
    auto timeline = std::make_shared<Timeline>();
    std::vector<SimCalculator> sims;
    std::vector<WORD> ids;
    config.counters.clear();
    std::string ptyVariable;
    if (c.sharedPty) {
      SimCalculator bus;
      bus.bus = std::make_shared<calcsim::SimBus>();
      for (int i = 0; i < c.calculators; ++i) {
        // Both devices sit on one bus, so each needs its own address: i + 1 here, the same value
        // that TcpCounter gets as its last argument below.
        auto device = std::make_shared<calcsim::Type2to6Device>(2, static_cast<std::uint8_t>(i + 1));
        // Slows the answers, so that two polls running together would overlap on the timeline
        // instead of slipping past each other.
        calcsim::FaultRule delay;
        delay.kind = calcsim::FaultKind::Delay;
        delay.arg = 10;
        delay.to = 0;
        device->Faults().Add(delay);
        bus.bus->Attach(std::make_shared<TimelineDevice>(device, timeline, i));
      }
      std::string reason;
      bus.server = calcsim::SimServer::OpenPty(bus.bus, &reason);
      ASSERT_TRUE(bus.server) << reason;
      // The number must be the same as byPort below, as the variable's name is what leads from the
      // port number to the pseudo-terminal. It lies between 40 and 239, which fits a BYTE: process
      // 1234 gives 40 + 34 = 74, so ORVISTO_COM74.
      ptyVariable = "ORVISTO_COM" + std::to_string(40 + ::getpid() % 200);
      setenv(ptyVariable.c_str(), bus.server->Path().c_str(), 1);
      for (int i = 0; i < c.calculators; ++i) {
        COUNTER_RECORD r = TcpCounter(static_cast<WORD>(i + 1), "Узел", 2, 0, static_cast<WORD>(i + 1));
        // TcpCounter fills in a network connection; this turns it into a serial one and clears the
        // network port and address. Both records name the same port, which is what makes the
        // channel shared.
        r.DeviceProp.ConnectionProp.wConnectType = CONNECT_RS485;
        r.DeviceProp.ConnectionProp.byPort = static_cast<BYTE>(40 + ::getpid() % 200);
        r.DeviceProp.ConnectionProp.dwBaudRate = 19200;
        r.DeviceProp.ConnectionProp.wNetPort = 0;
        std::memset(r.DeviceProp.ConnectionProp.byIpAddress, 0, 4);
        r.QueryProp = Query();
        config.counters[r.wCounterId] = r;
        ids.push_back(r.wCounterId);
      }
      // The list keeps the server and its devices alive past this block, until the poll below has
      // finished.
      sims.push_back(std::move(bus));
    } else {
      for (int i = 0; i < c.calculators; ++i) {
        sims.push_back(StartTimedCalculator(2, timeline, i, 10));
        COUNTER_RECORD r = TcpCounter(static_cast<WORD>(i + 1), "Узел", 2, sims.back().server->Port());
        r.QueryProp = Query();
        config.counters[r.wCounterId] = r;
        ids.push_back(r.wCounterId);
      }
    }
    SetSetting(*engine, &PROGRAM_SETTINGS::m_nPollParallel, c.limit);
    ASSERT_TRUE(RunPoll(ids));
    for (WORD id : ids) EXPECT_EQ(windows.Poll()->Status(id), engine::POLL_STATUS_SUCCEEDED) << Journal();
    if (c.sharedPty) {
      // The limit of 10 would let both run, so a maximum of 1 can only come from the line being
      // shared.
      EXPECT_EQ(timeline->MaxAtOnce(), 1);
    } else {
      EXPECT_LE(timeline->MaxAtOnce(), c.most);
      // Enough at once to show the limit is used, not just obeyed.
      EXPECT_GE(timeline->MaxAtOnce(), std::min(c.most, 2));
    }
    if (!ptyVariable.empty()) unsetenv(ptyVariable.c_str());
  }
}

TEST_F(PollEngineTest, ACalculatorThatNeverConnectsGetsEveryAttemptLogged) {
  const testsupport::ReservedPort nobody;  // held, never listening: every connect is refused
  ASSERT_NE(nobody.Port(), 0);
  COUNTER_RECORD r = TcpCounter(3, "Насосная", 2, nobody.Port());
  r.QueryProp = Query();
  config.counters[3] = r;
  ASSERT_TRUE(RunPoll({3}));
  RecordingWindow* w = windows.Poll();
  // The fixture leaves the number of attempts at its default of 3, so the connection is announced
  // three times.
  EXPECT_EQ(w->Count("Установка сетевого соединения с вычислителем \"Насосная\" ..."), 3) << Journal();
  int errors = 0;
  // rfind with position 0 tests whether the line begins with the text, and the comparison adds 1
  // or 0. One error line per attempt makes 3.
  for (const std::string& t : w->Texts(3)) errors += t.rfind("Вычислитель \"Насосная\" ", 0) == 0;
  EXPECT_EQ(errors, 3) << Journal();
  EXPECT_EQ(w->Status(3), engine::POLL_STATUS_FAILED);
  EXPECT_EQ(w->Count("Ручной опрос завершен."), 1);
}

TEST_F(PollEngineTest, AThreadThatCannotStartFailsOnlyItsCalculator) {
  std::vector<SimCalculator> sims;
  std::vector<WORD> ids;
  for (WORD id = 1; id <= 3; ++id) {
    sims.push_back(StartTcpCalculator(2));
    COUNTER_RECORD r = TcpCounter(id, "К", 2, sims.back().server->Port());
    r.QueryProp = Query();
    config.counters[id] = r;
    ids.push_back(id);
  }
  // Built by hand because MakeEngine takes no startThread. SetUp has already created the shared
  // tables in the same database.
  ENGINE_SERVICES services;
  services.pWindows = &windows;
  services.pConfiguration = &config;
  // Atomic because the starts need not come from one thread: the controller is started for
  // StartPoll, the calculators' threads later while the poll runs.
  std::atomic<int> starts{0};
  // The controller is start 1; the calculator threads follow; the second of them fails.
  services.startThread = [&starts](std::thread& t, std::function<void()> body) {
    // Start 1 is the controller, 2 is calculator 1, 3 is calculator 2 and 4 is calculator 3. False
    // leaves t without a thread, as a failed start would.
    if (++starts == 3) return false;
    t = std::thread(std::move(body));
    return true;
  };
  engine = std::make_unique<CPollEngine>(services);
  engine->m_strArchiveConnect = folder.SqliteConnect("Database.sqlite");
  // With one place only, calculator 3 can succeed only if the failed start of calculator 2 gave
  // its place back.
  SetSetting(*engine, &PROGRAM_SETTINGS::m_nPollParallel, 1);
  engine->m_CloseSettleTime = 1ms;
  ASSERT_TRUE(RunPoll(ids));
  RecordingWindow* w = windows.Poll();
  EXPECT_EQ(w->Count("Ошибка при запуске потока соединения!"), 1) << Journal();
  EXPECT_EQ(w->Status(1), engine::POLL_STATUS_SUCCEEDED) << Journal();
  EXPECT_EQ(w->Status(2), engine::POLL_STATUS_FAILED) << Journal();
  EXPECT_EQ(w->Status(3), engine::POLL_STATUS_SUCCEEDED) << Journal();
  EXPECT_EQ(w->Count("Ручной опрос завершен."), 1);
}

TEST_F(PollEngineTest, CalculatorsWithoutAGroupShowAnEmptyGroupName) {
  SimCalculator sim = StartTcpCalculator(2);
  GROUP_RECORD g{};
  g.wGroupId = 5;
  CopyText(g.szName, "North");
  config.groups[5] = g;
  for (WORD id : {1, 2, 3}) {
    COUNTER_RECORD r = TcpCounter(id, "К", 2, sim.server->Port());
    // Calculator 1 has no group, 2 is in the stored group 5, and 3 points to a group that is not
    // in config.groups. The first and the last must both show an empty name.
    r.wGroupId = id == 1 ? 0 : id == 2 ? 5 : 9;  // 9: a group that was deleted
    r.QueryProp = Query();
    config.counters[id] = r;
  }
  // All three records lead to the same simulator, so they are polled one after another.
  SetSetting(*engine, &PROGRAM_SETTINGS::m_nPollParallel, 1);
  ASSERT_TRUE(RunPoll({1, 2, 3}));
  EXPECT_EQ(windows.Poll()->Group(1), "");
  EXPECT_EQ(windows.Poll()->Group(2), "North");
  EXPECT_EQ(windows.Poll()->Group(3), "");
}

TEST_F(PollEngineTest, RefusesAPollWhileOneRunsOrWithNothingToPoll) {
  WORD none = 42;
  EXPECT_FALSE(engine->StartPoll(0, &none, FALSE, nullptr));
  EXPECT_FALSE(engine->StartPoll(1, nullptr, FALSE, nullptr));
  EXPECT_FALSE(engine->StartPoll(1, &none, FALSE, nullptr));  // no such calculator
  // The folder does not exist, so SQLite cannot create the file. Calculator 1 is added next, which
  // leaves the database as the reason for the refusal.
  engine->m_strArchiveConnect = "DRIVER={SQLite3};Database=/nonexistent/dir/x.sqlite;";
  SimCalculator sim = StartTcpCalculator(2);
  config.counters[1] = TcpCounter(1, "К", 2, sim.server->Port());
  WORD one = 1;
  EXPECT_FALSE(engine->StartPoll(1, &one, FALSE, nullptr));
  EXPECT_FALSE(engine->IsPollRunning());
}


TEST_F(PollEngineTest, WaitsForTheOpcServerAndResumesIt) {
  LockHolder holder(folder.path() / "opc.lock");
  ASSERT_TRUE(holder.Holds());
  SimCalculator sim = StartTcpCalculator(2);
  COUNTER_RECORD r = TcpCounter(1, "К", 2, sim.server->Port());
  r.QueryProp = Query();
  config.counters[1] = r;
  WORD id = 1;
  // RunPoll would block here: the poll cannot end before the lock is released further down.
  ASSERT_TRUE(engine->StartPoll(1, &id, FALSE, nullptr));
  // The lambda uses windows.Poll() without a check, so the poll window has to exist by the time
  // StartPoll returns.
  ASSERT_TRUE(WaitUntil(
      [&] { return windows.Poll()->Count("Приостанавливается работа программы \"Velmora OPC-сервер\"...") == 1; }));
  // Gives a poll that ignored the lock time to start the calculator, which the status check would
  // then catch.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(windows.Poll()->Status(1), engine::POLL_STATUS_STOPPED);  // not started while the other program works
  // Ends the holder and with it the lock, which lets the waiting poll go on.
  holder.Kill();
  engine->WaitForPollEnd();
  RecordingWindow* w = windows.Poll();
  EXPECT_EQ(w->Count("Работа программы \"Velmora OPC-сервер\" приостановлена."), 1) << Journal();
  EXPECT_EQ(w->Count("Работа программы \"Velmora OPC-сервер\" возобновлена."), 1) << Journal();
  EXPECT_EQ(w->Status(1), engine::POLL_STATUS_SUCCEEDED);
  // The lock is free again for the other program.
  osfs::CLockFile other(folder.path() / "opc.lock");
  EXPECT_TRUE(other.TryLock());
}

TEST_F(PollEngineTest, WithAFreeOpcServerNoSuspensionLinesAreWritten) {
  SimCalculator sim = StartTcpCalculator(2);
  COUNTER_RECORD r = TcpCounter(1, "К", 2, sim.server->Port());
  r.QueryProp = Query();
  config.counters[1] = r;
  ASSERT_TRUE(RunPoll({1}));
  // The lines about suspending and resuming the other program all contain "OPC", so its absence
  // covers each of them.
  for (const auto& l : windows.Poll()->Lines()) EXPECT_EQ(l.text.find("OPC"), std::string::npos) << l.text;
}

TEST_F(PollEngineTest, AnOpcLockThatCannotBeOpenedDoesNotHoldThePoll) {
  // No folder for the lock file: nobody can hold it, so there is no other program to wait for.
  MakeEngine(folder.path() / "missing" / "opc.lock");
  SimCalculator sim = StartTcpCalculator(2);
  COUNTER_RECORD r = TcpCounter(1, "К", 2, sim.server->Port());
  r.QueryProp = Query();
  config.counters[1] = r;
  WORD id = 1;
  ASSERT_TRUE(engine->StartPoll(1, &id, FALSE, nullptr));
  // Waits with a limit first: a poll stuck on the lock then fails here after 10 s, where
  // WaitForPollEnd alone would keep blocking.
  ASSERT_TRUE(WaitUntil([&] { return !engine->IsPollRunning(); }, 10s)) << Journal();
  engine->WaitForPollEnd();
  EXPECT_EQ(windows.Poll()->Status(1), engine::POLL_STATUS_SUCCEEDED) << Journal();
  for (const auto& l : windows.Poll()->Lines()) EXPECT_EQ(l.text.find("OPC"), std::string::npos) << l.text;
}

TEST_F(PollEngineTest, StopEndsThePollAtEveryPhaseAndTheNextPollRuns) {
  enum Phase { OpcWait, Open, Reading };
  for (Phase phase : {OpcWait, Open, Reading}) {
    SCOPED_TRACE(phase);
    // Each phase ends with a successful poll that stores rows. Without a new database the Reading
    // phase would find those rows and pass even if the stopped poll had stored nothing. No poll is
    // running at this point, so the files can go.
    for (const char* f : {"Database.sqlite", "Database.sqlite-wal", "Database.sqlite-shm"})
      std::filesystem::remove(folder.path() / f);
    std::unique_ptr<LockHolder> holder;
    if (phase == OpcWait) {
      holder = std::make_unique<LockHolder>(folder.path() / "opc.lock");
      ASSERT_TRUE(holder->Holds());
    }
    SimCalculator sim = StartTcpCalculator(2);
    // Slow answers keep the calculator busy long enough for the stop to arrive in the middle of
    // the reading.
    if (phase == Reading) {
      calcsim::FaultRule slow;
      slow.kind = calcsim::FaultKind::Delay;
      slow.arg = 150;
      slow.to = 0;
      sim.device->Faults().Add(slow);
    }
    config.counters.clear();
    COUNTER_RECORD r = TcpCounter(1, "К", 2, sim.server->Port());
    const testsupport::ReservedPort serverPort;
    if (phase == Open) {
      // The computer as server: the open waits for the calculator to call in, which it never does.
      r.DeviceProp.ConnectionProp.wConnectType = CONNECT_TCP_SERVER;
      r.DeviceProp.ConnectionProp.wNetPort = serverPort.Port();
      std::memset(r.DeviceProp.ConnectionProp.byIpAddress, 0, 4);
    }
    r.QueryProp = Query(phase == Reading);
    config.counters[1] = r;
    config.counters[2] = TcpCounter(2, "Второй", 2, sim.server->Port());
    // With one place, calculator 2 has to wait behind calculator 1, so a poll stopped in time
    // never writes a line for it.
    SetSetting(*engine, &PROGRAM_SETTINGS::m_nPollParallel, 1);
    // Raised from the fixture's 2, so that an ordinary timeout is less likely to end the open or
    // the read before the stop does.
    SetSetting(*engine, &PROGRAM_SETTINGS::m_nPollTimeout, 30);
    WORD ids[] = {1, 2};
    ASSERT_TRUE(engine->StartPoll(2, ids, FALSE, nullptr));
    RecordingWindow* w = windows.Poll();
    // The stop must land in the intended phase, so each one waits for its own sign: the suspension
    // line, the connecting status, or the request for current values.
    if (phase == OpcWait)
      ASSERT_TRUE(
          WaitUntil([&] { return w->Count("Приостанавливается работа программы \"Velmora OPC-сервер\"...") == 1; }));
    else if (phase == Open)
      ASSERT_TRUE(WaitUntil([&] { return w->Status(1) == engine::POLL_STATUS_CONNECTING; }));
    else
      ASSERT_TRUE(WaitUntil([&] { return w->Count("Запрос текущих значений вычислителя \"К\" ...") == 1; }));
    // The measured time covers both the stop and the wait for the end, so a stop that is only
    // noted but does not interrupt the work fails the 1 s bound.
    const auto stop = std::chrono::steady_clock::now();
    engine->StopPoll();
    engine->WaitForPollEnd();
    EXPECT_LT(std::chrono::steady_clock::now() - stop, 1s);
    EXPECT_FALSE(engine->IsPollRunning());
    EXPECT_EQ(w->Count("Ручной опрос остановлен!"), 1) << Journal();
    // This is also the status of a calculator that has not started, so in the OpcWait phase it
    // simply stays as it was.
    EXPECT_EQ(w->Status(1), engine::POLL_STATUS_STOPPED) << Journal();
    EXPECT_TRUE(w->Texts(2).empty()) << Journal();  // never started, no line
    if (phase == Open) {
      EXPECT_EQ(w->Count("Связь с вычислителем \"К\" прервана по команде останова."), 1) << Journal();
    }
    if (phase == Reading) {
      EXPECT_EQ(w->Count("Опрос вычислителя \"К\" завершен по команде останова."), 1) << Journal();
      // What was read before the stop stays stored.
      EXPECT_GT(CountRows(engine->m_strArchiveConnect, "ID0001_STRUCT"), 0);
    }
    // A read cut short by the stop must not be reported as a calculator that does not respond.
    for (const std::string& t : w->Texts(1)) EXPECT_EQ(t.find("не отвечает"), std::string::npos) << t;
    // In the OpcWait phase the lock is still held; without this release the next poll would wait
    // for it and RunPoll would not return.
    holder.reset();
    // The stop of one poll never reaches the next.
    sim.device->Faults().Clear();
    // A new record replaces the old one because the Open phase turned it into a server connection,
    // where no calculator ever calls.
    config.counters[1] = TcpCounter(1, "К", 2, sim.server->Port());
    config.counters[1].QueryProp = Query();
    ASSERT_TRUE(RunPoll({1}));
    EXPECT_EQ(windows.Poll()->Status(1), engine::POLL_STATUS_SUCCEEDED) << Journal();
  }
}

}  // namespace

namespace {

TEST_F(PollEngineTest, SettingsStoredWhileAPollRunsReachItWithoutARace) {
  std::vector<SimCalculator> sims;
  std::vector<WORD> ids;
  for (WORD id = 1; id <= 3; ++id) {
    sims.push_back(StartTcpCalculator(2));
    COUNTER_RECORD r = TcpCounter(id, "К", 2, sims.back().server->Port());
    // Asking for current values as well makes the poll longer, so more rounds of the loop below
    // fall into it.
    r.QueryProp = Query(true);
    config.counters[id] = r;
    ids.push_back(id);
  }
  SetSetting(*engine, &PROGRAM_SETTINGS::m_nPollParallel, 1);
  ASSERT_TRUE(engine->StartPoll(3, ids.data(), FALSE, nullptr));
  // The communication settings dialog stores its values on the user-interface thread meanwhile.
  PROGRAM_SETTINGS s;
  // Starting from the engine's present values means that ApplySettings changes just the three
  // fields set in the loop and writes the others back as they were.
  engine->CopySettingsTo(&s);
  // Goes on storing until the poll ends. The limits change each round but never drop to 0: round 5
  // gives 2 parallel polls, 3 attempts and 2 for monitoring. No choice of them may cost a
  // calculator its success.
  for (DWORD round = 0; engine->IsPollRunning(); ++round) {
    s.m_nPollParallel = 1 + round % 2;
    s.m_nPollAttempts = 1 + round % 3;
    s.m_nMonitorParallel = 1 + round % 2;
    engine->ApplySettings(s);
    std::this_thread::sleep_for(1ms);
  }
  engine->WaitForPollEnd();
  for (WORD id : ids) EXPECT_EQ(windows.Poll()->Status(id), engine::POLL_STATUS_SUCCEEDED) << Journal();
  EXPECT_EQ(windows.Poll()->Count("Ручной опрос завершен."), 1) << Journal();
}

// Needs no fixture: copying and applying settings touches neither a database nor a calculator, so
// only the windows are supplied.
TEST(PollEngineSettings, StartWithTheStoredDefaultsAndRoundTripThroughTheSettingsRecord) {
  enginetest::RecordingWindows windows;
  ENGINE_SERVICES services;
  services.pWindows = &windows;
  CPollEngine engine(services);
  PROGRAM_SETTINGS now;
  // Filled with values that differ from the defaults, so the defaults checked below must have been
  // written by CopySettingsTo.
  now.m_nPollAttempts = now.m_nPollParallel = now.m_nMonitorPeriod = 0;
  now.m_bKeepMonitorConnections = now.m_bAutoPollMaximize = FALSE;
  now.nDataSource = 4;
  engine.CopySettingsTo(&now);
  EXPECT_EQ(now.m_nPollAttempts, 3u);
  EXPECT_EQ(now.m_nPollParallel, 10u);
  EXPECT_EQ(now.m_nMonitorPeriod, 60u);
  EXPECT_TRUE(now.m_bKeepMonitorConnections);
  EXPECT_TRUE(now.m_bAutoPollMaximize);
  EXPECT_EQ(now.nDataSource, 4u) << "a row that is not the engine's stays the caller's";
  PROGRAM_SETTINGS s;
  s.m_nPollAttempts = 7;
  s.m_nMonitorParallel = 55;
  s.m_AutoPollTime.wDay = 255;
  s.m_AutoPollTime.wMinute = 15;
  s.m_bKeepMonitorConnections = FALSE;
  s.wHeatUnit = 2;
  engine.ApplySettings(s);
  // A fresh record, so a field that the engine failed to keep would show the record's own initial
  // value and not the one applied above.
  PROGRAM_SETTINGS back;
  engine.CopySettingsTo(&back);
  EXPECT_EQ(back.m_nPollAttempts, 7u);
  EXPECT_EQ(back.m_nMonitorParallel, 55u);
  EXPECT_EQ(back.m_AutoPollTime.wDay, 255);
  EXPECT_EQ(back.m_AutoPollTime.wMinute, 15);
  EXPECT_FALSE(back.m_bKeepMonitorConnections);
  EXPECT_EQ(back.wHeatUnit, 2);
}

}  // namespace

#include "tools/calcsim/Type741Device.h"

namespace {

// Every device type polled with every flag set, over its own simulator.
TEST_F(PollEngineTest, EveryDeviceTypeIsPolledWithEveryFlagAndStoresItsArchives) {
  struct Case {
    int type;
    WORD address;
  };
  const Case cases[] = {{1, 254}, {2, 254}, {3, 254}, {4, 254}, {5, 254}, {6, 254}, {741, 255}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    auto bus = std::make_shared<calcsim::SimBus>();
    if (c.type == 1)
      bus->Attach(std::make_shared<calcsim::CType1Device>());
    else if (c.type == 741)
      bus->Attach(std::make_shared<calcsim::CType741Device>());
    else
      bus->Attach(std::make_shared<calcsim::Type2to6Device>(c.type));
    std::string reason;
    // Port 0 lets the system pick a free port; server->Port() then tells the record which one it
    // was.
    auto server = calcsim::SimServer::ListenTcp(bus, "127.0.0.1", 0, &reason);
    ASSERT_TRUE(server) << reason;
    // The types share one database, so each has its own id and with it its own tables: type 3
    // writes to ID0003_ tables, type 741 to ID0009_ tables. The row counts below therefore never
    // include another type's rows.
    const WORD id = static_cast<WORD>(c.type == 741 ? 9 : c.type);
    COUNTER_RECORD r = TcpCounter(id, "Все", c.type, server->Port(), c.address);
    QUERY_PROP& q = r.QueryProp;
    for (BOOL& n : q.bNodes) n = TRUE;
    q.bNodeConfig = q.bCurrent = q.bHourly = q.bDaily = q.bMonthly = TRUE;
    // The monthly durations of abnormal situations are a calculator's of types 2 to 6 only.
    q.bNsMonthly = c.type >= 2 && c.type <= 6;
    q.bNsIntervals = q.bPowerIntervals = TRUE;
    q.HourlyRange.wKind = 5;
    q.HourlyRange.stBegin.wDay = 1;
    q.DailyRange.wKind = 5;
    q.DailyRange.stBegin.wDay = 3;
    q.MonthlyRange.wKind = 6;
    q.MonthlyRange.stBegin.wMonth = 2;
    config.counters.clear();
    config.counters[id] = r;
    ASSERT_TRUE(RunPoll({id}));
    RecordingWindow* w = windows.Poll();
    const std::string journal = Journal();
    EXPECT_EQ(w->Status(id), engine::POLL_STATUS_SUCCEEDED) << journal;
    EXPECT_EQ(w->Count("Опрос вычислителя \"Все\" успешно завершен."), 1) << journal;
    const std::string prefix = cnum::Format("ID%04u_", id);
    EXPECT_GT(CountRows(engine->m_strArchiveConnect, prefix + "STRUCT"), 0);
    EXPECT_GT(CountRows(engine->m_strArchiveConnect, prefix + "CURRENT"), 0) << journal;
    if (c.type != 741) {
      EXPECT_GT(CountRows(engine->m_strArchiveConnect, prefix + "DAY"), 0) << journal;
    }
    if (c.type == 1) {
      // No monthly archive, no interval archives, no newer revision: those steps are skipped silently.
      EXPECT_EQ(journal.find("Запрос архива за месяцы"), std::string::npos) << journal;
      EXPECT_EQ(journal.find("Запрос контрольного архива"), std::string::npos) << journal;
      EXPECT_EQ(journal.find("Запрос интервалов"), std::string::npos) << journal;
    }
    // A step the device does not have is never reported as done.
    for (const auto& l : w->Lines()) {
      // Looks for lines saying "is not supported"; such a line may not contain "successfully" as
      // well.
      if (l.text.find("не поддерживается") != std::string::npos) {
        EXPECT_EQ(l.text.find("успешно"), std::string::npos);
      }
    }
  }
}

}  // namespace

#include <poll.h>

namespace {

// Every way a connected calculator's poll can end, as the journal, the status and the log show it.
TEST_F(PollEngineTest, ACalculatorsPollEndsWithTheLineOfItsOutcome) {
  struct Case {
    const char* what;
    // Differs per case because the database is shared: the view made for calculator 2 must not
    // stand in the way of the others.
    WORD id;
    bool refuseCurrent;  // the device answers the current-value pages with an exception
    bool brokenTable;    // the structure table is a view: the writer fails
    bool automatic;
    const char* last;  // the calculator's last line (UTF-8); nullptr: see below
    WORD status;
  };
  const Case cases[] = {
      {"device error", 1, true, false, false, "Вычислитель \"К\" : Ошибка в параметрах запроса!",
       engine::POLL_STATUS_FAILED},
      {"writer error", 2, false, true, false, nullptr, engine::POLL_STATUS_FAILED},
      {"automatic poll with its own parameters", 3, false, false, true, "Опрос вычислителя \"К\" успешно завершен.",
       engine::POLL_STATUS_SUCCEEDED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SimCalculator sim = StartTcpCalculator(2);
    if (c.refuseCurrent) {
      calcsim::FaultRule refuse;
      refuse.kind = calcsim::FaultKind::Exception;
      refuse.arg = 2;
      refuse.to = 0;
      // Limits the exception to one function, so the connection and the structure request still
      // work and the poll fails only at the current values.
      refuse.function = 0x51;
      sim.device->Faults().Add(refuse);
    }
    if (c.brokenTable) {
      // SQLite does not insert into a plain view, and the view takes the name that the structure
      // table would have, here ID0002_STRUCT. The connection is closed again before the poll opens
      // the database.
      CDatabaseConnection db;
      ASSERT_TRUE(db.Open(engine->m_strArchiveConnect.c_str()));
      ASSERT_TRUE(db.Execute(cnum::Format("CREATE VIEW ID%04u_STRUCT AS SELECT 1 AS Time_Stamp, 2 AS Channel_Node, "
                                          "'x' AS Struct_Info",
                                          c.id)
                                 .c_str()));
      db.Close();
    }
    COUNTER_RECORD r = TcpCounter(c.id, "К", 2, sim.server->Port());
    // The two sets of parameters differ on purpose, so the journal shows which one the poll used.
    // StartPoll gets no common parameters, so the calculator's own apply.
    r.QueryProp = Query(true);
    r.AutoQueryProp = Query();
    r.AutoQueryProp.bNodeConfig = TRUE;
    config.counters.clear();
    config.counters[c.id] = r;
    WORD id = c.id;
    ASSERT_TRUE(engine->StartPoll(1, &id, c.automatic, nullptr));
    engine->WaitForPollEnd();
    RecordingWindow* w = windows.Poll();
    const std::vector<std::string> texts = w->Texts(c.id);
    // back() on an empty list is undefined, so the test stops here if nothing was written.
    ASSERT_FALSE(texts.empty());
    if (c.last) {
      EXPECT_EQ(texts.back(), c.last) << Journal();
    } else {
      // The writer's own error text, under the calculator's id.
      EXPECT_NE(texts.back().find(cnum::Format("ID%04u_STRUCT", c.id)), std::string::npos) << Journal();
    }
    EXPECT_EQ(w->Status(c.id), c.status) << Journal();
    EXPECT_EQ(w->Mode(), c.automatic ? engine::PROGRESS_MODE_AUTOMATIC : 0u);
    EXPECT_EQ(w->Count(c.automatic ? "Запуск автоматического опроса..." : "Запуск ручного опроса..."), 1) << Journal();
    EXPECT_EQ(w->Count(c.automatic ? "Автоматический опрос завершен." : "Ручной опрос завершен."), 1) << Journal();
    // The automatic parameters ask for the configuration, the manual ones for the current values.
    EXPECT_EQ(w->Count("Запрос конфигурации вычислителя \"К\" ..."), c.automatic ? 1 : 0) << Journal();
    // The device error case gives 1: the request is announced and then refused. The writer error
    // gives 0, because the poll ends at the structure before it gets that far, and the automatic
    // poll gives 0 because it never asks.
    EXPECT_EQ(w->Count("Запрос текущих значений вычислителя \"К\" ..."), c.automatic || c.brokenTable ? 0 : 1)
        << Journal();
    std::ifstream log(folder.path() / "LOG" / "log.txt", std::ios::binary);
    const std::string logText((std::istreambuf_iterator<char>(log)), {});
    // The text must fill the rest of its log line: two blanks before it, which end the line's
    // prefix, and the line end right after it.
    EXPECT_NE(logText.find("  " + texts.back() + "\r\n"), std::string::npos);
  }
}

// A calculator that calls in: connects to the engine's port (again and again until it listens) and
// relays the bytes to and from a simulator's port.
class CallingCalculator {
public:
  CallingCalculator(std::uint16_t enginePort, std::uint16_t simPort)
      : m_thread([this, enginePort, simPort] { Run(enginePort, simPort); }) {}
  // Run looks at m_stop between its short waits, 5 ms while connecting and 20 ms while relaying,
  // so the join normally returns quickly. Without the join, destroying a running std::thread would
  // end the program.
  ~CallingCalculator() {
    m_stop = true;
    m_thread.join();
  }

private:
  // Opens one loopback connection. The caller owns the descriptor and closes it; on failure the
  // socket is closed here and the result is -1, so repeated calls do not use up descriptors.
  static int Connect(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
    ::close(fd);
    return -1;
  }
  // outer leads to the engine and inner to the simulator. The object calls in once: when either
  // side ends the connection, Run closes both and returns without calling again.
  void Run(std::uint16_t enginePort, std::uint16_t simPort) {
    int outer = -1;
    while (!m_stop && (outer = Connect(enginePort)) < 0) std::this_thread::sleep_for(5ms);
    // The simulator is contacted only after the engine has taken the call. If the object was
    // stopped before that, outer is still -1 and so is inner, and the relay loop is skipped.
    const int inner = outer < 0 ? -1 : Connect(simPort);
    for (bool gone = inner < 0; !m_stop && !gone;) {
      pollfd p[2] = {{outer, POLLIN, 0}, {inner, POLLIN, 0}};
      // Wakes up after 20 ms even without data, so that the loop condition sees m_stop.
      if (::poll(p, 2, 20) <= 0) continue;
      for (int i = 0; i < 2 && !gone; ++i)
        if (p[i].revents) {
          char buffer[512];
          // A side that hangs up also wakes poll, and read then returns 0. End of data, an error
          // and an incomplete write all end the relay. p[1 - i] is the other side: bytes read from
          // outer (i = 0) go to inner.
          const ssize_t n = ::read(p[i].fd, buffer, sizeof buffer);
          gone = n <= 0 || ::write(p[1 - i].fd, buffer, static_cast<std::size_t>(n)) != n;
        }
    }
    if (inner >= 0) ::close(inner);
    if (outer >= 0) ::close(outer);
  }
  // Declared before m_thread, so it is initialised before the thread starts and reads it.
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

TEST_F(PollEngineTest, ACalculatorThatCallsInIsTakenByTheLastFourCharactersOfItsSerialNumber) {
  // The simulator's serial number text is "00601234".
  struct Case {
    const char* serial;
    WORD status;
  };
  // "1234" matches the end of "00601234", so the caller is accepted; "4321" does not, and the poll
  // fails although the simulator itself is working.
  for (const Case& c : {Case{"1234", engine::POLL_STATUS_SUCCEEDED}, Case{"4321", engine::POLL_STATUS_FAILED}}) {
    SCOPED_TRACE(c.serial);
    SimCalculator sim = StartTcpCalculator(2);
    const testsupport::ReservedPort serverPort;  // the engine's server listens there
    ASSERT_NE(serverPort.Port(), 0);
    const std::uint16_t port = serverPort.Port();
    // The port is the one on which the engine will listen, not the simulator's, which only the
    // relay knows.
    COUNTER_RECORD r = TcpCounter(1, "К", 2, port);
    CONNECTION_PROP& p = r.DeviceProp.ConnectionProp;
    p.wConnectType = CONNECT_TCP_SERVER;
    std::memset(p.byIpAddress, 0, 4);
    p.wIdentify = 1;
    CopyText(p.szSerial, c.serial);
    r.QueryProp = Query();
    config.counters[1] = r;
    // One attempt in place of the default 3, and a timeout of 1 in place of the fixture's 2, keep
    // the case with the wrong serial number short.
    SetSetting(*engine, &PROGRAM_SETTINGS::m_nPollTimeout, 1);
    SetSetting(*engine, &PROGRAM_SETTINGS::m_nPollAttempts, 1);
    // May start before the engine listens, as it retries until it gets through. Declared after
    // sim, so its thread is joined before the simulator goes away.
    CallingCalculator caller(port, sim.server->Port());
    ASSERT_TRUE(RunPoll({1}));
    EXPECT_EQ(windows.Poll()->Status(1), c.status) << Journal();
    EXPECT_EQ(windows.Poll()->Count("Сетевое соединение с вычислителем \"К\" успешно установлено."),
              c.status == engine::POLL_STATUS_SUCCEEDED ? 1 : 0)
        << Journal();
  }
}

TEST_F(PollEngineTest, ABorrowedConnectionThatFailsThePollIsClosedAndTheNextCycleOpensItAgain) {
  SimCalculator sim = StartTcpCalculator(2);
  COUNTER_RECORD r = TcpCounter(1, "А", 2, sim.server->Port());
  r.MonitorProp = DeviceMonitoring();
  r.QueryProp = Query();
  config.counters[1] = r;
  SetSetting(*engine, &PROGRAM_SETTINGS::m_nMonitorTimeout, 2);
  WORD id = 1;
  ASSERT_TRUE(engine->StartMonitoring(1, &id, TRUE));
  // Runs one full monitoring cycle: repeats the start until the engine accepts it, then waits
  // until the cycle is idle, so that the next step does not meet a cycle still at work.
  auto cycle = [&] {
    ASSERT_TRUE(WaitUntil([&] { return engine->StartMonitoringCycle() == TRUE; }));
    ASSERT_TRUE(WaitUntil([&] { return engine->IsCycleIdle() == TRUE; }));
  };
  // Leaves the connection open for the poll to borrow, since keeping monitoring connections is on
  // by default.
  cycle();
  // A model of another type: the poll's model check fails on the lent connection.
  sim.device->SetIdentity('B', 60);
  ASSERT_TRUE(RunPoll({1}));
  // Takes back the changed model before the next cycle, which has to succeed again.
  sim.device->SetIdentity(0, 60);
  RecordingWindow* pw = windows.Poll();
  EXPECT_EQ(pw->Count("Используется установленное соединение с вычислителем \"А\" ."), 1) << Journal();
  EXPECT_EQ(pw->Status(1), engine::POLL_STATUS_FAILED) << Journal();
  const std::vector<std::string> texts = pw->Texts(1);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back().rfind("Вычислитель \"А\" : ", 0), 0u) << Journal();
  cycle();
  RecordingWindow* mw = windows.Monitor();
  // One opening comes from the first cycle and one from the second. Had the failed poll handed the
  // connection back still open, the count would stay at 1. The poll's own lines are in the other
  // window and do not count here.
  EXPECT_EQ(mw->Count("Установка сетевого соединения с вычислителем \"А\" ..."), 2);
  EXPECT_EQ(mw->Status(1), engine::POLL_STATUS_SUCCEEDED);
  // Monitoring must have ended before the test returns, because sim is destroyed then while the
  // engine lives on until TearDown.
  engine->StopMonitoring();
  engine->WaitForMonitoringEnd();
}

}  // namespace
