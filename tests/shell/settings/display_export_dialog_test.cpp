/*
 * Drives the display range and export dialogs the way a user does, finding controls by number and
 * clicking them, with button 1 as OK and 2 as Cancel. Some tests build model and dialog themselves
 * to look at the controls; others run the whole command and queue the clicks beforehand with
 * WhenShown, because the command returns its result after the dialog has closed. The host's
 * callbacks take the place of the clock, the range editor and the folder chooser. The export
 * source is a global that outlives a test, so it has to be set back to 0.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "program/shell/settings/DisplayRangeDialog.h"
#include "program/shell/settings/ExportOptionsDialog.h"
#include "program/shell/settings/SettingsCommands.h"
#include "tests/shell/settings/DialogTestSupport.h"

using dialogtest::DialogFixture;
using dialogtest::Find;

class DisplayRangeDialog : public DialogFixture {};

TEST_F(DisplayRangeDialog, RowsShowTheirRangesAndTheEditorChangesOneRowUntilOk) {
  // Records count down as the rows go down: 5, 4, 3 and 2 appear in fields 1179, 1181, 1183 and
  // 1186. Kind 5 takes its number of days from the begin day, here 90.
  ARCHIVE_RANGE& current = Settings().DisplayRanges[5].Configured;
  current.wKind = 5;
  current.stBegin.wDay = 90;
  current.stEnd.wDay = 1;
  Settings().DisplayRanges[4].Configured.wKind = 1;
  // The fields run year, month, weekday, day. For kind 1 the month counts back from the current
  // one and the day is a calendar day, so {0, 1, 0, 31} is the 31st of the previous month.
  Settings().DisplayRanges[4].Configured.stBegin = {0, 1, 0, 31, 0, 0, 0, 0};
  Settings().DisplayRanges[4].Configured.stEnd = {0, 1, 0, 31, 0, 0, 0, 0};
  Settings().DisplayRanges[3].Configured.wKind = 3;
  // Kind 4 is a range of days, which the months row cannot show, so field 1186 reports an invalid
  // range.
  Settings().DisplayRanges[2].Configured.wKind = 4;
  // 15 March 2024, 10:00; the 5 is the weekday. Ranges relative to the current date are worked out
  // from this clock.
  host.clock = [](SYSTEMTIME* t) { *t = {2024, 3, 5, 15, 10, 0, 0, 0}; };
  std::vector<DWORD> flags;
  host.editRange = [&](QUERY_PROP* prop, DWORD f) {
    flags.push_back(f);
    // Only the kind is changed and no dates are given, so the model has to derive them from the
    // earlier kind 3.
    prop->DailyRange.wKind = 0;
    return TRUE;
  };
  CDisplayRangeModel model(Settings());
  CDisplayRangeDialog dialog(model, host, nullptr);
  Screenshot(&dialog, "211");
  EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Настройка просмотра данных на дисплее"));
  const std::pair<int, const char*> rows[] = {
      {1179, " За последние 90 суток (включая текущие сутки)"},
      {1181, " с 31-го числа предыдущего месяца по 31-е число предыдущего месяца"},
      {1183, " За предыдущий месяц"},
      {1186, " Диапазон времени задан некорректно!"},
  };
  for (const auto& [id, text] : rows) {
    EXPECT_EQ(Find<QLineEdit>(&dialog, id)->text(), QString::fromUtf8(text)) << id;
    EXPECT_TRUE(Find<QLineEdit>(&dialog, id)->isReadOnly());
  }
  Find<QPushButton>(&dialog, 1177)->click();
  EXPECT_EQ(flags, std::vector<DWORD>{kEditDayRange});
  EXPECT_EQ(Find<QLineEdit>(&dialog, 1183)->text(), QString::fromUtf8(" Последний введенный диапазон дат"));
  Screenshot(&dialog, "211_last_entered");
  // The field already shows the new range, but the settings must keep kind 3 until OK.
  EXPECT_EQ(Settings().DisplayRanges[3].Configured.wKind, 3);
  Find<QPushButton>(&dialog, 1)->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  for (const PROGRAM_SETTINGS& s : {Settings(), Reloaded()}) {
    const ARCHIVE_RANGE& daily = s.DisplayRanges[3].Configured;
    EXPECT_EQ(daily.wKind, 0);
    // The previous month seen from 15 March 2024 is February of a leap year, hence day 1 to day
    // 29.
    EXPECT_EQ(daily.stBegin.wMonth, 2);
    EXPECT_EQ(daily.stBegin.wDay, 1);
    EXPECT_EQ(daily.stEnd.wDay, 29);
    // Record 1 has no row of its own and takes over the daily range.
    EXPECT_TRUE(SameRecord(s.DisplayRanges[1].Configured, daily));
  }
}

TEST_F(DisplayRangeDialog, TheCommandKeepsEveryRangeOnCancel) {
  Settings().DisplayRanges[2].Configured.wKind = 6;
  Settings().DisplayRanges[2].Configured.stBegin.wMonth = 12;
  std::vector<DWORD> flags;
  host.editRange = [&](QUERY_PROP* prop, DWORD f) {
    flags.push_back(f);
    prop->MonthlyRange.wKind = 0;
    return TRUE;
  };
  const PROGRAM_SETTINGS before = Settings();
  // Queued before the command starts, since nothing after the call runs while the dialog is open.
  dialogtest::WhenShown([](QDialog* d) {
    Find<QPushButton>(d, 1185)->click();
    EXPECT_EQ(Find<QLineEdit>(d, 1186)->text(), QString::fromUtf8(" Последний введенный диапазон месяцев"));
    Find<QPushButton>(d, 2)->click();
  });
  EXPECT_FALSE(RunDisplayRanges(host));
  EXPECT_EQ(flags, std::vector<DWORD>{kEditMonthRange});
  for (int i = 0; i < kDisplayRangeCount; ++i)
    EXPECT_TRUE(SameRecord(Settings().DisplayRanges[i].Configured, before.DisplayRanges[i].Configured)) << i;
  // Kind 6 was set in memory and not saved, so the reloaded record still holds 0 unless Cancel
  // wrote something.
  EXPECT_EQ(Reloaded().DisplayRanges[2].Configured.wKind, 0);
  dialogtest::WhenShown([](QDialog* d) {
    Find<QPushButton>(d, 1185)->click();
    Find<QPushButton>(d, 1)->click();
  });
  EXPECT_TRUE(RunDisplayRanges(host));
  EXPECT_EQ(Settings().DisplayRanges[2].Configured.wKind, 0);
  // The months row names a month by its day 1, so the end day is 1 and not the last day of the
  // month.
  EXPECT_EQ(Reloaded().DisplayRanges[2].Configured.stEnd.wDay, 1);
}

class ExportOptionsDialog : public DialogFixture {};

TEST_F(ExportOptionsDialog, TheRadioSwitchesTheFolderGroupAndAChosenFolderStaysAfterCancel) {
  // Macros and requisites are on and labels are off, which sets boxes 1143, 1144 and 1145. Box
  // 1145 is still enabled, because it depends on 1144.
  Settings().dwExportQueryOptions = EXPORT_OPTION_FORMATTED | EXPORT_OPTION_REQUISITES;
  Settings().dwExportMonitorOptions = 0;
  Settings().strExportQueryDir = "/home/user/Velmora - Отчеты"_cp;
  Settings().strExportMonitorDir = "/home/user/Velmora - Данные мониторинга"_cp;
  std::vector<std::string> titles;
  host.chooseFolder = [&](const char* title, std::filesystem::path* folder) {
    titles.push_back(cp1251::ToUtf8(title));
    *folder = std::filesystem::path(u8"/srv/Экспорт мониторинга");
    return true;
  };
  g_nExportSource = 0;
  CExportOptionsModel model(Settings(), g_nExportSource);
  CExportOptionsDialog dialog(model, host, nullptr);
  Screenshot(&dialog, "182_poll");
  EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Экспорт в Microsoft Excel"));
  EXPECT_TRUE(Find<QRadioButton>(&dialog, 1043)->isChecked());
  EXPECT_EQ(Find<QGroupBox>(&dialog, 1047)->title(), QString::fromUtf8("Папка для экспорта данных опросов"));
  EXPECT_EQ(Find<QLineEdit>(&dialog, 1046)->text(), QString::fromUtf8("/home/user/Velmora - Отчеты"));
  EXPECT_TRUE(Find<QCheckBox>(&dialog, 1143)->isChecked());
  EXPECT_TRUE(Find<QCheckBox>(&dialog, 1144)->isChecked());
  EXPECT_FALSE(Find<QCheckBox>(&dialog, 1145)->isChecked());
  EXPECT_TRUE(Find<QCheckBox>(&dialog, 1145)->isEnabled());
  dialog.show();
  // Ticked under the poll source and expected to stay ticked after the switch, although the stored
  // monitor options are 0: changing the source does not reload the boxes.
  Find<QCheckBox>(&dialog, 1145)->click();
  Find<QRadioButton>(&dialog, 1044)->click();
  EXPECT_EQ(Find<QGroupBox>(&dialog, 1047)->title(), QString::fromUtf8("Папка для экспорта данных мониторинга"));
  EXPECT_EQ(Find<QLineEdit>(&dialog, 1046)->text(), QString::fromUtf8("/home/user/Velmora - Данные мониторинга"));
  EXPECT_TRUE(Find<QCheckBox>(&dialog, 1145)->isChecked());
  Find<QCheckBox>(&dialog, 1144)->click();
  EXPECT_FALSE(Find<QCheckBox>(&dialog, 1145)->isEnabled());
  Find<QPushButton>(&dialog, 1045)->click();
  EXPECT_EQ(titles, std::vector<std::string>{"Выбор папки для экспорта данных мониторинга"});
  EXPECT_EQ(Find<QLineEdit>(&dialog, 1046)->text(), QString::fromUtf8("/srv/Экспорт мониторинга"));
  Screenshot(&dialog, "182_monitor");
  Find<QPushButton>(&dialog, 2)->click();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  // Cancel drops the new source and the changed boxes, but the folder was saved at the moment it
  // was chosen.
  EXPECT_EQ(g_nExportSource, 0);
  EXPECT_EQ(Settings().dwExportMonitorOptions, 0u);
  EXPECT_EQ(cp1251::ToUtf8(Reloaded().strExportMonitorDir), "/srv/Экспорт мониторинга");
}

TEST_F(ExportOptionsDialog, OkGoesOnWithTheChosenSourceAndItsOptionWord) {
  // The boxes open on the poll options (macros) and keep them when the source changes.
  dialogtest::WhenShown([](QDialog* d) {
    Find<QRadioButton>(d, 1044)->click();
    // Box 1144 has to be clicked first: 1145 is disabled until then, and Qt ignores click() on a
    // disabled button.
    Find<QCheckBox>(d, 1144)->click();
    Find<QCheckBox>(d, 1145)->click();
    Find<QPushButton>(d, 1)->click();
  });
  EXPECT_TRUE(RunExportOptions(host));
  EXPECT_EQ(g_nExportSource, 1);
  EXPECT_EQ(Settings().dwExportMonitorOptions,
            EXPORT_OPTION_FORMATTED | EXPORT_OPTION_REQUISITES | EXPORT_OPTION_LABELS);
  // The poll options keep macros alone, since OK writes the option word of the chosen source and
  // leaves the other.
  EXPECT_EQ(Settings().dwExportQueryOptions, 1u);
  g_nExportSource = 0;
}
