/*
 * Checks two settings models by index, with no dialog on screen. The plain tests build a model
 * straight from a settings record and read which entry or unit it shows, where -1 means no choice.
 * The Ok tests go through the fixture: they set entries, call Ok with the host, and then compare
 * the settings in memory, in the engine and as reloaded, so an accepted value has to reach all
 * three. A refusal is read from the texts the host recorded.
 */
#include <gtest/gtest.h>

#include "program/shell/settings/CommParamsModel.h"
#include "program/shell/settings/UnitsModel.h"
#include "tests/shell/settings/SettingsTestSupport.h"

using settingstest::SettingsFixture;
using B = CCommParamsModel::BOX;

TEST(CommParamsModel, EachBoxShowsItsSettingAsAnEntryOfItsList) {
  struct Case {
    DWORD attempts, pollTimeout, monitorTimeout, pollParallel, monitorParallel;
    // Expected entries in BOX order, -1 meaning no choice. Counts map to the value minus 1.
    // Timeouts go in tens and lose the remainder: 35 gives 35 / 10 - 1 = 2 and 61 still gives 5,
    // while 70 would give 6, one past the last entry.
    int entries[5];
  };
  const Case cases[] = {
      {3, 30, 30, 10, 10, {2, 2, 2, 9, 9}},
      {1, 10, 60, 1, 100, {0, 0, 5, 0, 99}},
      {9, 35, 20, 55, 2, {8, 2, 1, 54, 1}},
      // Settings the lists do not hold: no choice.
      {0, 5, 70, 0, 101, {-1, -1, -1, -1, -1}},
      {10, 0, 61, 200, 0, {-1, -1, 5, -1, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attempts);
    PROGRAM_SETTINGS s;
    s.m_nPollAttempts = c.attempts;
    s.m_nPollTimeout = c.pollTimeout;
    s.m_nMonitorTimeout = c.monitorTimeout;
    s.m_nPollParallel = c.pollParallel;
    s.m_nMonitorParallel = c.monitorParallel;
    CCommParamsModel m(s);
    for (int box = 0; box < B::BOX_COUNT; ++box) EXPECT_EQ(m.Entry(static_cast<B>(box)), c.entries[box]) << box;
  }
}

class CommParamsOk : public SettingsFixture {};

TEST_F(CommParamsOk, EveryBoxWithoutAValidEntryIsRefusedWithItsOwnTextInOrder) {
  struct Case {
    B box;
    int entry;
    const char* text;
  };
  // The entries lie just outside their lists: -1, or the first index past the end, which is 9 for
  // the attempts, 6 for the timeouts and 100 for the parallel connections.
  const Case cases[] = {
      {B::POLL_ATTEMPTS, -1, "Некорректное количество попыток установки связи при опросе!"},
      {B::POLL_ATTEMPTS, 9, "Некорректное количество попыток установки связи при опросе!"},
      {B::POLL_TIMEOUT, -1, "Некорректное время ожидания установки соединения при опросе!"},
      {B::MONITOR_TIMEOUT, 6, "Некорректное время ожидания установки соединения при мониторинге!"},
      {B::POLL_PARALLEL, -1, "Некорректное максимальное количество параллельных соединений при опросе!"},
      {B::MONITOR_PARALLEL, 100, "Некорректное максимальное количество параллельных соединений при мониторинге!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CCommParamsModel m(Settings());
    m.SetEntry(c.box, c.entry);
    // A later box without a choice does not come first.
    if (c.box + 1 < B::BOX_COUNT) m.SetEntry(static_cast<B>(c.box + 1), -1);
    EXPECT_FALSE(m.Ok(host));
    // One text is expected although the next box was emptied too, so Ok has to stop at the first
    // bad box. Taking the texts must also empty the list, or the next round would find two.
    EXPECT_EQ(host.TakeTexts(), std::vector<std::string>{c.text});
    EXPECT_EQ(Settings().m_nPollAttempts, 3u);
  }
}

TEST_F(CommParamsOk, StoresTheValuesWithOneMonitoringAttemptWhateverWasStored) {
  // A value different from the expected 1, so the check below fails if Ok leaves this field as it
  // was stored.
  Settings().m_nMonitorAttempts = 7;
  CCommParamsModel m(Settings());
  // Entries are positions, not values: 8 stands for 9 attempts, 0 for a timeout of 10, 5 for 60
  // and 99 for 100 connections.
  m.SetEntry(B::POLL_ATTEMPTS, 8);
  m.SetEntry(B::POLL_TIMEOUT, 0);
  m.SetEntry(B::MONITOR_TIMEOUT, 5);
  m.SetEntry(B::POLL_PARALLEL, 0);
  m.SetEntry(B::MONITOR_PARALLEL, 99);
  ASSERT_TRUE(m.Ok(host));
  for (const PROGRAM_SETTINGS& s : {Settings(), EngineSettings(), Reloaded()}) {
    EXPECT_EQ(s.m_nPollAttempts, 9u);
    EXPECT_EQ(s.m_nMonitorAttempts, 1u);
    EXPECT_EQ(s.m_nPollTimeout, 10u);
    EXPECT_EQ(s.m_nMonitorTimeout, 60u);
    EXPECT_EQ(s.m_nPollParallel, 1u);
    EXPECT_EQ(s.m_nMonitorParallel, 100u);
  }
}

using U = CUnitsModel::BOX;

class UnitsOk : public SettingsFixture {};

TEST_F(UnitsOk, EveryBoxNeedsAChoiceAndChangedTellsWhetherAUnitDiffers) {
  struct Case {
    int heat, gas, std;
    const char* refusal;
    bool changed;
  };
  // Changed is measured against heat 1, gas 0 and standard gas 0, set anew in each round: {1, 0,
  // 0} repeats them and {0, 0, 0} differs by heat alone. In refused rows the last value is not
  // read.
  const Case cases[] = {
      {1, 0, 0, nullptr, false},
      {0, 0, 0, nullptr, true},
      {1, 1, 1, nullptr, true},
      {-1, 0, 0, "Некорректные единицы измерения тепловой энергии!", false},
      {1, 2, 0, "Некорректные единицы измерения объема газа в рабочих условиях!", false},
      {1, 0, -1, "Некорректные единицы измерения объема газа, приведенного к стандартным условиям!", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.heat << c.gas << c.std);
    Settings().wHeatUnit = 1;
    Settings().wGasVolumeUnit = 0;
    Settings().wStdGasVolumeUnit = 0;
    // An accepted round leaves its own units in memory, database and engine, so the starting units
    // are put back in all three.
    ASSERT_TRUE(Config().SaveSettings(PROP_ID_UNITS));
    host.Engine().ApplySettings(Settings());
    CUnitsModel m(Settings());
    EXPECT_EQ(m.Unit(U::HEAT), 1);
    m.SetUnit(U::HEAT, c.heat);
    m.SetUnit(U::GAS_VOLUME, c.gas);
    m.SetUnit(U::STD_GAS_VOLUME, c.std);
    dbtest::StatementRecorder statements;
    // The recorder is a local object, so the hook comes off right after Ok. That also keeps the
    // statements of the later reload out of the record.
    Config().m_ConfigDb.SetStatementHook(&statements);
    const bool closed = m.Ok(host);
    Config().m_ConfigDb.SetStatementHook(nullptr);
    if (c.refusal) {
      EXPECT_FALSE(closed);
      EXPECT_EQ(host.TakeTexts(), std::vector<std::string>{c.refusal});
      // A refusal has to come before the first database statement, not merely undo it.
      EXPECT_TRUE(statements.statements.empty());
      continue;
    }
    ASSERT_TRUE(closed);
    EXPECT_EQ(m.Changed() != 0, c.changed);
    // Unchanged units are saved again all the same.
    EXPECT_FALSE(statements.statements.empty());
    for (const PROGRAM_SETTINGS& s : {Settings(), EngineSettings(), Reloaded()}) {
      EXPECT_EQ(s.wHeatUnit, c.heat);
      EXPECT_EQ(s.wGasVolumeUnit, c.gas);
      EXPECT_EQ(s.wStdGasVolumeUnit, c.std);
    }
  }
}

TEST(UnitsModel, AStoredUnitThatIsNotListedLeavesItsBoxWithoutAChoice) {
  PROGRAM_SETTINGS s;
  // Boxes are judged separately: heat unit 2 has no entry and gives -1, while gas unit 1 and the
  // untouched standard gas unit 0 keep their choice.
  s.wHeatUnit = 2;
  s.wGasVolumeUnit = 1;
  CUnitsModel m(s);
  EXPECT_EQ(m.Unit(U::HEAT), -1);
  EXPECT_EQ(m.Unit(U::GAS_VOLUME), 1);
  EXPECT_EQ(m.Unit(U::STD_GAS_VOLUME), 0);
}
