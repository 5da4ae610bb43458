// The poll parameters dialog and the range dialogs as windows, offscreen: clicks by object name,
// OK and Cancel through the exported class, the range buttons, and screenshots.
#include <gtest/gtest.h>

#include "dialogs/poll_settings/PollSettingsDialog.h"
#include "dialogs/poll_settings/PollSettingsIds.h"
#include "dialogs/poll_settings/detail/PollParamsDialog.h"
#include "dialogs/poll_settings/detail/RangeDialogs.h"
#include "tests/dialogs/GuiTestSupport.h"
#include "tests/dialogs/ModelTestSupport.h"
#include "tests/support/qt/Screenshot.h"
#include "tests/support/qt/ScriptedMessageBoxes.h"

namespace {

using namespace dlg::pollid;
using namespace guitest;
namespace dayid = dlg::dayid;
namespace monthid = dlg::monthid;

// The clock stands at 15 May 2024, so default ranges and year lists come out the same on whatever
// day the tests run.
const osfs::LocalClock kNow = dlgtest::FixedClock(2024, 5, 15);

QUERY_PROP Zero() { return dlgtest::Zeroed<QUERY_PROP>(); }

TEST(PollParamsWindow, FourModesLookAsModelled) {
  struct Case {
    DWORD flags;
    WORD type;
    const char* shot;
    const char* title;
    int nodes;
    bool monthly, automatic, ns;
  };
  // Flags and type vary together. Type 4 expects 16 node boxes, type 1 expects 10 and type 5
  // expects 6, while the 0x1008 row expects none although its type is 1 as well.
  const Case cases[] = {
      {0x1, 4, "7000_manual_one_type4", "Ручной опрос вычислителя", 16, true, false, false},
      {0x11, 1, "7000_automatic_one_type1", "Автоматический опрос вычислителя", 10, false, true, false},
      {0x1008, 1, "7000_export_all", "Экспорт данных всех вычислителей", 0, true, false, true},
      {0x3001, 5, "7000_monitoring_export_one_type5", "Экспорт данных мониторинга вычислителя", 6, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shot);
    QUERY_PROP q = Zero();
    q.bNodes[0] = TRUE;
    q.bHourly = q.bCurrent = TRUE;
    // Kind 5 is the kind that the "last days" choice stores, as the range button test below
    // confirms.
    q.DailyRange.wKind = 5;
    q.DailyRange.stBegin.wDay = 30;
    q.MonthlyRange = {0, testsupport::Time(2023, 1, 1), testsupport::Time(2023, 12, 1)};
    q.NsMonthlyRange = {0, testsupport::Time(2024, 1, 1), testsupport::Time(2024, 4, 1)};
    dlg::CPollParamsModel model(&q, c.type, "Orvisto", c.flags, kNow);
    CPollParamsDialog dialog(model);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle().toStdString(), c.title);
    int nodes = 0;
    // Each visible node box adds 1, so the sum is the number of boxes on screen.
    for (int id : kNodes) nodes += Shown(&dialog, id);
    EXPECT_EQ(nodes, c.nodes);
    EXPECT_EQ(Shown(&dialog, MONTHLY), c.monthly);
    EXPECT_EQ(Shown(&dialog, AUTO), c.automatic);
    EXPECT_EQ(Shown(&dialog, NS_FROM_YEAR), c.ns);
    EXPECT_FALSE(Shown(&dialog, REPORTS));
    // The note stands in for the node boxes: it is visible exactly when none of them are.
    EXPECT_EQ(Shown(&dialog, NOTE), c.nodes == 0);
    EXPECT_TRUE(testsupport::SaveScreenshot(&dialog, c.shot));
  }
}

TEST(PollParamsWindow, ClicksByObjectNameChangeTheLayoutAsModelled) {
  // The record is const, so the model cannot write the user's choices back through this pointer;
  // they are kept in its working record.
  const QUERY_PROP q = Zero();
  dlg::CPollParamsModel model(&q, 4, "Orvisto", 0x1, kNow);
  CPollParamsDialog dialog(model);
  dialog.show();
  // With no archive chosen there is nothing to ask the nodes for, so the node boxes are disabled
  // along with the hourly dates and the hourly range button.
  EXPECT_FALSE(Enabled(&dialog, kNodes[0]));
  EXPECT_FALSE(Enabled(&dialog, HOURLY_FROM));
  EXPECT_FALSE(Enabled(&dialog, HOURLY_RANGE));
  Click(&dialog, HOURLY);
  EXPECT_TRUE(Checked(&dialog, HOURLY));
  EXPECT_TRUE(Enabled(&dialog, HOURLY_FROM));
  EXPECT_TRUE(Enabled(&dialog, HOURLY_RANGE));
  EXPECT_TRUE(Enabled(&dialog, kNodes[15]));
  // An empty record gets a default range counted from the clock: the first of the previous month
  // to the first of the current one, here 1 April to 1 May.
  EXPECT_EQ(Get<QDateEdit>(&dialog, HOURLY_FROM)->date(), QDate(2024, 4, 1));
  EXPECT_EQ(Get<QDateEdit>(&dialog, HOURLY_TO)->date(), QDate(2024, 5, 1));
  // This takes away the only archive chosen, so the node boxes must go back to disabled.
  Click(&dialog, HOURLY);
  EXPECT_FALSE(Enabled(&dialog, kNodes[15]));
  EXPECT_EQ(Text(&dialog, IDOK), "Опрос");
}

TEST(PollParamsWindow, ARefusedOkShowsTheMessageAndTheDialogStaysOpen) {
  // The recorder has to be in place before OK is clicked, because the refusal is raised during
  // that click.
  testsupport::CScriptedMessageBoxes boxes;
  QUERY_PROP q = Zero();
  q.bNodes[0] = TRUE;
  dlg::CPollParamsModel model(&q, 1, "Orvisto", 0x1, kNow);
  CPollParamsDialog dialog(model);
  dialog.show();
  Click(&dialog, HOURLY);
  PickDate(&dialog, HOURLY_FROM, QDate(2024, 3, 1));
  // Both end days count: 1 to 31 March gives 31 days and 1 to 10 April gives 10, one more than the
  // limit of 40.
  PickDate(&dialog, HOURLY_TO, QDate(2024, 4, 10));  // 41 calendar days for type 1
  Click(&dialog, IDOK);
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].text, std::string("Диапазон запроса архива за часы не должен превышать 40 суток!"_cp));
  EXPECT_EQ(boxes.Shown()[0].caption, "Orvisto");
  EXPECT_TRUE(dialog.isVisible());
  // Zero is also the value of QDialog::Rejected, so this alone would not prove that the dialog is
  // still open; the visibility check does.
  EXPECT_EQ(dialog.result(), 0);
  // One day less makes 31 + 9 = 40, which is exactly at the limit and accepted.
  PickDate(&dialog, HOURLY_TO, QDate(2024, 4, 9));
  Click(&dialog, IDOK);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(model.Working().HourlyRange.stEnd.wDay, 9);
}

TEST(PollParamsWindow, ARangeButtonOpensTheDayRangeDialogOnTheWorkingRange) {
  QUERY_PROP q = Zero();
  q.bNodes[0] = q.bDaily = TRUE;
  dlg::CPollParamsModel model(&q, 4, "Orvisto", 0x1, kNow);
  CPollParamsDialog dialog(model);
  dialog.show();
  // The checks inside the callback count for nothing if no range dialog opens, so the flag records
  // that the callback ran to its last click.
  bool scripted = false;
  // The callback is set up before the button is clicked, since that click does not return until
  // the range dialog has closed.
  WhenModal([&](QWidget* range) {
    EXPECT_EQ(range->windowTitle().toStdString(), "Диапазон дат");
    EXPECT_TRUE(Shown(range, dayid::FROM));
    Click(range, dayid::LAST_DAYS);
    EXPECT_TRUE(Enabled(range, dayid::K5_COUNT));
    EXPECT_FALSE(Enabled(range, dayid::FROM));
    // The list starts at one day, so index 6 stands for 7 days.
    Choose(range, dayid::K5_COUNT, 6);
    Click(range, dayid::K5_TODAY);
    EXPECT_TRUE(testsupport::SaveScreenshot(range, "7002_day_range_check"));
    scripted = true;
    Click(range, IDOK);
  });
  Click(&dialog, DAILY_RANGE);
  ASSERT_TRUE(scripted);
  // A range counted back from today has no fixed dates to edit, so a text takes the place of the
  // date fields.
  EXPECT_TRUE(Shown(&dialog, DAILY_TEXT));
  EXPECT_FALSE(Shown(&dialog, DAILY_FROM));
  EXPECT_EQ(Text(&dialog, DAILY_TEXT), "За последние 7 суток (включая текущие сутки)");
  EXPECT_EQ(model.Working().DailyRange.wKind, 5);

  // Two clicks follow, but MONTHLY opens no window, so this callback runs at MONTHLY_RANGE. Index
  // 11 gives 12 months, and the current month stays out because its box is not clicked.
  WhenModal([&](QWidget* range) {
    EXPECT_EQ(range->windowTitle().toStdString(), "Диапазон месяцев");
    Click(range, monthid::LAST_MONTHS);
    Choose(range, monthid::COUNT, 11);
    EXPECT_TRUE(testsupport::SaveScreenshot(range, "7003_month_range_check"));
    Click(range, IDOK);
  });
  Click(&dialog, MONTHLY);
  Click(&dialog, MONTHLY_RANGE);
  EXPECT_EQ(Text(&dialog, MONTHLY_TEXT), "За последние 12 месяцев (не включая текущий месяц)");
  EXPECT_TRUE(testsupport::SaveScreenshot(&dialog, "7000_after_range_buttons"));
}

TEST(PollSettingsHandle, OkReturnsTheRecordAndTheChangedFlagCancelLeavesEverything) {
  QUERY_PROP q = Zero();
  q.bNodes[1] = TRUE;
  q.bCurrent = TRUE;
  CPollSettingsDialog handle(&q, 4, "Orvisto", 0x1);
  handle.SetLocalClock(kNow);
  WhenModal([](QWidget* d) { Click(d, IDOK); });
  QUERY_PROP out = Zero();
  // The start value is neither 0 nor 1, so the check below proves that GetProperties wrote the
  // flag.
  int changed = -1;
  EXPECT_EQ(handle.GetProperties(&out, &changed), 1);
  EXPECT_EQ(changed, 0);
  EXPECT_TRUE(SameRecord(out, q));

  WhenModal([](QWidget* d) {
    // Box kNodes[4] corresponds to bNodes[4] of the record, and CONFIG to bNodeConfig.
    Click(d, kNodes[4]);
    Click(d, CONFIG);
    Click(d, IDOK);
  });
  EXPECT_EQ(handle.GetProperties(&out, &changed), 1);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(out.bNodes[4], TRUE);
  EXPECT_EQ(out.bNodeConfig, TRUE);

  // A second opening starts from the working record; Cancel gives 0 and touches nothing.
  WhenModal([](QWidget* d) {
    EXPECT_TRUE(Checked(d, kNodes[4]));
    Click(d, kNodes[1]);
    Click(d, IDCANCEL);
  });
  // The copy is taken while out still holds the accepted record, so any write made during Cancel
  // would show. The flag also has to fall from 1 to 0.
  QUERY_PROP before = out;
  EXPECT_EQ(handle.GetProperties(&out, &changed), 0);
  EXPECT_EQ(changed, 0);
  EXPECT_TRUE(SameRecord(out, before));

  // A NULL record: Cancel 0 and unchanged; OK with anything chosen: changed.
  CPollSettingsDialog empty(nullptr, 1, "Orvisto", 0x8);
  WhenModal([](QWidget* d) { Click(d, IDCANCEL); });
  changed = -1;
  EXPECT_EQ(empty.GetProperties(&out, &changed), 0);
  EXPECT_EQ(changed, 0);
  WhenModal([](QWidget* d) {
    Click(d, CURRENT);
    Click(d, IDOK);
  });
  EXPECT_EQ(empty.GetProperties(&out, &changed), 1);
  EXPECT_EQ(changed, 1);
}

// Flag 0x20 opens the day range dialog alone and 0x40 the month range dialog alone. The results
// differ from the full dialog: GetProperties returns 1 even after Cancel, and the changed flag is
// left as it was.
TEST(PollSettingsHandle, DisplayRangeFlagsRunOnlyTheirRangeDialog) {
  QUERY_PROP q = Zero();
  q.DailyRange = {3, {}, {}};
  q.MonthlyRange = {0, testsupport::Time(2009, 1, 1), testsupport::Time(2010, 1, 1)};
  // This is set so that copying the whole record would be noticed: out.bCurrent has to stay FALSE
  // when only the range is returned.
  q.bCurrent = TRUE;
  {
    CPollSettingsDialog handle(&q, 0, "Orvisto", 0x20);
    handle.SetLocalClock(kNow);
    WhenModal([](QWidget* d) {
      EXPECT_EQ(Text(d, dayid::DATES), "Последний введенный диапазон дат");
      EXPECT_FALSE(Shown(d, dayid::FROM));
      EXPECT_TRUE(testsupport::SaveScreenshot(d, "7002_day_range_display"));
      Click(d, dayid::DATES);
      Click(d, IDCANCEL);
    });
    QUERY_PROP out = Zero();
    // The value 7 is a marker that has to survive both calls.
    int changed = 7;
    EXPECT_EQ(handle.GetProperties(&out, &changed), 1);
    // Since Cancel returns 1 here too, the untouched record is what tells it from OK.
    EXPECT_TRUE(SameRecord(out, Zero()));
    EXPECT_EQ(changed, 7);
    WhenModal([](QWidget* d) {
      Click(d, dayid::PREV_DECADE);
      Click(d, IDOK);
    });
    EXPECT_EQ(handle.GetProperties(&out, &changed), 1);
    EXPECT_EQ(out.DailyRange.wKind, 4);
    EXPECT_EQ(out.bCurrent, FALSE);  // nothing else of out is written
  }
  {
    CPollSettingsDialog handle(&q, 0, "Orvisto", 0x40);
    handle.SetLocalClock(kNow);
    WhenModal([](QWidget* d) {
      EXPECT_EQ(Text(d, monthid::MONTHS), "Последний введенный диапазон месяцев");
      EXPECT_FALSE(Shown(d, monthid::FROM_YEAR));
      EXPECT_TRUE(testsupport::SaveScreenshot(d, "7003_month_range_display"));
      Click(d, IDOK);
    });
    QUERY_PROP out = Zero();
    // The changed flag is not used in this mode, so a null pointer is accepted for it.
    EXPECT_EQ(handle.GetProperties(&out, nullptr), 1);
    EXPECT_TRUE(SameRecord(out.MonthlyRange, q.MonthlyRange));
  }
}

TEST(RangeWindows, EditsRefuseWhatTheModelRefusesAndShowTheStoredYears) {
  testsupport::CScriptedMessageBoxes boxes;
  // The range runs backwards, from March 2012 to February 2011. The fields must show these years
  // as stored, and OK must refuse them.
  ARCHIVE_RANGE r{0, testsupport::Time(2012, 3, 1), testsupport::Time(2011, 2, 1)};
  dlg::CMonthRangeModel model(r, TRUE, kNow);
  CMonthRangeDialog dialog(model);
  dialog.show();
  EXPECT_EQ(Text(&dialog, monthid::FROM_YEAR), "2012");
  EXPECT_EQ(Text(&dialog, monthid::TO_YEAR), "2011");
  Click(&dialog, IDOK);
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].text, std::string("Архивный диапазон задан некорректно!"_cp));
  EXPECT_EQ(boxes.Shown()[0].caption, std::string("Ошибка"_cp));
  EXPECT_TRUE(dialog.isVisible());
  // Only the year changes, so the range becomes March 2012 to February 2025 and runs forwards.
  ChooseText(&dialog, monthid::TO_YEAR, "2025");  // the year after now is listed
  Click(&dialog, IDOK);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(model.Range().stEnd.wYear, 2025);
}

}  // namespace
