/*
 * Tests the schedule that makes an automatic poll due, first alone and then through the timer
 * handler that starts polls. The schedule tests call Tick with a made-up time, an on/off flag and
 * a schedule, then read and clear the due flag, so no real clock is involved. The Timer1Test cases
 * set the shared time and call OnTimer1 on a control built from fakes, then look at the polls,
 * engine calls and message boxes the fakes recorded. Order matters in both: Tick compares the new
 * time with what earlier ticks left behind, so a test's sequence of ticks is part of its input.
 */
#include <gtest/gtest.h>

#include "program/shell/control/AutoPollSchedule.h"
#include "program/shell/control/PollControl.h"
#include "tests/shell/ShellFakes.h"
#include "tests/support/SystemTime.h"

using namespace shell;
using namespace shelltest;

namespace {

using testsupport::Schedule;
using testsupport::Time;

// Ticks once per second from..to (inclusive) and notes the seconds at which the poll became due;
// a due is taken (cleared) at once, as a start with no poll running does.
std::vector<SYSTEMTIME> DueTicks(CAutoPollSchedule& schedule, const SYSTEMTIME& s, SYSTEMTIME from, int seconds,
                                 int step = 1) {
  // The schedule sees one tick per step, while the clock below still moves second by second so
  // that the carries into minute, hour and day stay right. With step 7 from 10:28:00 the ticks run
  // 10:29:59, 10:30:06, 10:30:13, and the due is noted at 10:30:06.
  std::vector<SYSTEMTIME> due;
  SYSTEMTIME t = from;
  for (int i = 0; i < seconds; i += step) {
    schedule.Tick(t, TRUE, s);
    if (schedule.IsDue()) {
      due.push_back(t);
      // Clearing at once is what makes the returned count meaningful: a due left standing would be
      // noted again at the following ticks, while after this only a fresh match can add an entry.
      schedule.ClearDue();
    }
    for (int k = 0; k < step; ++k)
      if (++t.wSecond == 60) {
        t.wSecond = 0;
        if (++t.wMinute == 60) {
          t.wMinute = 0;
          if (++t.wHour == 24) {
            t.wHour = 0;
            ++t.wDay;  // the cases stay inside one month
          }
        }
      }
  }
  return due;
}

TEST(AutoPollSchedule, MatchesByDayHourAndMinute) {
  struct Case {
    const char* what;
    SYSTEMTIME schedule;
    SYSTEMTIME now;
    bool matches;
  };
  // The first argument of Schedule selects the rule: 0 compares hour and minute on any day, 255
  // compares the minute alone, and 15 also asks for that day of the month. So Schedule(255, 10,
  // 15) matches 03:15 although its hour is 10, and Schedule(15, 8, 0) fails on the 15th at 09:00.
  const Case cases[] = {
      {"every day 10:30 at 10:30", Schedule(0, 10, 30), Time(2024, 3, 7, 10, 30), true},
      {"every day 10:30 at 11:30", Schedule(0, 10, 30), Time(2024, 3, 7, 11, 30), false},
      {"every day 10:30 at 10:31", Schedule(0, 10, 30), Time(2024, 3, 7, 10, 31), false},
      {"every hour :15 at 03:15", Schedule(255, 10, 15), Time(2024, 3, 7, 3, 15), true},
      {"every hour :15 at 23:15", Schedule(255, 0, 15), Time(2024, 3, 31, 23, 15), true},
      {"every hour :15 at 03:16", Schedule(255, 10, 15), Time(2024, 3, 7, 3, 16), false},
      {"the 15th 08:00 on the 15th", Schedule(15, 8, 0), Time(2024, 2, 15, 8, 0), true},
      {"the 15th 08:00 on the 16th", Schedule(15, 8, 0), Time(2024, 2, 16, 8, 0), false},
      {"the 15th 08:00 on the 15th at 09:00", Schedule(15, 8, 0), Time(2024, 2, 15, 9, 0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CAutoPollSchedule::Matches(c.schedule, c.now), c.matches);
  }
}

TEST(AutoPollSchedule, DueAtTheFirstTickOfAMatchingMinuteAndNotAgainWithinIt) {
  struct Case {
    const char* what;
    SYSTEMTIME schedule;
    SYSTEMTIME from;
    int seconds;
    int step;
    int dues;
  };
  // The expected counts follow from the span. Three hours from 01:00 hold 01:15, 02:15 and 03:15,
  // hence 3; two days from the 14th hold 08:00 of the 15th once, hence 1. A matching minute gets
  // up to 60 ticks and must still count once.
  const Case cases[] = {
      {"every day 10:30, ten minutes around it", Schedule(0, 10, 30), Time(2024, 3, 7, 10, 25), 600, 1, 1},
      {"every hour :15, three hours", Schedule(255, 7, 15), Time(2024, 3, 7, 1, 0), 3 * 3600, 1, 3},
      {"the 15th 08:00, from the 14th for two days", Schedule(15, 8, 0), Time(2024, 3, 14, 0, 0), 2 * 86400, 5, 1},
      {"every day 10:30, ticks 7 s apart", Schedule(0, 10, 30), Time(2024, 3, 7, 10, 28), 300, 7, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CAutoPollSchedule schedule;
    const auto due = DueTicks(schedule, c.schedule, c.from, c.seconds, c.step);
    ASSERT_EQ(static_cast<int>(due.size()), c.dues);
    for (const SYSTEMTIME& t : due) EXPECT_EQ(t.wMinute, c.schedule.wMinute);
  }
}

TEST(AutoPollSchedule, AMinuteThatFellBetweenTwoTicksStillMakesThePollDue) {
  struct Case {
    const char* what;
    SYSTEMTIME before;
    SYSTEMTIME after;
    SYSTEMTIME schedule;
    bool due;
  };
  // A late timer can skip the scheduled minute, so the minutes between two ticks count as well.
  // From 23:58 to 00:03 the skipped minute 00:00 meets the hourly :00, and from 29 February 23:59
  // to 1 March 00:05 the minute 00:02 meets day 1. From 10:31 to 10:40 no minute is 10:30, so
  // nothing is due.
  const Case cases[] = {
      {"10:29:59 then 10:31:02", Time(2024, 3, 7, 10, 29, 59), Time(2024, 3, 7, 10, 31, 2), Schedule(0, 10, 30), true},
      {"hourly :00 across midnight", Time(2024, 3, 7, 23, 58), Time(2024, 3, 8, 0, 3), Schedule(255, 0, 0), true},
      {"the 8th 00:01 across midnight", Time(2024, 3, 7, 23, 59), Time(2024, 3, 8, 0, 2), Schedule(8, 0, 1), true},
      {"across a month end", Time(2024, 2, 29, 23, 59), Time(2024, 3, 1, 0, 5), Schedule(1, 0, 2), true},
      {"the gap does not hold the minute", Time(2024, 3, 7, 10, 31), Time(2024, 3, 7, 10, 40), Schedule(0, 10, 30),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CAutoPollSchedule schedule;
    schedule.Tick(c.before, TRUE, c.schedule);
    // The first tick must leave the poll not due, otherwise the second check could pass without
    // the gap having been looked at.
    ASSERT_FALSE(schedule.IsDue());
    schedule.Tick(c.after, TRUE, c.schedule);
    EXPECT_EQ(schedule.IsDue() != FALSE, c.due);
  }
}

TEST(AutoPollSchedule, SwitchedOnItLooksOnlyAtTheCurrentMinuteAndSwitchedOffItFreezes) {
  const SYSTEMTIME s = Schedule(0, 10, 30);
  {
    SCOPED_TRACE("on at 10:40 after being off since 10:00: 10:30 is past");
    CAutoPollSchedule schedule;
    schedule.Tick(Time(2024, 3, 7, 10, 0), TRUE, s);
    // The tick with the flag off breaks the chain of ticks. Were the gap counted from 10:00, the
    // tick at 10:40 would find 10:30 inside it and start a poll for a time when automatic polls
    // were off.
    schedule.Tick(Time(2024, 3, 7, 10, 1), FALSE, s);
    schedule.Tick(Time(2024, 3, 7, 10, 40), TRUE, s);
    EXPECT_FALSE(schedule.IsDue());
  }
  {
    SCOPED_TRACE("on within the minute itself");
    CAutoPollSchedule schedule;
    schedule.Tick(Time(2024, 3, 7, 10, 30, 20), TRUE, s);
    EXPECT_TRUE(schedule.IsDue());
  }
  {
    SCOPED_TRACE("due, then off: it stays due and the memory of the minute stays");
    CAutoPollSchedule schedule;
    schedule.Tick(Time(2024, 3, 7, 10, 30), TRUE, s);
    ASSERT_TRUE(schedule.IsDue());
    schedule.Tick(Time(2024, 3, 7, 10, 45), FALSE, s);
    EXPECT_TRUE(schedule.IsDue());
    // The tick at 10:45 came with the flag off, so the remembered minute is still 30 and not 45.
    EXPECT_EQ(schedule.LastTimerMinute(), 30);
  }
  {
    SCOPED_TRACE("the clock set back keeps to the current minute");
    CAutoPollSchedule schedule;
    schedule.Tick(Time(2024, 3, 7, 11, 0), TRUE, s);
    // Time runs backwards here, so there is no gap to search; 10:30 becomes due because it is the
    // current minute.
    schedule.Tick(Time(2024, 3, 7, 10, 30), TRUE, s);
    EXPECT_TRUE(schedule.IsDue());
  }
}

// Timer 1 as the main frame runs it: the schedule, the marked calculators, the engine and the boxes.
class Timer1Test : public ::testing::Test {
protected:
  Timer1Test() {
    engine.settings.m_bAutoPollEnabled = TRUE;
    engine.settings.m_AutoPollTime = Schedule(0, 10, 30);
    engine.settings.m_bAutoPollMaximize = FALSE;
    COUNTER_RECORD marked = Counter("Котельная");
    marked.AutoQueryProp.bAutoPoll = TRUE;
    disk.Add(marked);
    disk.Add(Counter("Насосная", 2, CONNECT_TCP_CLIENT, 5001));
    // The marked record is added a second time with another port. With the unmarked record between
    // them, the marked calculators get the ids 1 and 3, which the start test expects.
    marked.DeviceProp.ConnectionProp.wNetPort = 5002;
    disk.Add(marked);
  }
  void TickAt(WORD hour, WORD minute, WORD second = 0) {
    // The time is set before the handler runs because the control reads it through its clock
    // callback. Message hooks call this too, so a nested tick leaves its own time in now.
    now = Time(2024, 3, 7, hour, minute, second);
    control.OnTimer1();
  }
  ConfigOnDisk disk;
  FakeEngine engine;
  FakeMessages messages;
  FakeDialogs dialogs;
  FakeFrame frame;
  FakeTimer timer;
  SYSTEMTIME now{};
  // Declared last, so the fakes and the time it is given are already built, and it is destroyed
  // before them. The lambda reads now at each call instead of keeping a copy.
  CPollControl control{{disk.config, engine, messages, dialogs, frame, timer, [this](SYSTEMTIME* t) { *t = now; }}};
};

TEST_F(Timer1Test, StartsTheAutomaticPollOfTheMarkedCalculatorsAtTheScheduledMinute) {
  engine.settings.m_bAutoPollMaximize = TRUE;
  TickAt(10, 29, 59);
  EXPECT_TRUE(engine.polls.empty());
  TickAt(10, 30, 0);
  ASSERT_EQ(engine.polls.size(), 1u);
  EXPECT_EQ(engine.polls[0].ids, (std::vector<WORD>{1, 3}));
  EXPECT_TRUE(engine.polls[0].automatic);
  EXPECT_FALSE(engine.polls[0].hasCommon);
  // The log file is opened before the poll starts, and the vector comparison checks that order.
  EXPECT_EQ(engine.calls, (std::vector<std::string>{"OpenLogFile", "StartPoll"}));
  EXPECT_EQ(frame.calls, (std::vector<std::string>{"ShowMaximisedInFront"}));
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(Timer1Test, AMatchDuringARunningPollStartsTheAutomaticPollOnceThatPollHasEnded) {
  engine.pollRunning = TRUE;
  // The match at 10:30 cannot start anything while a poll runs, but the due is kept through 10:31
  // and 10:45. The tick at 10:46 then starts the poll, though 10:46 itself does not match.
  TickAt(10, 30);
  TickAt(10, 31);
  TickAt(10, 45);
  EXPECT_TRUE(engine.polls.empty());
  engine.pollRunning = FALSE;
  TickAt(10, 46);
  ASSERT_EQ(engine.polls.size(), 1u);
  EXPECT_TRUE(engine.polls[0].automatic);
  TickAt(10, 47);
  EXPECT_EQ(engine.polls.size(), 1u);
}

TEST_F(Timer1Test, NoMarkedCalculatorStartsNothingAndSaysNothing) {
  for (COUNTER_RECORD& c : disk.config.m_Counters) c.AutoQueryProp.bAutoPoll = FALSE;
  TickAt(10, 30);
  TickAt(10, 31);
  EXPECT_TRUE(engine.calls.empty());
  EXPECT_TRUE(messages.shown.empty());
  // The due is used up even though nobody was there to poll; left standing, it would start a poll
  // as soon as a calculator was marked later.
  EXPECT_FALSE(control.Schedule().IsDue());
}

TEST_F(Timer1Test, AFailedStartShowsOneBoxWhileTheTimerTicksOnUnderIt) {
  engine.pollStarts = FALSE;
  int nested = 0;
  // The box runs the event loop: timer 1 ticks three more times under it.
  messages.onShow = [&] {
    // These ticks fall in the matching minute again. If one of them tried to start and showed a
    // box, that box would run this hook again without end.
    for (int s = 1; s <= 3; ++s, ++nested) TickAt(10, 30, static_cast<WORD>(s));
  };
  TickAt(10, 30, 0);
  EXPECT_EQ(nested, 3);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "Ошибка запуска автоматического опроса!");
  EXPECT_EQ(messages.shown[0].type, MB_OK | MB_ICONERROR);
  // The fake records the attempt although it fails, so a count of 1 shows that the nested ticks
  // made no second attempt.
  EXPECT_EQ(engine.polls.size(), 1u);
  messages.onShow = nullptr;
  TickAt(10, 31);
  EXPECT_EQ(messages.shown.size(), 1u) << "the next start waits for the next matching minute";
}

TEST_F(Timer1Test, TwoServerCalculatorsOnOneChannelRefuseTheAutomaticPollWithOneMessage) {
  // Neither server record is marked for automatic polls, yet the pair that shares port 6000 stops
  // the start, before the engine gets a poll.
  disk.Add(Counter("Сервер А", 2, CONNECT_TCP_SERVER, 6000));
  disk.Add(Counter("Сервер Б", 2, CONNECT_TCP_SERVER, 6000));
  messages.onShow = [&] { TickAt(10, 30, 30); };
  TickAt(10, 30);
  EXPECT_TRUE(engine.polls.empty());
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].caption, "Ошибка запуска опроса");
  EXPECT_EQ(messages.shown[0].text,
            "В свойствах вычислителей \"Сервер А\" и \"Сервер Б\" указан общий канал связи. \r\n"
            "Настройте независимые каналы связи для данных вычислителей!");
}

TEST_F(Timer1Test, AutomaticPollsOffFreezeTheDueUntilTheyAreOnAgain) {
  engine.pollRunning = TRUE;
  TickAt(10, 30);
  engine.pollRunning = FALSE;
  engine.settings.m_bAutoPollEnabled = FALSE;
  TickAt(10, 31);
  TickAt(12, 0);
  EXPECT_TRUE(engine.polls.empty());
  engine.settings.m_bAutoPollEnabled = TRUE;
  // 12:01 does not match 10:30, so this start comes from the due that was set at 10:30 and kept
  // while automatic polls were off.
  TickAt(12, 1);
  EXPECT_EQ(engine.polls.size(), 1u);
}

}  // namespace
