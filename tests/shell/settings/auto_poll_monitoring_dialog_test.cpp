/*
 * Drives the automatic poll and monitoring dialogs through their Qt widgets, found by control id,
 * where 1 is the OK button and 2 is Cancel. Some tests build a dialog directly on a model and
 * click it. Others call the Run commands, which block in a modal loop, so the clicks are queued
 * with WhenShown beforehand. The outcome is read from the shared fixture: its configuration, its
 * engine, the database loaded again and the recorded boxes.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "program/shell/settings/AutoPollDialog.h"
#include "program/shell/settings/MonitoringDialog.h"
#include "program/shell/settings/SettingsCommands.h"
#include "tests/shell/settings/DialogTestSupport.h"

using dialogtest::DialogFixture;
using dialogtest::Find;
using settingstest::Schedule;

class AutoPollDialog : public DialogFixture {};

// The radio buttons are 7058 for daily, 1089 for monthly and 1090 for hourly. The lists are 7036
// for the day, 7037 for the hour and 7053 for the minute, and check box 1010 switches the poll on.
TEST_F(AutoPollDialog, OpensOnTheStoredScheduleWithTheLayoutOfItsPeriod) {
  struct Case {
    const char* name;
    BOOL enabled;
    SYSTEMTIME time;
    int radio;
    QString day, hour, minute;
    bool hourShown;
  };
  // List texts have two digits, and a schedule without a day leaves the day text empty. The hourly
  // row still expects "00" in the hour list, which is hidden but keeps its choice.
  const Case cases[] = {
      {"daily", TRUE, Schedule(0, 2, 30), 7058, "", "02", "30", true},
      {"monthly", TRUE, Schedule(15, 23, 5), 1089, "15", "23", "05", true},
      {"hourly", TRUE, Schedule(255, 0, 15), 1090, "", "00", "15", false},
      {"off", FALSE, Schedule(1, 8, 0), 1089, "01", "08", "00", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Settings().m_bAutoPollEnabled = c.enabled;
    Settings().m_AutoPollTime = c.time;
    Settings().m_bAutoPollMaximize = TRUE;
    CAutoPollModel model(Settings());
    CAutoPollDialog dialog(model, host, nullptr);
    Screenshot(&dialog, std::string("7006_") + c.name);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Настройка автоматического опроса"));
    EXPECT_EQ(Find<QCheckBox>(&dialog, 1010)->isChecked(), c.enabled != 0);
    EXPECT_TRUE(Find<QCheckBox>(&dialog, 1011)->isChecked());
    EXPECT_TRUE(Find<QRadioButton>(&dialog, c.radio)->isChecked());
    EXPECT_EQ(Find<QComboBox>(&dialog, 7036)->currentText(), c.day);
    EXPECT_EQ(Find<QComboBox>(&dialog, 7037)->currentText(), c.hour);
    EXPECT_EQ(Find<QComboBox>(&dialog, 7053)->currentText(), c.minute);
    // Qt reports a child of a hidden window as not visible, so the rows that expect the hour also
    // need the dialog itself to be shown by now.
    EXPECT_EQ(Find<QComboBox>(&dialog, 7037)->isVisible(), c.hourShown);
    EXPECT_EQ(Find<QLabel>(&dialog, 7055)->isVisible(), c.hourShown);
    EXPECT_EQ(Find<QRadioButton>(&dialog, 1090)->isEnabled(), c.enabled != 0);
    EXPECT_EQ(Find<QComboBox>(&dialog, 7053)->isEnabled(), c.enabled != 0);
    // The day needs both the switch and the monthly period: the last case is monthly but off, so
    // its day is disabled.
    EXPECT_EQ(Find<QComboBox>(&dialog, 7036)->isEnabled(), c.enabled && c.radio == 1089);
  }
}

// One dialog goes through a refused OK and then an accepted one, which shows that a refusal leaves
// it usable and changes nothing.
TEST_F(AutoPollDialog, ClicksFollowTheModelAndOkPutsTheScheduleInForce) {
  std::vector<BOOL> tray;
  host.setTrayIcon = [&](BOOL on) { tray.push_back(on); };
  CAutoPollModel model(Settings());
  CAutoPollDialog dialog(model, host, nullptr);
  dialog.show();
  // A click toggles the box. The settings start with the poll off, so this one switches it on and
  // enables the period buttons.
  Find<QCheckBox>(&dialog, 1010)->click();
  EXPECT_TRUE(Find<QRadioButton>(&dialog, 7058)->isEnabled());
  Find<QRadioButton>(&dialog, 1090)->click();
  EXPECT_FALSE(Find<QComboBox>(&dialog, 7037)->isVisible());
  Find<QRadioButton>(&dialog, 1089)->click();
  EXPECT_TRUE(Find<QComboBox>(&dialog, 7037)->isVisible());
  EXPECT_TRUE(Find<QComboBox>(&dialog, 7036)->isEnabled());
  // Monthly without a day is refused and the dialog stays open.
  Find<QComboBox>(&dialog, 7036)->setCurrentIndex(-1);
  Find<QPushButton>(&dialog, 1)->click();
  EXPECT_EQ(dialogtest::ShownTexts(boxes),
            std::vector<std::string>{"Некорректно задано время автоматического опроса!"});
  EXPECT_EQ(boxes.Shown()[0].caption, "Orvisto");
  EXPECT_EQ(boxes.Shown()[0].type, MB_OK | MB_ICONERROR);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_FALSE(Settings().m_bAutoPollEnabled);
  // The day list starts at 1 and the other two at 0, so indexes 4, 8 and 30 give day 5 at 8:30.
  Find<QComboBox>(&dialog, 7036)->setCurrentIndex(4);
  Find<QComboBox>(&dialog, 7037)->setCurrentIndex(8);
  Find<QComboBox>(&dialog, 7053)->setCurrentIndex(30);
  Find<QCheckBox>(&dialog, 1011)->click();
  Find<QPushButton>(&dialog, 1)->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(SameRecord(Settings().m_AutoPollTime, Schedule(5, 8, 30)));
  EXPECT_FALSE(Settings().m_bAutoPollMaximize);
  EXPECT_TRUE(EngineSettings().m_bAutoPollEnabled);
  EXPECT_TRUE(SameRecord(Reloaded().m_AutoPollTime, Schedule(5, 8, 30)));
  // Exactly one call: the refused OK before must not have touched the icon.
  EXPECT_EQ(tray, std::vector<BOOL>{TRUE});
}

TEST_F(AutoPollDialog, TheCommandShowsTheIconAfterOkAndCancelChangesNothing) {
  std::vector<BOOL> tray;
  host.setTrayIcon = [&](BOOL on) { tray.push_back(on); };
  // Has to be queued before the command, which does not return until its dialog closes. The zero
  // timer then fires inside the dialog's event loop.
  dialogtest::WhenShown([](QDialog* d) {
    Find<QCheckBox>(d, 1010)->click();
    Find<QPushButton>(d, 2)->click();
  });
  EXPECT_FALSE(RunAutoPollSettings(host));
  EXPECT_TRUE(tray.empty());
  EXPECT_FALSE(Settings().m_bAutoPollEnabled);
  dialogtest::WhenShown([](QDialog* d) {
    // The check made before Cancel was not kept, so the second dialog opens with the poll off and
    // this click switches it on again.
    Find<QCheckBox>(d, 1010)->click();
    Find<QRadioButton>(d, 1090)->click();
    Find<QComboBox>(d, 7053)->setCurrentIndex(15);
    Find<QPushButton>(d, 1)->click();
  });
  EXPECT_TRUE(RunAutoPollSettings(host));
  EXPECT_EQ(tray, std::vector<BOOL>{TRUE});
  EXPECT_TRUE(SameRecord(EngineSettings().m_AutoPollTime, Schedule(255, 0, 15)));
}

class MonitoringDialog : public DialogFixture {};

// The period is kept in seconds and shown in two lists: 125 is 2 minutes in list 1032 and 5
// seconds in list 1031. Box 1035 is the inverse of m_bKeepMonitorConnections, so FALSE shows it
// checked.
TEST_F(MonitoringDialog, EachModeHasItsTitleAndOkTextAndOpensOnTheSettings) {
  Settings().m_nMonitorPeriod = 125;
  Settings().m_bKeepMonitorConnections = FALSE;
  Settings().m_bMonitorAutostart = TRUE;
  struct Case {
    int mode;
    const char* title;
    const char* ok;
  };
  const Case cases[] = {{0, "Настройка мониторинга", "OK"}, {1, "Запуск мониторинга", "Запуск"}};
  for (const auto& c : cases) {
    CMonitoringModel model(c.mode, Settings());
    CMonitoringDialog dialog(model, host, nullptr);
    Screenshot(&dialog, "168_mode" + std::to_string(c.mode));
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.title));
    EXPECT_EQ(Find<QPushButton>(&dialog, 1)->text(), QString::fromUtf8(c.ok));
    EXPECT_EQ(Find<QComboBox>(&dialog, 1032)->currentText(), "02");
    EXPECT_EQ(Find<QComboBox>(&dialog, 1031)->currentText(), "05");
    EXPECT_EQ(Find<QComboBox>(&dialog, 1032)->count(), 61);
    EXPECT_TRUE(Find<QCheckBox>(&dialog, 1035)->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(&dialog, 1036)->isChecked());
  }
}

// Both devices are enabled for monitoring on RS485 port 3. That is refused while connections are
// kept open and accepted once box 1035 says to break them.
TEST_F(MonitoringDialog, TheStartModeRefusesASharedChannelUntilConnectionsAreBroken) {
  for (WORD id : {1, 2}) {
    COUNTER_RECORD r{};
    r.wCounterId = id;
    CopyText(r.DeviceProp.szDescription, id == 1 ? "A" : "B");
    r.DeviceProp.ConnectionProp.wConnectType = CONNECT_RS485;
    r.DeviceProp.ConnectionProp.byPort = 3;
    r.MonitorProp.bEnabled = TRUE;
    config.m_Counters.push_back(r);
  }
  dialogtest::WhenShown([this](QDialog* d) {
    Find<QPushButton>(d, 1)->click();
    // A failed ASSERT leaves this lambda alone, not the test. WhenShown then rejects the dialog,
    // so the command below still returns.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(cp1251::ToUtf8(boxes.Shown()[0].caption), "Ошибка запуска мониторинга");
    // Compares the start of the message and leaves the rest of its text open.
    EXPECT_EQ(
        cp1251::ToUtf8(boxes.Shown()[0].text).rfind("В свойствах вычислителей \"A\" и \"B\" указан общий канал", 0),
        0u);
    EXPECT_TRUE(d->isVisible());
    Find<QCheckBox>(d, 1035)->click();
    // Sets the seconds to 10. With the 1 minute that the other list already holds this gives the
    // 70 expected after the reload.
    Find<QComboBox>(d, 1031)->setCurrentIndex(10);
    Find<QPushButton>(d, 1)->click();
  });
  EXPECT_TRUE(RunMonitoringSettings(host, 1));
  // Still the one box from the first click, so the second OK passed without a message.
  EXPECT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(Reloaded().m_nMonitorPeriod, 70u);
  EXPECT_FALSE(EngineSettings().m_bKeepMonitorConnections);
  dialogtest::WhenShown([](QDialog* d) { Find<QPushButton>(d, 2)->click(); });
  EXPECT_FALSE(RunMonitoringSettings(host, 1));
}
