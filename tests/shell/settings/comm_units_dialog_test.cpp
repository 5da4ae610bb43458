/*
 * Checks the communication parameters and units dialogs, first built on a model to compare the
 * texts of their lists, then run through their commands. A command returns true when OK has
 * changed something and false after Cancel, and for units also after an OK without a difference.
 * Accepted values must reach the configuration, the engine and the database file alike. The two
 * dialogs reuse control ids 1040 to 1042 for different lists, so an id has a meaning only within
 * its dialog.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>

#include "program/shell/settings/CommParamsDialog.h"
#include "program/shell/settings/SettingsCommands.h"
#include "program/shell/settings/UnitsDialog.h"
#include "tests/shell/settings/DialogTestSupport.h"

using dialogtest::DialogFixture;
using dialogtest::Find;

class CommParamsDialog : public DialogFixture {};

// Each stored number must open as the matching text, and a list left without a choice must refuse
// OK and keep the dialog open until it is set.
TEST_F(CommParamsDialog, OpensOnTheSettingsAndOkStoresTheBoxes) {
  Settings().m_nPollAttempts = 5;
  Settings().m_nMonitorAttempts = 4;
  Settings().m_nPollTimeout = 20;
  Settings().m_nMonitorTimeout = 60;
  Settings().m_nPollParallel = 1;
  Settings().m_nMonitorParallel = 100;
  CCommParamsModel model(Settings());
  CCommParamsDialog dialog(model, host, nullptr);
  Screenshot(&dialog, "178");
  EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Параметры связи"));
  const std::pair<int, QString> shown[] = {{1039, "5"}, {1041, "20"}, {1040, "60"}, {1043, "1"}, {1042, "100"}};
  for (const auto& [id, text] : shown) EXPECT_EQ(Find<QComboBox>(&dialog, id)->currentText(), text) << id;
  EXPECT_EQ(Find<QComboBox>(&dialog, 1039)->count(), 9);
  EXPECT_EQ(Find<QComboBox>(&dialog, 1041)->count(), 6);
  EXPECT_EQ(Find<QComboBox>(&dialog, 1042)->count(), 100);
  dialog.show();
  Find<QComboBox>(&dialog, 1043)->setCurrentIndex(-1);
  Find<QPushButton>(&dialog, 1)->click();
  EXPECT_EQ(dialogtest::ShownTexts(boxes),
            std::vector<std::string>{"Некорректное максимальное количество параллельных соединений при опросе!"});
  EXPECT_TRUE(dialog.isVisible());
  // This list starts at 1, so index 19 is 20 connections. The timeout list goes in tens, so index
  // 0 on the next line is 10.
  Find<QComboBox>(&dialog, 1043)->setCurrentIndex(19);
  Find<QComboBox>(&dialog, 1040)->setCurrentIndex(0);
  Find<QPushButton>(&dialog, 1)->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The same values are expected in all three places. The monitoring attempts were set to 4 above
  // and come back as 1, although the test touches no list for them.
  for (const PROGRAM_SETTINGS& s : {Settings(), EngineSettings(), Reloaded()}) {
    EXPECT_EQ(s.m_nPollAttempts, 5u);
    EXPECT_EQ(s.m_nMonitorAttempts, 1u);
    EXPECT_EQ(s.m_nMonitorTimeout, 10u);
    EXPECT_EQ(s.m_nPollParallel, 20u);
  }
}

class UnitsDialog : public DialogFixture {};

// The heat unit is list 1042, the gas volume 1040 and the standard gas volume 1041, and the stored
// unit is the index in its list.
TEST_F(UnitsDialog, TheCommandReportsChangedOnlyWhenAUnitDiffers) {
  // Set in memory alone. It reaches the file with the row that the later heat unit change saves,
  // which is why the reload can expect 1.
  Settings().wGasVolumeUnit = 1;
  {
    CUnitsModel model(Settings());
    CUnitsDialog dialog(model, host, nullptr);
    Screenshot(&dialog, "180");
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Единицы измерения"));
    EXPECT_EQ(Find<QComboBox>(&dialog, 1042)->currentText(), QString::fromUtf8("Гкал (Гкал/ч)"));
    EXPECT_EQ(Find<QComboBox>(&dialog, 1040)->currentText(), QString::fromUtf8("тыс. куб. м"));
    EXPECT_EQ(Find<QComboBox>(&dialog, 1041)->currentText(), QString::fromUtf8("куб. м"));
  }
  // OK with nothing changed closes the dialog, but the command must report false.
  dialogtest::WhenShown([](QDialog* d) { Find<QPushButton>(d, 1)->click(); });
  EXPECT_FALSE(RunUnitsSettings(host));
  dialogtest::WhenShown([](QDialog* d) {
    Find<QComboBox>(d, 1042)->setCurrentIndex(0);
    Find<QPushButton>(d, 1)->click();
  });
  EXPECT_TRUE(RunUnitsSettings(host));
  EXPECT_EQ(EngineSettings().wHeatUnit, 0);
  EXPECT_EQ(Reloaded().wHeatUnit, 0);
  EXPECT_EQ(Reloaded().wGasVolumeUnit, 1);
  // Cancel drops a choice already made in the list, so the standard gas volume unit stays 0.
  dialogtest::WhenShown([](QDialog* d) {
    Find<QComboBox>(d, 1041)->setCurrentIndex(1);
    Find<QPushButton>(d, 2)->click();
  });
  EXPECT_FALSE(RunUnitsSettings(host));
  EXPECT_EQ(Settings().wStdGasVolumeUnit, 0);
}

// The attempts start at 3. Choosing index 0, which is 1 attempt, must leave the 3 after Cancel and
// reach both the file and the engine after OK.
TEST_F(CommParamsDialog, TheCommandSavesOnOkAndCancelLeavesTheSettings) {
  dialogtest::WhenShown([](QDialog* d) {
    Find<QComboBox>(d, 1039)->setCurrentIndex(0);
    Find<QPushButton>(d, 2)->click();
  });
  EXPECT_FALSE(RunCommParams(host));
  EXPECT_EQ(Settings().m_nPollAttempts, 3u);
  dialogtest::WhenShown([](QDialog* d) {
    Find<QComboBox>(d, 1039)->setCurrentIndex(0);
    Find<QPushButton>(d, 1)->click();
  });
  EXPECT_TRUE(RunCommParams(host));
  EXPECT_EQ(Reloaded().m_nPollAttempts, 1u);
  EXPECT_EQ(EngineSettings().m_nPollAttempts, 1u);
}
