/*
 * Drives the monitoring model from the values it shows, through its refusals, to the settings it
 * stores. A model is built from a mode and a settings record, the setters change the model, and Ok
 * checks the entries before anything is put in force. The period is checked in both modes; a
 * shared channel or too many monitored calculators matters only while connections are kept.
 * Refusals arrive as boxes recorded by the fake host, and after each one both the program's
 * settings and the engine's must still hold their old values.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/text/Cp1251.h"
#include "program/shell/settings/MonitoringModel.h"
#include "tests/shell/settings/SettingsTestSupport.h"

using settingstest::SettingsFixture;

namespace {

// Every record uses RS232, so the port alone decides whether two calculators share a channel.
COUNTER_RECORD Monitored(WORD id, const char* utf8Name, BYTE port, BOOL enabled = TRUE) {
  COUNTER_RECORD r{};
  r.wCounterId = id;
  r.wGroupId = 1;
  r.DeviceProp.wDeviceType = 2;
  std::string name;
  cp1251::FromUtf8(utf8Name, name);
  CopyText(r.DeviceProp.szDescription, name.c_str());
  r.DeviceProp.ConnectionProp.wConnectType = CONNECT_RS232;
  r.DeviceProp.ConnectionProp.byPort = port;
  r.MonitorProp.bEnabled = enabled;
  return r;
}

// Names the two calculators on port 1 and leaves out the one on port 2. The comparison is exact,
// including the blank before the line break.
const char kShared[] =
    "В свойствах вычислителей \"Котельная 1\" и \"Котельная 3\" указан общий канал связи. \r\n"
    "Установите флажок \"Разрывать соединение после каждого цикла опроса\" или настройте независимые каналы связи!";
const char kTooMany[] =
    "Количество вычислителей, которые должны участвовать в мониторинге,\r\n"
    "превышает максимальное количество параллельных соединений при мониторинге. \r\n"
    "Увеличьте количество параллельных соединений в меню \"Настройка\"->\"Параметры связи\"\r\n"
    "или установите флажок \"Разрывать соединение после каждого цикла опроса\"\r\n";

}  // namespace

TEST(MonitoringModel, CaptionsAndBoxesPerModeAndStoredPeriod) {
  struct Case {
    int mode;
    DWORD period;
    BOOL keep;
    int minutes, seconds;
    const char* title;
    const char* ok;
  };
  // The period is split into whole minutes and the rest: 125 gives 2 and 5. 3600 gives 60 and 0,
  // so 60 is still a listed minute, while 3661 would need 61 and gives -1 with the second still
  // shown.
  const Case cases[] = {
      {0, 60, TRUE, 1, 0, "Настройка мониторинга", "OK"},
      {1, 3600, FALSE, 60, 0, "Запуск мониторинга", "Запуск"},
      {0, 125, TRUE, 2, 5, "Настройка мониторинга", "OK"},
      // Beyond the minutes the box lists: no choice.
      {1, 3661, TRUE, -1, 1, "Запуск мониторинга", "Запуск"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.period);
    PROGRAM_SETTINGS s;
    s.m_nMonitorPeriod = c.period;
    s.m_bKeepMonitorConnections = c.keep;
    s.m_bMonitorAutostart = TRUE;
    CMonitoringModel m(c.mode, s);
    EXPECT_EQ(cp1251::ToUtf8(m.Title()), c.title);
    EXPECT_EQ(cp1251::ToUtf8(m.OkText()), c.ok);
    EXPECT_EQ(m.Minutes(), c.minutes);
    EXPECT_EQ(m.Seconds(), c.seconds);
    // The box has the opposite sense of the stored flag, so a swapped sign would show up in the
    // rows with either value.
    EXPECT_EQ(m.BreakConnections(), !c.keep);
    EXPECT_TRUE(m.Autostart());
  }
}

class MonitoringOk : public SettingsFixture {};

TEST_F(MonitoringOk, ThePeriodMustLieWithinFourSecondsAndAnHour) {
  struct Case {
    int minutes, seconds;
    bool accepted;
  };
  // Both ends are included: 0:04 and 60:00 pass, 60:05 makes 3605 and fails. In {1, -1} the sum
  // would be 59, which is in range, so that refusal must come from the missing choice of seconds.
  const Case cases[] = {{0, 3, false},  {0, 4, true},    {60, 0, true},  {60, 5, false},
                        {59, 59, true}, {-1, 10, false}, {1, -1, false}, {0, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.minutes << ":" << c.seconds);
    // An accepted row leaves its own period behind, and the refused rows check for 60, so each
    // pass starts from it again.
    Settings().m_nMonitorPeriod = 60;
    CMonitoringModel m(1, Settings());
    m.SetMinutes(c.minutes);
    m.SetSeconds(c.seconds);
    EXPECT_EQ(m.Ok(host), c.accepted);
    if (c.accepted) {
      EXPECT_TRUE(host.shown.empty());
      EXPECT_EQ(Settings().m_nMonitorPeriod, static_cast<DWORD>(c.minutes * 60 + c.seconds));
      EXPECT_EQ(EngineSettings().m_nMonitorPeriod, Settings().m_nMonitorPeriod);
    } else {
      // Fatal, because the lines below index the first box.
      ASSERT_EQ(host.shown.size(), 1u);
      // The period's refusal keeps the product name whatever the mode.
      EXPECT_EQ(host.shown[0].text, "Период опроса должен быть в диапазоне от 4 до 3600 с!");
      EXPECT_EQ(host.shown[0].caption, "Orvisto");
      EXPECT_EQ(host.shown[0].type, MB_OK | MB_ICONERROR);
      EXPECT_EQ(Settings().m_nMonitorPeriod, 60u);
    }
    // The host outlives the pass; a box left here would fail the next row's check.
    host.shown.clear();
  }
}

TEST_F(MonitoringOk, KeptConnectionsAreRefusedForASharedChannelOrTooManyCalculators) {
  struct Case {
    const char* name;
    int mode;
    std::vector<COUNTER_RECORD> counters;
    DWORD parallel;
    const char* text;  // nullptr: accepted
    const char* caption;
  };
  std::vector<COUNTER_RECORD> eleven;
  // Each of the eleven has its own port, so only their number can cause a refusal.
  for (WORD i = 1; i <= 11; ++i) eleven.push_back(Monitored(i, "Узел", static_cast<BYTE>(i)));
  const Case cases[] = {
      {"shared port, settings",
       0,
       {Monitored(1, "Котельная 1", 1), Monitored(2, "Котельная 2", 2), Monitored(3, "Котельная 3", 1)},
       10,
       kShared,
       "Ошибка настройки мониторинга"},
      {"shared port, start",
       1,
       {Monitored(1, "Котельная 1", 1), Monitored(2, "Котельная 2", 2), Monitored(3, "Котельная 3", 1)},
       10,
       kShared,
       "Ошибка запуска мониторинга"},
      // A calculator that is not monitored takes no part.
      {"shared with an unmonitored one",
       0,
       {Monitored(1, "Котельная 1", 1), Monitored(2, "Котельная 2", 1, FALSE)},
       10,
       nullptr,
       nullptr},
      {"eleven over ten", 0, eleven, 10, kTooMany, "Ошибка настройки мониторинга"},
      {"eleven within eleven", 1, eleven, 11, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture's configuration lasts through the loop, so the calculators of the previous row
    // are dropped first.
    Config().m_Counters.clear();
    for (const auto& r : c.counters) AddCounter(r);
    Settings().m_nMonitorParallel = c.parallel;
    Settings().m_bKeepMonitorConnections = TRUE;
    Settings().m_nMonitorPeriod = 30;
    // Brings the engine to the same starting point. An accepted row leaves 90 in it, and the check
    // after a refusal expects 30.
    host.Engine().ApplySettings(Settings());
    CMonitoringModel m(c.mode, Settings());
    // Only the minutes change. The stored 30 seconds stay in the model, which gives 1:30, or 90
    // seconds, on success.
    m.SetMinutes(1);
    ASSERT_FALSE(m.BreakConnections());
    if (!c.text) {
      EXPECT_TRUE(m.Ok(host));
      EXPECT_TRUE(host.shown.empty());
      EXPECT_EQ(Settings().m_nMonitorPeriod, 90u);
      continue;
    }
    EXPECT_FALSE(m.Ok(host));
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].text, c.text);
    EXPECT_EQ(host.shown[0].caption, c.caption);
    // Unlike the refusal of the period, this box has no error icon, and its caption depends on the
    // mode.
    EXPECT_EQ(host.shown[0].type, MB_OK);
    EXPECT_EQ(Settings().m_nMonitorPeriod, 30u);
    EXPECT_EQ(EngineSettings().m_nMonitorPeriod, 30u);
    host.shown.clear();
    // Connections broken after every cycle let the same settings pass.
    m.SetBreakConnections(true);
    // The same model is used again: a refusal must keep its entries, so the 90 seconds set earlier
    // are stored now.
    EXPECT_TRUE(m.Ok(host));
    EXPECT_TRUE(host.shown.empty());
    EXPECT_FALSE(Settings().m_bKeepMonitorConnections);
    EXPECT_FALSE(EngineSettings().m_bKeepMonitorConnections);
    EXPECT_EQ(Settings().m_nMonitorPeriod, 90u);
  }
}

TEST_F(MonitoringOk, StoresTheThreeSettingsInTheRowAndTheEngine) {
  CMonitoringModel m(0, Settings());
  m.SetMinutes(2);
  m.SetSeconds(0);
  m.SetBreakConnections(true);
  m.SetAutostart(true);
  ASSERT_TRUE(m.Ok(host));
  // Read back from the database, which shows that the values were saved and not just changed in
  // memory.
  const PROGRAM_SETTINGS back = Reloaded();
  EXPECT_EQ(back.m_nMonitorPeriod, 120u);
  EXPECT_FALSE(back.m_bKeepMonitorConnections);
  EXPECT_TRUE(back.m_bMonitorAutostart);
  const PROGRAM_SETTINGS engine = EngineSettings();
  EXPECT_EQ(engine.m_nMonitorPeriod, 120u);
  EXPECT_FALSE(engine.m_bKeepMonitorConnections);
  EXPECT_TRUE(engine.m_bMonitorAutostart);
}
