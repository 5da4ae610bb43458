/*
 * Tests CPollControl, which starts and stops manual polls and monitoring, with fakes for the
 * engine, messages, dialogs, frame and timer and a real configuration on disk. A manual poll
 * passes the channel check, the parameters dialog, the store of a changed record, the opening of
 * the log and the engine's start, in that order, and a failure ends it at that step. Monitoring
 * takes a similar path and then lives on timer 2, whose delay tells what it waits for. The fakes
 * note calls in order, so a test can show which step was the last. Once BeginExit has been called,
 * nothing new starts.
 */
#include <gtest/gtest.h>

#include "program/shell/control/PollControl.h"
#include "tests/shell/ShellFakes.h"

using namespace shell;
using namespace shelltest;

namespace {

class PollControlTest : public ::testing::Test {
protected:
  ConfigOnDisk disk;
  CConfiguration& config = disk.config;
  FakeEngine engine;
  FakeMessages messages;
  FakeDialogs dialogs;
  FakeFrame frame;
  FakeTimer timer;
  // Declared last, since it is built from the members above. It goes on seeing those objects, so a
  // test may assign a fresh fake to one of them and keep the same control.
  CPollControl control{{config, engine, messages, dialogs, frame, timer, {}}};
};

TEST_F(PollControlTest, ASharedServerChannelRefusesEveryManualPollEvenOfAThirdCalculator) {
  // Has a channel of its own; the poll is refused because of the two others, as the check covers
  // the whole configuration and not just the calculators to be polled.
  const WORD third = disk.Add(Counter("Котельная"));
  disk.Add(Counter("Сервер А", 2, CONNECT_TCP_SERVER, 6000));
  disk.Add(Counter("Сервер Б", 2, CONNECT_TCP_SERVER, 6000));
  EXPECT_FALSE(control.StartManualPoll(1, &third, 0, SCOPE_COUNTER));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].caption, "Ошибка запуска опроса");
  EXPECT_EQ(messages.shown[0].type, MB_OK);
  EXPECT_EQ(messages.shown[0].text,
            "В свойствах вычислителей \"Сервер А\" и \"Сервер Б\" указан общий канал связи. \r\n"
            "Настройте независимые каналы связи для данных вычислителей!");
  // The refusal comes before the parameters dialog, so the user does not fill it in for nothing.
  EXPECT_TRUE(dialogs.pollDialogs.empty());
  EXPECT_TRUE(engine.calls.empty());
}

TEST_F(PollControlTest, ServerCalculatorsOnDistinctPortsAndClientsOnOnePortDoNotRefuse) {
  const WORD id = disk.Add(Counter("Сервер А", 2, CONNECT_TCP_SERVER, 6000));
  disk.Add(Counter("Сервер Б", 2, CONNECT_TCP_SERVER, 6001));
  // Two clients may share a port number because they connect outwards; two servers cannot both
  // listen on one.
  disk.Add(Counter("Клиент А", 2, CONNECT_TCP_CLIENT, 7000));
  disk.Add(Counter("Клиент Б", 2, CONNECT_TCP_CLIENT, 7000));
  EXPECT_TRUE(control.StartManualPoll(1, &id, 0, SCOPE_COUNTER));
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PollControlTest, CancelInTheParametersDialogStartsNothingAndStoresNothing) {
  const WORD id = disk.Add(Counter("Котельная"));
  dialogs.pollOk = false;
  // Gives the cancelled dialog a change that would be noticed if it were stored after all.
  dialogs.edit = [](QUERY_PROP& q) { q.bDaily = TRUE; };
  EXPECT_FALSE(control.StartManualPoll(1, &id, 0, SCOPE_COUNTER));
  EXPECT_TRUE(engine.calls.empty());
  EXPECT_FALSE(disk.Reloaded()->m_Counters[0].QueryProp.bDaily);
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PollControlTest, AChangedRecordIsStoredPerScopeBeforeTheLogIsOpened) {
  const WORD group = disk.AddGroup("Район");
  const WORD a = disk.Add(Counter("Котельная", 4, CONNECT_TCP_CLIENT, 5000, group));
  const WORD b = disk.Add(Counter("Насосная", 5, CONNECT_TCP_CLIENT, 5001, group));
  const WORD ids[] = {a, b};
  struct Case {
    const char* what;
    DWORD scope;
    WORD count;
    // The type handed to the dialog: 4 is the type of calculator a, while 0 stands for a poll that
    // is not of one calculator.
    WORD deviceType;
  };
  const Case cases[] = {
      {"one calculator", SCOPE_COUNTER, 1, 4},
      {"a group", SCOPE_GROUP, 2, 0},
      {"all calculators", SCOPE_ALL, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Also drops the hook of the previous case, which refers to that case's local variables.
    engine = FakeEngine();
    dialogs.pollDialogs.clear();
    dialogs.edit = [&](QUERY_PROP& q) {
      q.bHourly = TRUE;
      // Marks the record with the scope, so a value stored by an earlier case cannot pass for this
      // one.
      q.HourlyRange.wKind = static_cast<WORD>(c.scope);
    };
    // What a restart would read when the log is opened.
    QUERY_PROP stored{};
    engine.onOpenLogFile = [&] {
      // Read from disk at the moment the log is opened, which proves the store came first; a check
      // after the poll could not show the order.
      auto again = disk.Reloaded();
      if (c.scope == SCOPE_COUNTER) CopyRecord(stored, again->m_Counters[0].QueryProp);
      if (c.scope == SCOPE_GROUP) CopyRecord(stored, again->m_Groups[0].QueryProp);
      if (c.scope == SCOPE_ALL) CopyRecord(stored, again->m_QueryProp);
    };
    ASSERT_TRUE(control.StartManualPoll(c.count, ids, group, c.scope));
    ASSERT_EQ(dialogs.pollDialogs.size(), 1u);
    EXPECT_EQ(dialogs.pollDialogs[0].deviceType, c.deviceType);
    EXPECT_EQ(dialogs.pollDialogs[0].flags, c.scope);
    EXPECT_EQ(dialogs.pollDialogs[0].caption, "Orvisto");
    EXPECT_TRUE(stored.bHourly);
    EXPECT_EQ(stored.HourlyRange.wKind, c.scope);
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"OpenLogFile", "StartPoll"}));
    ASSERT_EQ(engine.polls.size(), 1u);
    // For one calculator the count is 1, so just the first of the two ids is used.
    EXPECT_EQ(engine.polls[0].ids, std::vector<WORD>(ids, ids + c.count));
    EXPECT_FALSE(engine.polls[0].automatic);
    // One calculator goes with its own record; a group and all with the changed common one.
    EXPECT_EQ(engine.polls[0].hasCommon, c.scope != SCOPE_COUNTER);
    if (c.scope != SCOPE_COUNTER) {
      EXPECT_EQ(engine.polls[0].common.HourlyRange.wKind, c.scope);
    }
  }
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PollControlTest, AStoreTheDatabaseRefusesStartsNothingAndKeepsTheOldRecord) {
  const WORD group = disk.AddGroup("Район");
  const WORD id = disk.Add(Counter("Котельная", 2, CONNECT_TCP_CLIENT, 5000, group));
  struct Case {
    const char* what;
    DWORD scope;
    std::vector<std::string> statements;
  };
  const Case cases[] = {
      {"one calculator", SCOPE_COUNTER, {"UPDATE COUNTERS"}},
      {"a group", SCOPE_GROUP, {"UPDATE GROUPS"}},
      {"all calculators", SCOPE_ALL, kSettingsWrites},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.shown.clear();
    // A local that the database refers to through the hook, so the hook has to be removed before
    // this case ends.
    RefuseStatements refuse(c.statements);
    config.m_ConfigDb.SetStatementHook(&refuse);
    dialogs.edit = [](QUERY_PROP& q) { q.bMonthly = TRUE; };
    EXPECT_FALSE(control.StartManualPoll(1, &id, group, c.scope));
    config.m_ConfigDb.SetStatementHook(nullptr);
    EXPECT_TRUE(engine.calls.empty());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].caption, "Orvisto");
    EXPECT_EQ(messages.shown[0].type, MB_OK | MB_ICONERROR);
    // None of the three records in memory may keep the change, whichever scope was tried;
    // otherwise memory and disk would differ until a restart.
    EXPECT_FALSE(config.m_Counters[0].QueryProp.bMonthly);
    EXPECT_FALSE(config.m_Groups[0].QueryProp.bMonthly);
    EXPECT_FALSE(config.m_QueryProp.bMonthly);
  }
}

TEST_F(PollControlTest, ALogThatCannotBeOpenedOrAnEngineThatRefusesSaySo) {
  const WORD id = disk.Add(Counter("Котельная"));
  struct Case {
    const char* what;
    BOOL logOpens;
    BOOL starts;
    const char* message;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"log", FALSE, TRUE, "Ошибка открытия LOG-файла!", {"OpenLogFile"}},
      {"engine", TRUE, FALSE, "Ошибка при запуске ручного опроса!", {"OpenLogFile", "StartPoll"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine = FakeEngine();
    engine.logOpens = c.logOpens;
    engine.pollStarts = c.starts;
    messages.shown.clear();
    EXPECT_FALSE(control.StartManualPoll(1, &id, 0, SCOPE_COUNTER));
    EXPECT_EQ(engine.calls, c.calls);
    ASSERT_EQ(messages.Texts(), std::vector<std::string>{c.message});
    EXPECT_EQ(messages.shown[0].type, MB_OK | MB_ICONERROR);
  }
}

TEST_F(PollControlTest, TheCommandsFindTheirCalculatorsThroughTheTreeItem) {
  const WORD group = disk.AddGroup("Район");
  disk.AddGroup("Пустая");
  // Added before "Котельная", so its id is 1 and the order by name differs from the order by id.
  disk.Add(Counter("Насосная", 2, CONNECT_TCP_CLIENT, 5001, group));
  disk.Add(Counter("Котельная", 2, CONNECT_TCP_CLIENT, 5000, group));
  config.m_Groups[0].hTreeItem = 11;
  config.m_Groups[1].hTreeItem = 12;
  // The second calculator added, with id 2, so item 21 must lead to a poll of {2}.
  config.m_Counters[1].hTreeItem = 21;
  control.OnPollCounter(21);
  control.OnPollGroup(11);
  control.OnPollAll();
  ASSERT_EQ(engine.polls.size(), 3u);
  EXPECT_EQ(engine.polls[0].ids, (std::vector<WORD>{2}));
  // Sorted by name: "Котельная" (2) before "Насосная" (1).
  EXPECT_EQ(engine.polls[1].ids, (std::vector<WORD>{2, 1}));
  EXPECT_EQ(engine.polls[2].ids, (std::vector<WORD>{2, 1}));
  EXPECT_EQ(dialogs.pollDialogs[1].flags, SCOPE_GROUP);
  EXPECT_EQ(dialogs.pollDialogs[2].flags, SCOPE_ALL);
  EXPECT_TRUE(messages.shown.empty());
  // Item 12 is a group without calculators and 99 belongs to nothing; both give a message and
  // leave the number of polls at 3.
  control.OnPollGroup(12);
  control.OnPollCounter(99);
  ASSERT_EQ(messages.shown.size(), 2u);
  EXPECT_EQ(messages.shown[0].text, "В данной группе нет ни одного вычислителя !");
  EXPECT_EQ(messages.shown[1].text, "Не найден вычислитель, соответствующий указанной ветке дерева!");
  EXPECT_EQ(engine.polls.size(), 3u);
}

TEST_F(PollControlTest, MonitoringStartsSilentlyOrAfterItsDialogAndArmsTimer2) {
  disk.Add(Counter("Котельная"));
  COUNTER_RECORD monitored = Counter("Насосная", 2, CONNECT_TCP_CLIENT, 5001);
  monitored.MonitorProp.bEnabled = TRUE;
  disk.Add(monitored);
  struct Case {
    const char* what;
    // A silent start skips the dialog and shows no message, whatever goes wrong, but fails at the
    // same steps as one by hand.
    BOOL silent;
    bool dialogOk, anyMarked;
    BOOL logOpens, starts;
    const char* message;  // nullptr: none
    bool started;
  };
  const Case cases[] = {
      {"by hand", FALSE, true, true, TRUE, TRUE, nullptr, true},
      {"silent", TRUE, true, true, TRUE, TRUE, nullptr, true},
      {"dialog cancelled", FALSE, false, true, TRUE, TRUE, nullptr, false},
      {"none marked", FALSE, true, false, TRUE, TRUE,
       "Для запуска мониторинга необходимо разрешить мониторинг хотя бы для одного вычислителя!", false},
      {"none marked, silent", TRUE, true, false, TRUE, TRUE, nullptr, false},
      {"no log", FALSE, true, true, FALSE, TRUE, "Ошибка открытия LOG-файла!", false},
      {"no log, silent", TRUE, true, true, FALSE, TRUE, nullptr, false},
      {"engine refuses", FALSE, true, true, TRUE, FALSE, "Ошибка при запуске мониторинга!", false},
      {"engine refuses, silent", TRUE, true, true, TRUE, FALSE, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine = FakeEngine();
    // Expected back as keptConnections, which shows that the control passes the setting on to the
    // engine.
    engine.settings.m_bKeepMonitorConnections = TRUE;
    engine.logOpens = c.logOpens;
    engine.monitorStarts = c.starts;
    dialogs.monitoringOk = c.dialogOk;
    dialogs.runs.clear();
    // The first calculator is not marked in any case, so this flag alone decides whether there is
    // something to monitor.
    config.m_Counters[1].MonitorProp.bEnabled = c.anyMarked;
    messages.shown.clear();
    frame.calls.clear();
    // Without a fresh timer, one armed by an earlier case would make a failed start look like a
    // running one.
    timer = FakeTimer();
    control.StartMonitoring(c.silent);
    EXPECT_EQ(dialogs.Runs("MonitoringStart"), c.silent ? 0 : 1);
    if (c.message) {
      EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.message});
    } else {
      EXPECT_TRUE(messages.shown.empty());
    }
    EXPECT_EQ(engine.monitorRunning != FALSE, c.started);
    EXPECT_EQ(timer.armed, c.started);
    if (!c.started) continue;
    EXPECT_EQ(engine.monitored, (std::vector<WORD>{2}));
    EXPECT_TRUE(engine.keptConnections);
    // The first tick comes after 100 ms, so the first cycle does not wait for a whole period.
    EXPECT_EQ(timer.delay, 100u);
    EXPECT_EQ(frame.calls, (std::vector<std::string>{"RefreshDataList", "ShowMonitoringTab"}));
  }
}

TEST_F(PollControlTest, Timer2StartsCyclesAtThePeriodAndLooksEvery100MsWhileAStopIsPending) {
  // Set by hand, so that the timer is tested without a start before it.
  engine.monitorRunning = TRUE;
  engine.settings.m_nMonitorPeriod = 60;
  control.OnTimer2();
  EXPECT_EQ(engine.Count("StartMonitoringCycle"), 1);
  // The period is in seconds and the timer in milliseconds: 60 gives 60000.
  EXPECT_EQ(timer.delay, 60000u);
  // A cycle that could not be started is tried again after 1 s and not after the whole period.
  engine.cycleStarts = FALSE;
  control.OnTimer2();
  EXPECT_EQ(timer.delay, 1000u);
  messages.answers = {IDYES};
  control.OnStopMonitoring();
  EXPECT_EQ(engine.Count("StopMonitoring"), 1);
  EXPECT_EQ(timer.delay, 100u);
  // The engine still runs after the stop request, so the timer keeps looking every 100 ms.
  control.OnTimer2();
  EXPECT_TRUE(timer.armed);
  EXPECT_EQ(timer.delay, 100u);
  // The engine has ended; the next tick notices it and switches the timer off.
  engine.monitorRunning = FALSE;
  control.OnTimer2();
  EXPECT_FALSE(timer.armed);
}

TEST_F(PollControlTest, StopMonitoringAsksFirst) {
  engine.monitorRunning = TRUE;
  messages.answers = {IDNO};
  control.OnStopMonitoring();
  EXPECT_EQ(engine.Count("StopMonitoring"), 0);
  EXPECT_FALSE(timer.armed);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "Остановить мониторинг вычислителей?");
  EXPECT_EQ(messages.shown[0].type, MB_YESNO | MB_ICONQUESTION);
  messages.answers = {IDYES};
  control.OnStopMonitoring();
  EXPECT_EQ(engine.Count("StopMonitoring"), 1);
  // One refresh after two calls: the answer No changes nothing on screen either.
  EXPECT_EQ(frame.calls, (std::vector<std::string>{"RefreshDataList"}));
}

TEST_F(PollControlTest, TheStopQuestionNamesThePollAndActsOnlyWhileThatPollRuns) {
  const WORD id = disk.Add(Counter("Котельная"));
  struct Case {
    const char* what;
    BOOL automatic;
    int answer;
    // Run while the question is on screen, because a poll can end or be replaced before the user
    // answers.
    std::function<void()> underTheBox;
    bool stops;
  };
  const Case cases[] = {
      {"manual, yes", FALSE, IDYES, nullptr, true},
      {"automatic, yes", TRUE, IDYES, nullptr, true},
      {"manual, no", FALSE, IDNO, nullptr, false},
      {"the poll ended under the question", FALSE, IDYES, [&] { engine.pollRunning = FALSE; }, false},
      {"another poll started under the question", FALSE, IDYES,
       [&] {
         engine.pollRunning = FALSE;
         // A Yes was meant for the poll that ended, so it must not stop this new one, although a
         // poll is running again.
         control.StartManualPoll(1, &id, 0, SCOPE_COUNTER);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine = FakeEngine();
    ASSERT_TRUE(control.StartManualPoll(1, &id, 0, SCOPE_COUNTER));
    // The poll is started by hand in each case; the flag set afterwards makes it count as
    // automatic.
    engine.autoPoll = c.automatic;
    messages.shown.clear();
    messages.answers = {c.answer};
    messages.onShow = c.underTheBox;
    control.OnStopPoll();
    // Removed so that no later message runs it again; it refers to variables of this test.
    messages.onShow = nullptr;
    ASSERT_GE(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              c.automatic ? "Остановить автоматический опрос вычислителей?" : "Остановить ручной опрос вычислителей?");
    EXPECT_EQ(messages.shown[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(engine.Count("StopPoll"), c.stops ? 1 : 0);
  }
}

TEST_F(PollControlTest, TheScheduleSettingsRunTheirCommandUnlessTheProgramIsExiting) {
  control.OnAutoPollSettings();
  EXPECT_EQ(dialogs.runs, std::vector<std::string>{"AutoPollSettings"});
  control.BeginExit();
  control.OnAutoPollSettings();
  // Still the one run from before the exit began.
  EXPECT_EQ(dialogs.Runs("AutoPollSettings"), 1);
  EXPECT_TRUE(engine.calls.empty());
}

TEST_F(PollControlTest, NothingStartsOnceTheProgramIsExiting) {
  const WORD id = disk.Add(Counter("Котельная"));
  COUNTER_RECORD monitored = Counter("Насосная", 2, CONNECT_TCP_CLIENT, 5001);
  // One calculator is marked, so monitoring has something to start with and is held back by the
  // exit alone.
  monitored.MonitorProp.bEnabled = TRUE;
  disk.Add(monitored);
  // The exit comes while the parameters dialog is open.
  dialogs.edit = [&](QUERY_PROP&) { control.BeginExit(); };
  EXPECT_FALSE(control.StartManualPoll(1, &id, 0, SCOPE_COUNTER));
  control.StartMonitoring(TRUE);
  EXPECT_TRUE(engine.calls.empty());
}

}  // namespace
