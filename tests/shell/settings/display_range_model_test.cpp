/*
 * Checks how display ranges are worded, edited and stored, using the model without its dialog. A
 * range is a kind plus two dates, whose fields are real dates for kind 0 and counts or offsets for
 * the relative kinds. Configure passes a row's range to the host's editor and takes back the
 * result, filling in dates from the earlier range when the new one is kind 0 without dates. The
 * edited rows stay inside the model until Ok moves them into the settings records and saves them.
 */
#include <gtest/gtest.h>

#include "program/shell/settings/DisplayRangeModel.h"
#include "tests/shell/settings/SettingsTestSupport.h"
#include "tests/support/SystemTime.h"

using settingstest::SettingsFixture;
using settingstest::Utf8;
using R = CDisplayRangeModel::ROW;
using testsupport::Time;

namespace {

// Dates left out stay all zero. The tests use this for kinds that need no dates and for a kind 0
// range whose dates are still to be filled in.
ARCHIVE_RANGE Range(WORD kind, SYSTEMTIME begin = {}, SYSTEMTIME end = {}) {
  ARCHIVE_RANGE r{};
  r.wKind = kind;
  r.stBegin = begin;
  r.stEnd = end;
  return r;
}

// A relative range counts months and days back; its year stays 0.
SYSTEMTIME Relative(WORD month, WORD day) { return Time(0, month, day); }

// Goes through kRecords because rows and records are numbered differently; the daily row, for one,
// is kept in record 3.
PROGRAM_SETTINGS WithRow(R row, const ARCHIVE_RANGE& range) {
  PROGRAM_SETTINGS s;
  s.DisplayRanges[CDisplayRangeModel::kRecords[row]].Configured = range;
  return s;
}

}  // namespace

TEST(DisplayRangeModel, EveryKindReadsInARowOfDaysAndInTheRowOfMonths) {
  struct Case {
    ARCHIVE_RANGE range;
    const char* days;
    const char* months;
  };
  const char* wrong = " Диапазон времени задан некорректно!";
  // Kind 0 fits both sorts of row, kinds 1 to 5 fit the day rows and kind 6 the months row. The
  // date fields change meaning with the kind: in kind 2 the begin day 3 is a calendar day, while
  // the end day 10 is a number of days.
  const Case cases[] = {
      {Range(0, Time(2024, 1, 1), Time(2024, 2, 1)), " Последний введенный диапазон дат",
       " Последний введенный диапазон месяцев"},
      {Range(1, Relative(1, 20), Relative(0, 5)), " с 20-го числа предыдущего месяца по 5-е число текущего месяца",
       wrong},
      {Range(2, Relative(0, 3), Relative(0, 10)), " с 3-го числа текущего месяца за 10 суток", wrong},
      {Range(3), " За предыдущий месяц", wrong},
      {Range(4), " За предыдущую декаду", wrong},
      {Range(5, Relative(0, 90), Relative(0, 1)), " За последние 90 суток (включая текущие сутки)", wrong},
      {Range(6, Relative(12, 0), Relative(0, 0)), wrong, " За последние 12 месяцев (не включая текущий месяц)"},
      {Range(7), wrong, wrong},
      {Range(65535), wrong, wrong},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.days);
    for (R row : {R::ROW_CURRENT, R::ROW_HOURLY, R::ROW_DAILY})
      EXPECT_EQ(Utf8(CDisplayRangeModel(WithRow(row, c.range)).RowText(row)), c.days) << row;
    EXPECT_EQ(Utf8(CDisplayRangeModel(WithRow(R::ROW_MONTHLY, c.range)).RowText(R::ROW_MONTHLY)), c.months);
  }
}

TEST(DisplayRangeModel, ConfigureHandsTheRowsRangeToTheEditorAndTakesWhatComesBack) {
  struct Case {
    const char* name;
    R row;
    ARCHIVE_RANGE before;
    BOOL ok;
    ARCHIVE_RANGE returned;
    ARCHIVE_RANGE after;
  };
  // An end count of 1 takes in the current day or month. Seven days up to 15 March therefore begin
  // on 15 - 6 = 9 March, and three months up to March begin in January.
  const Case cases[] = {
      // The last entered range starts from what the earlier setting meant on 15.03.2024.
      {"previous month to last entered", R::ROW_DAILY, Range(3), TRUE, Range(0),
       Range(0, Time(2024, 2, 1), Time(2024, 2, 29))},
      {"last 7 days to last entered", R::ROW_HOURLY, Range(5, Relative(0, 7), Relative(0, 1)), TRUE, Range(0),
       Range(0, Time(2024, 3, 9), Time(2024, 3, 15))},
      {"last 3 months to last entered", R::ROW_MONTHLY, Range(6, Relative(3, 0), Relative(1, 0)), TRUE, Range(0),
       Range(0, Time(2024, 1, 1), Time(2024, 3, 1))},
      // The months row keeps no day, so its dates name the months by day 1.
      {"misfit previous month in the months row", R::ROW_MONTHLY, Range(3), TRUE, Range(0),
       Range(0, Time(2024, 2, 1), Time(2024, 2, 1))},
      // No valid dates before: the editor's range stands as it came.
      {"empty last entered stays empty", R::ROW_CURRENT, Range(0), TRUE, Range(0), Range(0)},
      {"to a relative kind", R::ROW_DAILY, Range(3), TRUE, Range(4), Range(4)},
      {"cancelled", R::ROW_DAILY, Range(3), FALSE, Range(0), Range(3)},
      {"explicit dates kept", R::ROW_DAILY, Range(0, Time(2023, 5, 6), Time(2023, 7, 8)), TRUE, Range(0),
       Range(0, Time(2023, 5, 6), Time(2023, 7, 8))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new host per case, so that exactly one edit is on record when it is checked.
    settingstest::CFakeHost host;
    const bool months = c.row == R::ROW_MONTHLY;
    host.editRange = [&](QUERY_PROP* prop, DWORD) {
      (months ? prop->MonthlyRange : prop->DailyRange) = c.returned;
      // The range has been filled in even when FALSE is returned, so the cancelled case proves
      // that the model goes by the result and not by the contents.
      return c.ok;
    };
    CDisplayRangeModel m(WithRow(c.row, c.before));
    m.Configure(c.row, host);
    ASSERT_EQ(host.edits.size(), 1u);
    EXPECT_EQ(host.edits[0].flags, months ? kEditMonthRange : kEditDayRange);
    // The whole record is compared, so the editor must get the row's old range with the rest
    // zeroed, including the range of the other sort.
    QUERY_PROP expected;
    ZeroRecord(expected);
    (months ? expected.MonthlyRange : expected.DailyRange) = c.before;
    EXPECT_TRUE(SameRecord(host.edits[0].prop, expected));
    EXPECT_TRUE(SameRecord(m.Range(c.row), c.after))
        << m.Range(c.row).stBegin.wYear << "-" << m.Range(c.row).stBegin.wMonth << "-" << m.Range(c.row).stBegin.wDay
        << " " << m.Range(c.row).stEnd.wYear << "-" << m.Range(c.row).stEnd.wMonth << "-" << m.Range(c.row).stEnd.wDay;
  }
}

class DisplayRangeOk : public SettingsFixture {};

TEST_F(DisplayRangeOk, TheFourRowsBecomeTheirRecordsAndRecordOneFollowsTheDailyRow) {
  const ARCHIVE_RANGE current = Range(5, Relative(0, 2), Relative(0, 1));
  // The hours 3 and 5 have to survive both the edit and the save.
  const ARCHIVE_RANGE hourly = Range(0, Time(2024, 1, 2, 3), Time(2024, 1, 4, 5));
  const ARCHIVE_RANGE daily = Range(1, Relative(1, 20), Relative(0, 5));
  // The row keeps no day of the months: they read back as day 1.
  const ARCHIVE_RANGE monthly = Range(6, Relative(12, 1), Relative(1, 1));
  Settings().nDataSource = 1;
  // Record 0 has no row, so its kind 4 must pass through Ok unchanged and be there after a reload.
  Settings().DisplayRanges[0].Configured = Range(4);
  Settings().DisplayRanges[5].Shown = Range(3);
  CDisplayRangeModel m(Settings());
  const ARCHIVE_RANGE rows[] = {current, hourly, daily, monthly};
  // Declared outside the loop because the editor callback captures it by reference: the loop below
  // moves it on, and Configure for that row receives rows[row].
  int row = 0;
  host.editRange = [&](QUERY_PROP* prop, DWORD flags) {
    (flags == kEditMonthRange ? prop->MonthlyRange : prop->DailyRange) = rows[row];
    return TRUE;
  };
  for (row = 0; row < R::ROW_COUNT; ++row) m.Configure(static_cast<R>(row), host);
  // Nothing is in force before OK.
  EXPECT_EQ(Settings().DisplayRanges[5].Configured.wKind, 0);
  ASSERT_TRUE(m.Ok(host));
  for (const PROGRAM_SETTINGS& s : {Settings(), Reloaded()}) {
    EXPECT_TRUE(SameRecord(s.DisplayRanges[5].Configured, current));
    EXPECT_TRUE(SameRecord(s.DisplayRanges[4].Configured, hourly));
    EXPECT_TRUE(SameRecord(s.DisplayRanges[3].Configured, daily));
    EXPECT_TRUE(SameRecord(s.DisplayRanges[2].Configured, monthly));
    EXPECT_TRUE(SameRecord(s.DisplayRanges[1].Configured, daily));
    EXPECT_EQ(s.DisplayRanges[0].Configured.wKind, 4);
    EXPECT_EQ(s.nDataSource, 1u);
  }
  // The shown halves belong to the data list.
  EXPECT_EQ(Settings().DisplayRanges[5].Shown.wKind, 3);
}
