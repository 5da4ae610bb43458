/*
 * Checks the automatic poll settings model without a window, from the stored schedule to the list
 * indexes and box states, and back. The schedule sits in a SYSTEMTIME whose day tells the period:
 * 0 is daily, 1 to 28 monthly and 255 hourly. The first two tests build the model on a local
 * settings record and read its layout. The AutoPollOk tests build it on the fixture's
 * configuration and call Ok with the fake host, then compare the configuration, the engine, the
 * reloaded database and the recorded boxes and tray calls.
 */
#include <gtest/gtest.h>

#include "program/shell/settings/AutoPollModel.h"
#include "tests/shell/settings/SettingsTestSupport.h"

using settingstest::Schedule;
using settingstest::SettingsFixture;
using P = CAutoPollModel::PERIOD;

namespace {

// The one text expected for all refused cases. The fake host turns box texts into UTF-8 before it
// records them, so they compare with this literal directly.
const char kRefusal[] = "Некорректно задано время автоматического опроса!";

}  // namespace

// A day becomes a list index one lower, so day 28 is index 27 and day 1 is index 0, while hours
// and minutes are their own indexes. Daily and hourly schedules have no day to choose, which gives
// -1.
TEST(AutoPollModel, OpensOnTheStoredScheduleAndLaysOutEachPeriod) {
  struct Case {
    const char* name;
    SYSTEMTIME time;
    BOOL enabled;
    P period;
    int day, hour, minute;
    bool periodEnabled, dayEnabled, hourVisible, hourEnabled, minuteEnabled;
  };
  // The flags follow from the period and the switch together. Hourly hides the hour, monthly alone
  // opens the day box, and switching off disables the boxes but leaves the period, the choices and
  // the visibility of the hour as they were.
  const Case cases[] = {
      {"daily", Schedule(0, 2, 30), TRUE, P::PERIOD_DAILY, -1, 2, 30, true, false, true, true, true},
      {"monthly", Schedule(28, 23, 59), TRUE, P::PERIOD_MONTHLY, 27, 23, 59, true, true, true, true, true},
      {"monthly day 1", Schedule(1, 0, 0), TRUE, P::PERIOD_MONTHLY, 0, 0, 0, true, true, true, true, true},
      {"hourly", Schedule(255, 0, 15), TRUE, P::PERIOD_HOURLY, -1, 0, 15, true, false, false, false, true},
      // Values the lists do not hold leave their boxes without a choice.
      {"day 29, hour 24, minute 60", Schedule(29, 24, 60), TRUE, P::PERIOD_MONTHLY, -1, -1, -1, true, true, true, true,
       true},
      {"switched off", Schedule(5, 8, 0), FALSE, P::PERIOD_MONTHLY, 4, 8, 0, false, false, true, false, false},
      {"switched off hourly", Schedule(255, 0, 1), FALSE, P::PERIOD_HOURLY, -1, 0, 1, false, false, false, false,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PROGRAM_SETTINGS s;
    s.m_bAutoPollEnabled = c.enabled;
    s.m_AutoPollTime = c.time;
    s.m_bAutoPollMaximize = FALSE;
    CAutoPollModel m(s);
    EXPECT_EQ(m.Enabled(), c.enabled != 0);
    EXPECT_FALSE(m.Maximize());
    EXPECT_EQ(m.Period(), c.period);
    EXPECT_EQ(m.Day(), c.day);
    EXPECT_EQ(m.Hour(), c.hour);
    EXPECT_EQ(m.Minute(), c.minute);
    EXPECT_EQ(m.PeriodEnabled(), c.periodEnabled);
    EXPECT_EQ(m.DayEnabled(), c.dayEnabled);
    EXPECT_EQ(m.HourVisible(), c.hourVisible);
    EXPECT_EQ(m.HourEnabled(), c.hourEnabled);
    EXPECT_EQ(m.MinuteEnabled(), c.minuteEnabled);
  }
}

// The period can change while the box is clear, and the layout has to follow the new one when it
// is checked again. The schedule opens as monthly on day 10, so hourly chosen in between must
// leave the day disabled and the hour hidden, and going back to monthly must bring both back.
TEST(AutoPollModel, CheckingTheBoxAgainRestoresTheLayoutOfTheChosenPeriod) {
  PROGRAM_SETTINGS s;
  s.m_bAutoPollEnabled = TRUE;
  s.m_AutoPollTime = Schedule(10, 1, 1);
  CAutoPollModel m(s);
  m.SetEnabled(false);
  EXPECT_FALSE(m.PeriodEnabled() || m.DayEnabled() || m.HourEnabled() || m.MinuteEnabled());
  m.SetPeriod(P::PERIOD_HOURLY);
  m.SetEnabled(true);
  EXPECT_TRUE(m.PeriodEnabled());
  EXPECT_FALSE(m.DayEnabled());
  EXPECT_FALSE(m.HourVisible());
  EXPECT_TRUE(m.MinuteEnabled());
  m.SetPeriod(P::PERIOD_MONTHLY);
  EXPECT_TRUE(m.DayEnabled() && m.HourVisible() && m.HourEnabled());
}

class AutoPollOk : public SettingsFixture {};

// Ok checks just the boxes that the period uses. Hourly with day index 4, hour 7 and minute 15 is
// stored as 255, 0, 15, and monthly with index 27 as day 28. A used box with -1 or a value past
// its list refuses the whole schedule.
TEST_F(AutoPollOk, ReadsTheScheduleOrRefusesItAndStaysOpen) {
  struct Case {
    const char* name;
    P period;
    int day, hour, minute;
    bool accepted;
    SYSTEMTIME time;
  };
  const Case cases[] = {
      {"hourly at minute 15", P::PERIOD_HOURLY, 4, 7, 15, true, Schedule(255, 0, 15)},
      {"hourly ignores an hour box without a choice", P::PERIOD_HOURLY, -1, -1, 0, true, Schedule(255, 0, 0)},
      {"daily ignores the day box", P::PERIOD_DAILY, 12, 23, 59, true, Schedule(0, 23, 59)},
      {"monthly on day 28", P::PERIOD_MONTHLY, 27, 0, 0, true, Schedule(28, 0, 0)},
      {"hour of 24", P::PERIOD_DAILY, -1, 24, 0, false, {}},
      {"hour without a choice", P::PERIOD_MONTHLY, 0, -1, 0, false, {}},
      {"empty minute", P::PERIOD_DAILY, -1, 3, -1, false, {}},
      {"minute of 60", P::PERIOD_HOURLY, -1, 0, 60, false, {}},
      // A monthly schedule without its day would poll every day.
      {"monthly without a day", P::PERIOD_MONTHLY, -1, 3, 0, false, {}},
      {"monthly day 29", P::PERIOD_MONTHLY, 28, 3, 0, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Begins with the poll off and a time that none of the cases expects. An accepted case must
    // therefore have written both, and a refused one can be told by the flag that is still off.
    Settings().m_bAutoPollEnabled = FALSE;
    Settings().m_AutoPollTime = Schedule(3, 3, 3);
    CAutoPollModel m(Settings());
    m.SetEnabled(true);
    m.SetPeriod(c.period);
    m.SetDay(c.day);
    m.SetHour(c.hour);
    m.SetMinute(c.minute);
    // One host serves all the cases, so the calls of the round before must not count in this one.
    host.trayCalls.clear();
    EXPECT_EQ(m.Ok(host), c.accepted);
    if (c.accepted) {
      EXPECT_TRUE(host.shown.empty());
      EXPECT_TRUE(SameRecord(m.Time(), c.time));
      EXPECT_TRUE(SameRecord(Settings().m_AutoPollTime, c.time));
      EXPECT_TRUE(SameRecord(EngineSettings().m_AutoPollTime, c.time));
      EXPECT_EQ(host.trayCalls, std::vector<BOOL>{TRUE});
    } else {
      ASSERT_EQ(host.shown.size(), 1u);
      EXPECT_EQ(host.shown[0].text, kRefusal);
      EXPECT_EQ(host.shown[0].caption, "Orvisto");
      EXPECT_EQ(host.shown[0].type, MB_OK | MB_ICONERROR);
      // The model was switched on above, but a refusal must not carry that into the configuration
      // or show the icon.
      EXPECT_FALSE(Settings().m_bAutoPollEnabled);
      EXPECT_TRUE(host.trayCalls.empty());
    }
    host.shown.clear();
  }
}

// A SYSTEMTIME is eight 16-bit fields, sixteen bytes, and a difference in a field that no box
// shows counts as a change too.
TEST_F(AutoPollOk, ChangedComparesTheFlagsAndAllSixteenBytesOfTheTime) {
  struct Case {
    const char* name;
    SYSTEMTIME stored;
    BOOL maximize;
    bool changed;
  };
  // The stored month 4 with 2:30 opens as the same daily schedule as the first row. Ok builds the
  // time anew with month 0, so the records differ although the user touched nothing.
  const Case cases[] = {
      {"same", Schedule(0, 2, 30), TRUE, false},
      {"maximise cleared", Schedule(0, 2, 30), FALSE, true},
      // The dialog writes every other field of the time as 0.
      {"stored month", {0, 4, 0, 0, 2, 30, 0, 0}, TRUE, true},
      {"stored seconds", {0, 0, 0, 0, 2, 30, 9, 0}, TRUE, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Settings().m_bAutoPollEnabled = TRUE;
    Settings().m_AutoPollTime = c.stored;
    Settings().m_bAutoPollMaximize = TRUE;
    // Written before the recorder is set, so that the statements counted below come from Ok alone.
    ASSERT_TRUE(Config().SaveSettings(PROP_ID_AUTO_QUERY));
    dbtest::StatementRecorder statements;
    Config().m_ConfigDb.SetStatementHook(&statements);
    host.trayCalls.clear();
    CAutoPollModel m(Settings());
    m.SetMaximize(c.maximize != 0);
    ASSERT_TRUE(m.Ok(host));
    // The recorder lives for one round. It is taken off here so that the next round's first save
    // does not reach it.
    Config().m_ConfigDb.SetStatementHook(nullptr);
    EXPECT_EQ(m.Changed() != 0, c.changed);
    // Without a change the caller neither saves nor touches the icon.
    EXPECT_EQ(statements.statements.empty(), !c.changed);
    EXPECT_EQ(host.trayCalls.size(), c.changed ? 1u : 0u);
  }
}

// Clearing the box is a change like any other: Ok must write the row, pass the flag to the engine
// and ask for the icon to go. The row is read back through a second configuration, so a change
// made in memory alone would fail.
TEST_F(AutoPollOk, SwitchingOffSavesTheRowAndRemovesTheIcon) {
  Settings().m_bAutoPollEnabled = TRUE;
  Settings().m_AutoPollTime = Schedule(0, 6, 0);
  CAutoPollModel m(Settings());
  m.SetEnabled(false);
  ASSERT_TRUE(m.Ok(host));
  EXPECT_EQ(host.trayCalls, std::vector<BOOL>{FALSE});
  EXPECT_FALSE(Reloaded().m_bAutoPollEnabled);
  EXPECT_FALSE(EngineSettings().m_bAutoPollEnabled);
}
