/*
 * Tests what happens when the user closes the program: whether it stays, hides or exits, which
 * running work is told to stop, and which databases are closed. The decision depends on the
 * engine's running flags, the automatic poll setting and the answers given to the message boxes,
 * which the fake takes from a prepared list. The later tests cover the steps of the exit itself,
 * stop requests and the closing of the databases.
 */
#include <gtest/gtest.h>

#include "program/shell/control/CloseRules.h"
#include "tests/shell/ShellFakes.h"

using namespace shell;
using namespace shelltest;

namespace {

TEST(CloseRules, TheCloseIsRefusedWhileWorkRunsAndElseAskedFor) {
  struct Case {
    const char* what;
    BOOL poll, monitor, autoPolls;
    std::vector<int> answers;
    std::function<void(FakeEngine&)> underTheBox;
    CloseDecision decision;
    std::vector<std::string> texts;
  };
  const std::string pollRuns = "Нельзя выйти из программы до завершения опроса!";
  const std::string monitorRuns = "Нельзя выйти из программы до завершения мониторинга!";
  const std::string keep = "Оставить включенным автоматический опрос?";
  const std::string leave = "Выйти из программы Orvisto ?";
  // The first row has all three flags on and shows the order of the checks: a running poll wins
  // over monitoring, and both win over the question. With automatic polls on, yes hides the
  // program and no exits; with them off, yes exits.
  const Case cases[] = {
      {"a poll runs", TRUE, TRUE, TRUE, {}, nullptr, CloseDecision::Stay, {pollRuns}},
      {"monitoring runs", FALSE, TRUE, TRUE, {}, nullptr, CloseDecision::Stay, {monitorRuns}},
      {"automatic polls on, yes", FALSE, FALSE, TRUE, {IDYES}, nullptr, CloseDecision::Hide, {keep}},
      {"automatic polls on, no", FALSE, FALSE, TRUE, {IDNO}, nullptr, CloseDecision::Exit, {keep}},
      {"automatic polls on, cancel", FALSE, FALSE, TRUE, {IDCANCEL}, nullptr, CloseDecision::Stay, {keep}},
      {"automatic polls off, yes", FALSE, FALSE, FALSE, {IDYES}, nullptr, CloseDecision::Exit, {leave}},
      {"automatic polls off, no", FALSE, FALSE, FALSE, {IDNO}, nullptr, CloseDecision::Stay, {leave}},
      {"an automatic poll starts under the question, no",
       FALSE,
       FALSE,
       TRUE,
       {IDNO},
       [](FakeEngine& e) { e.pollRunning = TRUE; },
       CloseDecision::Stay,
       {keep, pollRuns}},
      {"an automatic poll starts under the question, yes",
       FALSE,
       FALSE,
       FALSE,
       {IDYES},
       [](FakeEngine& e) { e.pollRunning = TRUE; },
       CloseDecision::Stay,
       {leave, pollRuns}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeEngine engine;
    engine.pollRunning = c.poll;
    engine.monitorRunning = c.monitor;
    engine.settings.m_bAutoPollEnabled = c.autoPolls;
    FakeMessages messages;
    messages.answers.assign(c.answers.begin(), c.answers.end());
    bool once = true;
    // The engine changes while the question is open, as it can when a timer starts a poll under a
    // box. An answer that would exit is then checked against the running poll again, so two boxes
    // appear: the question and the refusal.
    messages.onShow = [&] {
      if (c.underTheBox && once) c.underTheBox(engine);
      // The change belongs to the first box; the refusal that may follow must not apply it again.
      once = false;
    };
    EXPECT_EQ(DecideClose(engine, messages), c.decision);
    EXPECT_EQ(messages.Texts(), c.texts);
    for (const SHOWN& s : messages.shown) {
      EXPECT_EQ(s.caption, "Orvisto");
      if (s.text == keep) {
        EXPECT_EQ(s.type, MB_YESNOCANCEL | MB_ICONQUESTION);
      }
      if (s.text == leave) {
        EXPECT_EQ(s.type, MB_YESNO | MB_ICONQUESTION);
      }
      if (s.text == pollRuns || s.text == monitorRuns) {
        EXPECT_EQ(s.type, MB_OK);
      }
    }
  }
}

TEST(CloseRules, TheExitStopsWhatRunsAndArmsTheTeardownOfMonitoring) {
  FakeEngine engine;
  FakeTimer timer;
  engine::CMonitorPacer pacer(timer);
  // With nothing running, the request calls no stop and leaves the timer unarmed.
  RequestStops(engine, pacer);
  EXPECT_TRUE(engine.calls.empty());
  EXPECT_FALSE(timer.armed);
  engine.pollRunning = TRUE;
  engine.monitorRunning = TRUE;
  RequestStops(engine, pacer);
  EXPECT_EQ(engine.calls, (std::vector<std::string>{"StopPoll", "StopMonitoring"}));
  EXPECT_TRUE(timer.armed);
  EXPECT_EQ(timer.delay, 100u);
  // A stop is a request and not the end of the work: the fake's running flags are still set, so
  // the engine does not count as idle yet.
  EXPECT_FALSE(IsEngineIdle(engine));
}

TEST(CloseRules, TheExitClosesTheThreeDatabases) {
  ConfigOnDisk disk;
  CConfiguration& config = disk.config;
  // Both opens are asserted, since the checks after CloseDatabases would pass without proving
  // anything if these two had never been open.
  ASSERT_TRUE(config.OpenDatabase(disk.connect.c_str(), DB_ARCHIVE));
  ASSERT_TRUE(config.OpenDatabase(SqliteConnect(disk.folder.path() / "Monitoring.sqlite").c_str(), DB_MONITOR));
  CloseDatabases(config);
  EXPECT_FALSE(config.m_ConfigDb.IsOpen());
  EXPECT_FALSE(config.m_ArchiveDb.IsOpen());
  EXPECT_FALSE(config.m_MonitorDb.IsOpen());
}

}  // namespace
