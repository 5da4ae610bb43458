// The poll parameters dialog without a window: layout per mode, the OK checks on both sides of every
// limit, and the record it gives back.
#include <gtest/gtest.h>

#include <algorithm>

#include "dialogs/poll_settings/PollParamsModel.h"
#include "dialogs/poll_settings/PollSettingsIds.h"
#include "platform/calendar/CalendarMath.h"
#include "tests/dialogs/ModelTestSupport.h"

namespace {

using namespace dlg::pollid;
using dlgtest::CBoxes;
using dlgtest::Utf8;
using testsupport::Time;

// "Now" of every test: 15 May 2024.
const osfs::LocalClock kNow = dlgtest::FixedClock(2024, 5, 15);

// Each shown flag adds 1, so the result can be compared with the number of nodes a device type
// has.
int ShownNodeBoxes(const dlg::CPollParamsModel& m) {
  int n = 0;
  for (int id : kNodes) n += m.Control(id).shown;
  return n;
}

QUERY_PROP Zero() { return dlgtest::Zeroed<QUERY_PROP>(); }

TEST(PollParamsLayout, EachModeOffersItsTitleRowsNodesNoteAndOkText) {
  struct Case {
    // As the titles below show, 0x1, 0x2, 0x4 and 0x8 pick one calculator, a group, a list or all
    // of them. Adding 0x10 makes the poll automatic, 0x1000 makes it an export, and 0x3000 an
    // export of monitoring data.
    DWORD flags;
    WORD type;
    const char* title;
    // For one calculator the count follows the device type: 10 for type 1, 2 for type 2, 3 for
    // type 3, 16 for type 4, 6 for type 5 and 1 for type 741. With several calculators it is 0 and
    // the note takes the place of the boxes.
    int nodes;
    // The hourly column stands for four rows that come and go together: configuration, hourly,
    // daily and NS monthly. In this table they are missing only from the monitoring exports.
    bool note, hourly, monthly, intervals, automatic, currentRange, nsBoxes;
    const char* ok;
  };
  const Case cases[] = {
      {0x11, 1, "Автоматический опрос вычислителя", 10, false, true, false, false, true, false, false, "OK"},
      {0x1, 4, "Ручной опрос вычислителя", 16, false, true, true, true, false, false, false, "Опрос"},
      {0x1, 741, "Ручной опрос вычислителя", 1, false, true, true, true, false, false, false, "Опрос"},
      {0x1, 3, "Ручной опрос вычислителя", 3, false, true, true, false, false, false, false, "Опрос"},
      {0x2, 1, "Ручной опрос группы вычислителей", 0, true, true, true, true, false, false, false, "Опрос"},
      {0x8, 2, "Ручной опрос всех вычислителей", 0, true, true, true, true, false, false, false, "Опрос"},
      {0x18, 2, "Автоматический опрос всех вычислителей", 0, true, true, true, true, true, false, false, "OK"},
      {0x1008, 1, "Экспорт данных всех вычислителей", 0, true, true, true, true, false, true, true, "Экспорт"},
      {0x1001, 2, "Экспорт данных вычислителя", 2, false, true, false, false, false, true, true, "Экспорт"},
      {0x3001, 5, "Экспорт данных мониторинга вычислителя", 6, false, false, false, false, false, true, false, "OK"},
      {0x3008, 5, "Экспорт данных мониторинга всех вычислителей", 0, true, false, false, false, false, true, false,
       "OK"},
      {0x101, 5, "Ручной опрос вычислителя", 6, false, true, false, true, false, false, false, "Опрос"},
      {0x201, 5, "Ручной опрос вычислителя", 6, false, true, true, false, false, false, false, "Опрос"},
      {0x4, 1, "Ручной опрос списка вычислителей", 0, true, true, true, true, false, false, false, "Опрос"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.flags << " type " << std::dec << c.type);
    const QUERY_PROP q = Zero();
    dlg::CPollParamsModel m(&q, c.type, "Orvisto", c.flags, kNow);
    EXPECT_EQ(Utf8(m.Title()), c.title);
    EXPECT_EQ(ShownNodeBoxes(m), c.nodes);
    EXPECT_EQ(m.Control(NODES_GROUP).shown, c.nodes > 0);
    EXPECT_EQ(m.Control(NOTE).shown, c.note);
    if (c.note) {
      EXPECT_EQ(Utf8(m.Control(NOTE).text),
                (c.flags & 0x1000) ? "Будет произведен экспорт данных узлов учета, для которых задан тип и состав"
                                   : "Будут опрошены узлы учета, для которых задан тип и состав");
    }
    EXPECT_TRUE(m.Control(CURRENT).shown);
    EXPECT_EQ(m.Control(CONFIG).shown, c.hourly);
    EXPECT_EQ(m.Control(HOURLY).shown, c.hourly);
    EXPECT_EQ(m.Control(HOURLY_RANGE).shown, c.hourly);
    EXPECT_EQ(m.Control(DAILY).shown, c.hourly);
    EXPECT_EQ(m.Control(DAILY_RANGE).shown, c.hourly);
    EXPECT_EQ(m.Control(NS_MONTHLY).shown, c.hourly);
    EXPECT_EQ(m.Control(MONTHLY).shown, c.monthly);
    EXPECT_EQ(m.Control(MONTHLY_RANGE).shown, c.monthly);
    EXPECT_EQ(m.Control(MONTHLY_FROM_MONTH).shown, c.monthly);
    EXPECT_EQ(m.Control(INTERVALS).shown, c.intervals);
    EXPECT_EQ(m.Control(AUTO).shown, c.automatic);
    EXPECT_EQ(m.Control(CURRENT_FROM).shown, c.currentRange);
    EXPECT_EQ(m.Control(NS_FROM_YEAR).shown, c.nsBoxes);
    EXPECT_FALSE(m.Control(REPORTS).shown);
    // The NS row changes its meaning with the mode. Exports let the user pick its months, so the
    // label is general; polls have no pickers there, and the label itself names the previous and
    // current months.
    if (c.hourly) {
      EXPECT_EQ(Utf8(m.Control(NS_MONTHLY).text),
                c.nsBoxes ? "Архив НС за месяцы" : "Архив НС за предыдущий и текущий месяцы");
    }
    EXPECT_EQ(Utf8(m.Control(IDOK).text), c.ok);
  }
}

TEST(PollParamsLayout, BoxesAndDatesShowTheRecordAndEachBoxEnablesItsRow) {
  QUERY_PROP q = Zero();
  q.bNodes[0] = q.bNodes[2] = TRUE;
  q.bHourly = TRUE;
  q.HourlyRange.stBegin = Time(2024, 4, 1);
  q.HourlyRange.stEnd = Time(2024, 4, 20);
  // Kind 0 means explicit dates, as in the hourly range here, whose kind is left at 0. Kind 3
  // names a period relative to today, so the row has a text to show and no dates to pick.
  q.DailyRange.wKind = 3;
  q.bPowerIntervals = TRUE;
  // The initializer gives the kind, the begin and the end, in that order.
  q.MonthlyRange = {0, Time(2011, 1, 1), Time(2011, 3, 1)};
  dlg::CPollParamsModel m(&q, 5, "Orvisto", 0x1, kNow);
  EXPECT_TRUE(m.Control(kNodes[0]).checked);
  EXPECT_FALSE(m.Control(kNodes[1]).checked);
  EXPECT_TRUE(m.Control(kNodes[2]).checked);
  EXPECT_TRUE(m.Control(INTERVALS).checked);  // either interval flag checks the one box
  // Hourly: kind 0 with dates shows the pickers, enabled by its box.
  EXPECT_TRUE(m.Control(HOURLY_FROM).shown);
  EXPECT_FALSE(m.Control(HOURLY_TEXT).shown);
  EXPECT_EQ(m.Control(HOURLY_TO).date.wDay, 20);
  EXPECT_TRUE(m.Control(HOURLY_FROM).enabled);
  EXPECT_TRUE(m.Control(HOURLY_RANGE).enabled);
  // Daily: kind 3 shows its text instead, disabled with its box.
  EXPECT_TRUE(m.Control(DAILY_TEXT).shown);
  EXPECT_FALSE(m.Control(DAILY_FROM).shown);
  EXPECT_EQ(Utf8(m.Control(DAILY_TEXT).text), "За предыдущий месяц");
  EXPECT_FALSE(m.Control(DAILY_TEXT).enabled);
  EXPECT_FALSE(m.Control(DAILY_RANGE).enabled);
  // A stored monthly range from January 2011 to March 2011: "2011" in both year boxes.
  EXPECT_EQ(m.Control(MONTHLY_FROM_MONTH).index, 0);
  // Month lists count from 0 and SYSTEMTIME months from 1, so March, month 3, is at index 2.
  EXPECT_EQ(m.Control(MONTHLY_TO_MONTH).index, 2);
  // The year is compared by its text, which keeps the check independent of the year the list
  // starts with.
  EXPECT_EQ(m.Control(MONTHLY_FROM_YEAR).items[m.Control(MONTHLY_FROM_YEAR).index], "2011");
  EXPECT_EQ(m.Control(MONTHLY_TO_YEAR).items[m.Control(MONTHLY_TO_YEAR).index], "2011");
  // Checking the daily box enables its row.
  ASSERT_TRUE(m.Check(DAILY, true));
  EXPECT_TRUE(m.Control(DAILY_TEXT).enabled);
  EXPECT_TRUE(m.Control(DAILY_RANGE).enabled);
  // A hidden box cannot be clicked.
  EXPECT_FALSE(m.Check(AUTO, true));
}

TEST(PollParamsLayout, ADayRowWithoutDatesShowsThePreviousMonthsFirstDayToTheCurrentMonths) {
  const QUERY_PROP q = Zero();
  // January is the case that can go wrong: from 17 January 2024 the previous month is December
  // 2023, so the year has to step back together with the month.
  dlg::CPollParamsModel m(&q, 1, "Orvisto", 0x1, dlgtest::FixedClock(2024, 1, 17));
  EXPECT_EQ(m.Control(HOURLY_FROM).date.wYear, 2023);
  EXPECT_EQ(m.Control(HOURLY_FROM).date.wMonth, 12);
  EXPECT_EQ(m.Control(HOURLY_FROM).date.wDay, 1);
  EXPECT_EQ(m.Control(HOURLY_TO).date.wYear, 2024);
  EXPECT_EQ(m.Control(HOURLY_TO).date.wMonth, 1);
  EXPECT_EQ(m.Control(HOURLY_TO).date.wDay, 1);
}

TEST(PollParamsLayout, NodeBoxesAreEnabledOnlyWhileADataKindIsChosen) {
  const QUERY_PROP q = Zero();
  // Type 4 with flag 0x1 offers each of the seven kinds looped over below, and its 16 nodes make
  // kNodes[15] the last box of a full row.
  dlg::CPollParamsModel m(&q, 4, "Orvisto", 0x1, kNow);
  EXPECT_FALSE(m.Control(kNodes[0]).enabled);
  for (int box : {CONFIG, CURRENT, HOURLY, DAILY, MONTHLY, NS_MONTHLY, INTERVALS}) {
    SCOPED_TRACE(box);
    ASSERT_TRUE(m.Check(box, true));
    EXPECT_TRUE(m.Control(kNodes[15]).enabled);
    // The box is cleared before the next one is tried. Left checked, it would keep the nodes
    // enabled and hide a kind that fails to enable them itself.
    ASSERT_TRUE(m.Check(box, false));
    EXPECT_FALSE(m.Control(kNodes[15]).enabled);
  }
}

TEST(PollParamsLayout, TheYearBoxesListTheCurrentYearAndTheNextWhateverTheYear) {
  const QUERY_PROP q = Zero();
  // The year is set past 2040 so that the list has to grow: 2046 must be followed by 2047.
  dlg::CPollParamsModel m(&q, 4, "Orvisto", 0x1, dlgtest::FixedClock(2046, 3, 1));
  const auto& years = m.Control(MONTHLY_FROM_YEAR).items;
  EXPECT_EQ(years.front(), "2010");
  EXPECT_EQ(years.back(), "2047");
  dlg::CPollParamsModel early(&q, 4, "Orvisto", 0x1, kNow);
  // With 2024 as the current year the list still runs to 2040 rather than stopping at 2025. Both
  // results fit an end that is the later of 2040 and the next year.
  EXPECT_EQ(early.Control(NS_TO_YEAR).items.back(), "2040");
}

TEST(PollParamsLayout, AMonitoringExportKeepsItsCurrentValuesBoxChecked) {
  const QUERY_PROP q = Zero();
  dlg::CPollParamsModel m(&q, 5, "Orvisto", 0x3001, kNow);
  EXPECT_TRUE(m.Control(CURRENT).checked);
  // The click counts as taken although the box stays checked, so a true result does not mean that
  // the new state was adopted.
  EXPECT_TRUE(m.Check(CURRENT, false));
  EXPECT_TRUE(m.Control(CURRENT).checked);
  // The fixed box counts as a chosen data kind, so the nodes can be picked from the start.
  EXPECT_TRUE(m.Control(kNodes[0]).enabled);
}

// A model for one limit test: the row's box checked, its dates set, node 1 chosen.
struct DayLimitCase {
  DWORD flags;
  WORD type;
  // These are the control ids of one row: its check box and its two date pickers.
  int box, from, to;
  // A value of -1 puts the end one day before the begin.
  int days;             // d: whole days from begin to end
  const char* message;  // "" accepted
};

void ExpectDayLimit(const DayLimitCase& c) {
  QUERY_PROP q = Zero();
  // Without a chosen node, OK for a single calculator would be refused for that reason and the
  // range message would not be the one seen.
  q.bNodes[0] = TRUE;
  dlg::CPollParamsModel m(&q, c.type, "Orvisto", c.flags, kNow);
  ASSERT_TRUE(m.Check(c.box, true));
  SYSTEMTIME begin = Time(2023, 1, 1);
  SYSTEMTIME end = begin;
  // Stepping day by day leaves month lengths to the calendar code. With 39 steps from 1 January
  // 2023 the end is 9 February, which makes 40 calendar days counting both ends.
  for (int i = 0; i < c.days; ++i) IncrementDay(&end);
  // For -1 the loop above does not run, so the begin is moved to 2 January instead and the end
  // stays on 1 January.
  ASSERT_TRUE(m.PickDate(c.from, c.days >= 0 ? begin : Time(2023, 1, 2)));
  ASSERT_TRUE(m.PickDate(c.to, c.days >= 0 ? end : begin));
  CBoxes boxes;
  const bool accepted = m.OnOK(boxes.Ask());
  // An accepted range must show no box at all, for which the expected text is empty.
  EXPECT_EQ(boxes.Only(), c.message);
  EXPECT_EQ(accepted, std::string(c.message).empty());
  if (accepted) {
    const QUERY_PROP& w = m.Working();
    // A box other than the hourly and daily ones falls through to the current-values range, so a
    // new kind of row needs its own branch here.
    const ARCHIVE_RANGE& r = c.box == HOURLY ? w.HourlyRange : c.box == DAILY ? w.DailyRange : w.CurrentRange;
    EXPECT_EQ(r.wKind, 0);
    EXPECT_EQ(r.stBegin.wYear, 2023);
    EXPECT_EQ(r.stBegin.wDay, 1);
    EXPECT_EQ(r.stBegin.wHour, 0);
  } else {
    EXPECT_EQ(boxes.Shown()[0].caption, "Orvisto");
    EXPECT_EQ(boxes.Shown()[0].type, MB_OK | MB_ICONERROR);
  }
}

TEST(PollParamsOk, DayRangesAreCheckedOnBothSidesOfEveryLimit) {
  const char* hourlyBelow = "Диапазон запроса архива за часы не должен быть < 0 !";
  const char* dailyBelow = "Диапазон запроса архива за сутки не должен быть < 0 !";
  // Limits are tested in pairs where possible: the largest accepted distance, then the first
  // refused one. For hourly and daily rows the message names the refused distance: type 1 takes 39
  // and refuses 40 with "40". Current values differ, taking 365 and refusing 366 with "365". The
  // device type matters for one calculator only: type 1 is held to 39 there, yet a group poll with
  // the same type takes 62, and an export of all calculators takes 99.
  const DayLimitCase cases[] = {
      // Hourly, one calculator: the limit by device type; d is one less than the calendar days.
      {0x1, 1, HOURLY, HOURLY_FROM, HOURLY_TO, 39, ""},
      {0x1, 1, HOURLY, HOURLY_FROM, HOURLY_TO, 40, "Диапазон запроса архива за часы не должен превышать 40 суток!"},
      {0x1, 2, HOURLY, HOURLY_FROM, HOURLY_TO, 40, ""},
      {0x1, 2, HOURLY, HOURLY_FROM, HOURLY_TO, 41, "Диапазон запроса архива за часы не должен превышать 41 суток!"},
      {0x1, 3, HOURLY, HOURLY_FROM, HOURLY_TO, 45, ""},
      {0x1, 4, HOURLY, HOURLY_FROM, HOURLY_TO, 46, "Диапазон запроса архива за часы не должен превышать 46 суток!"},
      {0x1, 5, HOURLY, HOURLY_FROM, HOURLY_TO, 62, ""},
      {0x1, 5, HOURLY, HOURLY_FROM, HOURLY_TO, 63, "Диапазон запроса архива за часы не должен превышать 63 суток!"},
      {0x1, 6, HOURLY, HOURLY_FROM, HOURLY_TO, 46, "Диапазон запроса архива за часы не должен превышать 46 суток!"},
      {0x1, 741, HOURLY, HOURLY_FROM, HOURLY_TO, 39, ""},
      {0x1, 741, HOURLY, HOURLY_FROM, HOURLY_TO, 40, "Диапазон запроса архива за часы не должен превышать 40 суток!"},
      {0x2, 1, HOURLY, HOURLY_FROM, HOURLY_TO, 62, ""},
      {0x8, 1, HOURLY, HOURLY_FROM, HOURLY_TO, 63, "Диапазон запроса архива за часы не должен превышать 63 суток!"},
      {0x1008, 1, HOURLY, HOURLY_FROM, HOURLY_TO, 99, ""},
      {0x1008, 1, HOURLY, HOURLY_FROM, HOURLY_TO, 100,
       "Диапазон запроса архива за часы не должен превышать 100 суток!"},
      {0x1, 1, HOURLY, HOURLY_FROM, HOURLY_TO, 0, ""},
      {0x1, 1, HOURLY, HOURLY_FROM, HOURLY_TO, -1, hourlyBelow},
      // Daily.
      {0x1, 1, DAILY, DAILY_FROM, DAILY_TO, 62, ""},
      {0x1, 1, DAILY, DAILY_FROM, DAILY_TO, 63, "Диапазон запроса архива за сутки не должен превышать 63 суток!"},
      {0x8, 1, DAILY, DAILY_FROM, DAILY_TO, -1, dailyBelow},
      {0x1008, 1, DAILY, DAILY_FROM, DAILY_TO, 366, ""},
      {0x1008, 1, DAILY, DAILY_FROM, DAILY_TO, 367, "Диапазон запроса архива за сутки не должен превышать 367 суток!"},
      // Current values, in exports only.
      {0x1008, 1, CURRENT, CURRENT_FROM, CURRENT_TO, 365, ""},
      {0x1008, 1, CURRENT, CURRENT_FROM, CURRENT_TO, 366,
       "Диапазон экспорта текущих значений не должен превышать 365 суток!"},
      {0x3001, 5, CURRENT, CURRENT_FROM, CURRENT_TO, -1, "Диапазон экспорта текущих значений не должен быть < 0 !"},
  };
  for (const DayLimitCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.flags << std::dec << " type " << c.type << " box " << c.box
                                    << " d " << c.days);
    ExpectDayLimit(c);
  }
}

// Months back from May 2024 to a month, as a year and month.
SYSTEMTIME MonthsBack(int n) {
  // This has to be the month of kNow, so that 0 steps back means the current month. Five steps
  // give December 2023, and 48 give May 2020.
  SYSTEMTIME t = Time(2024, 5, 1);
  for (int i = 0; i < n; ++i) DecrementMonth(&t);
  return t;
}

TEST(PollParamsOk, MonthRangesAreCheckedOnBothSidesOfEveryLimit) {
  const char* wrong = "Диапазон запроса архива за месяцы задан некорректно!";
  const char* future = "Диапазон запроса архива за месяцы включает в себя еще не наступившие месяцы!";
  const char* nsWrong = "Диапазон запроса архива НС за месяцы задан некорректно!";
  struct Case {
    DWORD flags;
    int box;
    int from, to;  // months back from now; -1 next month
    const char* message;
  };
  // In a poll, 48 to 0 runs from May 2020 to May 2024 and passes; one month more is refused with
  // "49". The two long NS rows both end in April 2024, and the start decides: May 2020 passes,
  // April 2020 does not. So a distance of 48 months passes in the monthly poll row but not in the
  // NS export row.
  const Case cases[] = {
      {0x1, MONTHLY, 48, 0, ""},
      {0x1, MONTHLY, 49, 0, "Диапазон запроса архива за месяцы не должен превышать 49 месяцев!"},
      {0x1, MONTHLY, 3, 4, wrong},
      {0x1, MONTHLY, 0, -1, future},
      {0x8, MONTHLY, 2, 2, ""},
      {0x1008, MONTHLY, 120, 119, ""},
      {0x1008, MONTHLY, 121, 0, "Диапазон запроса архива за месяцы не должен превышать 121 месяцев!"},
      {0x1008, NS_MONTHLY, 48, 1, ""},
      {0x1008, NS_MONTHLY, 49, 1, "Диапазон запроса архива НС за месяцы не должен превышать 49 месяцев!"},
      {0x1008, NS_MONTHLY, 1, 2, nsWrong},
      {0x1008, NS_MONTHLY, 0, -1, "Диапазон запроса архива НС за месяцы включает в себя еще не наступившие месяцы!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.flags << std::dec << " box " << c.box << " " << c.from << ".."
                                    << c.to);
    QUERY_PROP q = Zero();
    q.bNodes[0] = TRUE;
    // Type 4 is used because it has a monthly row in a manual poll, which type 1 lacks.
    dlg::CPollParamsModel m(&q, 4, "Orvisto", c.flags, kNow);
    ASSERT_TRUE(m.Check(c.box, true));
    const bool ns = c.box == NS_MONTHLY;
    // A failed ASSERT inside this lambda leaves only the lambda, so the test goes on to OnOK and
    // may report further failures that follow from the first.
    auto set = [&](int monthId, int yearId, int back) {
      // The value -1 stands for June 2024, the first month that has not begun by kNow.
      SYSTEMTIME t = back >= 0 ? MonthsBack(back) : Time(2024, 6, 1);
      ASSERT_TRUE(m.Choose(monthId, t.wMonth - 1));
      const auto& years = m.Control(yearId).items;
      // The position is looked up by text, since Choose takes an index and the list starts at a
      // year this test does not assume.
      const auto it = std::find(years.begin(), years.end(), std::to_string(t.wYear));
      ASSERT_NE(it, years.end());
      ASSERT_TRUE(m.Choose(yearId, static_cast<int>(it - years.begin())));
    };
    set(ns ? NS_FROM_MONTH : MONTHLY_FROM_MONTH, ns ? NS_FROM_YEAR : MONTHLY_FROM_YEAR, c.from);
    set(ns ? NS_TO_MONTH : MONTHLY_TO_MONTH, ns ? NS_TO_YEAR : MONTHLY_TO_YEAR, c.to);
    CBoxes boxes;
    EXPECT_EQ(m.OnOK(boxes.Ask()), std::string(c.message).empty());
    EXPECT_EQ(boxes.Only(), c.message);
    if (std::string(c.message).empty()) {
      const ARCHIVE_RANGE& r = ns ? m.Working().NsMonthlyRange : m.Working().MonthlyRange;
      const SYSTEMTIME begin = MonthsBack(c.from);
      EXPECT_EQ(r.wKind, 0);
      EXPECT_EQ(r.stBegin.wYear, begin.wYear);
      EXPECT_EQ(r.stBegin.wMonth, begin.wMonth);
      // The row offers just a month and a year, so the day has to be filled in as the first of the
      // month.
      EXPECT_EQ(r.stBegin.wDay, 1);
    }
  }
}

TEST(PollParamsOk, AMonthOrYearWithoutAChoiceIsRefusedAsWrong) {
  QUERY_PROP q = Zero();
  q.bNodes[0] = TRUE;
  q.bMonthly = TRUE;
  q.MonthlyRange = {0, Time(2005, 2, 1), Time(2024, 3, 1)};  // 2005 is not listed
  dlg::CPollParamsModel m(&q, 4, "Orvisto", 0x1, kNow);
  // An unlisted year leaves the box with no selection instead of falling back to the first entry,
  // which would silently change the stored range.
  EXPECT_EQ(m.Control(MONTHLY_FROM_YEAR).index, -1);
  CBoxes boxes;
  // The missing choice gives the same message as a range whose end lies before its begin.
  EXPECT_FALSE(m.OnOK(boxes.Ask()));
  EXPECT_EQ(boxes.Only(), "Диапазон запроса архива за месяцы задан некорректно!");
}

TEST(PollParamsOk, DataKindsAndNodesMustBeChosenExceptForAnAutomaticPollSwitchedOff) {
  struct Case {
    DWORD flags;
    WORD type;
    bool dataKind, node, automatic;
    const char* message;
  };
  // The sixth row lacks both a data kind and a node and gets the data-kind message, so that check
  // comes first.
  const Case cases[] = {
      {0x1, 1, false, true, false, "Не указаны типы данных!"},
      {0x1, 1, true, false, false, "Не указаны номера узлов учета!"},
      {0x1, 1, true, true, false, ""},
      {0x2, 1, true, false, false, ""},    // no node boxes for a group
      {0x11, 1, false, false, false, ""},  // the automatic poll switched off: nothing to choose
      {0x11, 1, false, false, true, "Не указаны типы данных!"},
      {0x11, 1, true, false, true, "Не указаны номера узлов учета!"},
      {0x18, 1, false, false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.flags << std::dec << " data " << c.dataKind << " node " << c.node
                                    << " auto " << c.automatic);
    QUERY_PROP q = Zero();
    q.bAutoPoll = TRUE;
    q.bNodes[0] = c.node;
    dlg::CPollParamsModel m(&q, c.type, "Orvisto", c.flags, kNow);
    // In a manual poll the box is hidden and Check would return false, so the click is made only
    // where the box exists.
    if (m.Control(AUTO).shown) {
      ASSERT_TRUE(m.Check(AUTO, c.automatic));
    }
    if (c.dataKind) {
      // The configuration stands in for a data kind here because it has no dates, so no range
      // message can get in the way.
      ASSERT_TRUE(m.Check(CONFIG, true));
    }
    CBoxes boxes;
    EXPECT_EQ(m.OnOK(boxes.Ask()), std::string(c.message).empty());
    EXPECT_EQ(boxes.Only(), c.message);
    if (std::string(c.message).empty()) {
      // In each accepted row automatic is false, so the TRUE stored in q must come back as 0,
      // whether the box was cleared or is not offered in that mode.
      EXPECT_EQ(m.Working().bAutoPoll, (c.flags & 0x10) && c.automatic ? 1 : 0);
    }
  }
}

TEST(PollParamsOk, TheRecordComesBackWithRangesOfUnchosenKindsZeroedAndUntouchedBytesKept) {
  QUERY_PROP q = Zero();
  q.bNodes[0] = q.bNodes[5] = TRUE;
  q.dwReserved = 77;
  q.bReportsAfterPoll = TRUE;
  q.bDaily = TRUE;
  // The fourth SYSTEMTIME field is the day, so kind 5 carries a count of 30 days in the begin and
  // a 1 in the end, not a calendar date.
  q.DailyRange = {5, {0, 0, 0, 30, 0, 0, 0, 0}, {0, 0, 0, 1, 0, 0, 0, 0}};
  q.HourlyRange = {3, {}, {}};  // its flag is off: zeroed
  q.NsMonthlyRange = {6, {0, 2, 0, 0, 0, 0, 0, 0}, {}};
  // Non-zero padding shows whether the working record is a true copy: a record rebuilt field by
  // field could lose these bytes.
  q.byPad[0] = 0x5A;
  q.byPad[1] = 0xA5;
  dlg::CPollParamsModel m(&q, 5, "Orvisto", 0x1, kNow);
  CBoxes boxes;
  ASSERT_TRUE(m.OnOK(boxes.Ask())) << boxes.Only();
  // The expectation is the input with two ranges cleared, so the rest, such as dwReserved, the
  // reports flag and the relative daily range, must come back as given.
  QUERY_PROP want = q;
  ZeroRecord(want.HourlyRange);
  ZeroRecord(want.NsMonthlyRange);
  EXPECT_TRUE(SameRecord(m.Working(), want));
  // Nothing was clicked; clearing the two unchosen ranges on OK is by itself a change against the
  // record passed in.
  EXPECT_TRUE(m.IsChanged());
  EXPECT_EQ(m.Working().byPad[1], 0xA5);

  // Opening again starts from the working record; unchanged entries give no change against it.
  dlg::CPollParamsModel again(&want, 5, "Orvisto", 0x1, kNow);
  ASSERT_TRUE(again.OnOK(boxes.Ask()));
  EXPECT_FALSE(again.IsChanged());
}

TEST(PollParamsOk, HiddenRowsGiveTheirFlagsBackAsTheTableSays) {
  QUERY_PROP q = Zero();
  q.bNodes[0] = TRUE;
  // One visible data kind has to be on, or OK would be refused before any flags are given back.
  q.bCurrent = TRUE;
  q.bMonthly = TRUE;      // no monthly row for type 1: unchanged
  q.bNsIntervals = TRUE;  // no interval row for type 1: both 0
  q.bAutoPoll = TRUE;     // no automatic-poll box in a manual poll: 0
  dlg::CPollParamsModel m(&q, 1, "Orvisto", 0x1, kNow);
  CBoxes boxes;
  ASSERT_TRUE(m.OnOK(boxes.Ask())) << boxes.Only();
  EXPECT_EQ(m.Working().bMonthly, TRUE);
  EXPECT_EQ(m.Working().bNsIntervals, FALSE);
  EXPECT_EQ(m.Working().bPowerIntervals, FALSE);
  EXPECT_EQ(m.Working().bAutoPoll, FALSE);

  // A monitoring export gives current values and no reports flag.
  QUERY_PROP e = Zero();
  e.bReportsAfterPoll = TRUE;
  dlg::CPollParamsModel x(&e, 5, "Orvisto", 0x3008, kNow);
  // Nothing was chosen in e, yet OK passes: the fixed current-values box supplies the data kind,
  // and an export of all calculators has no node boxes.
  ASSERT_TRUE(x.OnOK(boxes.Ask()));
  EXPECT_EQ(x.Working().bCurrent, TRUE);
  EXPECT_EQ(x.Working().bReportsAfterPoll, FALSE);
}

TEST(PollParamsOk, ANullRecordChangesOnceAnythingIsChosen) {
  // A null record starts out as one with nothing chosen. The group flag 0x2 spares the test a
  // node, which one calculator would need.
  dlg::CPollParamsModel m(nullptr, 1, nullptr, 0x2, kNow);
  EXPECT_FALSE(m.IsChanged());
  ASSERT_TRUE(m.Check(CURRENT, true));
  CBoxes boxes;
  ASSERT_TRUE(m.OnOK(boxes.Ask()));
  EXPECT_TRUE(m.IsChanged());
  EXPECT_EQ(m.Working().bCurrent, TRUE);

  // Without a caption the error boxes carry an empty one.
  dlg::CPollParamsModel none(nullptr, 1, nullptr, 0x2, kNow);
  // With no data kind chosen OK is refused, which is the quickest way to get an error box to look
  // at.
  EXPECT_FALSE(none.OnOK(boxes.Ask()));
  EXPECT_EQ(boxes.Shown().back().caption, "");
}

TEST(PollParamsOk, ARangeFromItsDialogGoesIntoTheWorkingRecordAndRedrawsItsRow) {
  QUERY_PROP q = Zero();
  q.bNodes[0] = TRUE;
  // Both flags must be on, because OK clears the ranges of kinds that are not chosen and the
  // comparisons at the end would fail.
  q.bHourly = q.bMonthly = TRUE;
  dlg::CPollParamsModel m(&q, 4, "Orvisto", 0x1, kNow);
  // The 7 sits in the day field of the begin and becomes the number of days in the row's text.
  ARCHIVE_RANGE five{5, {0, 0, 0, 7, 0, 0, 0, 0}, {0, 0, 0, 1, 0, 0, 0, 0}};
  m.SetRange(HOURLY_RANGE, five);
  EXPECT_TRUE(m.Control(HOURLY_TEXT).shown);
  EXPECT_FALSE(m.Control(HOURLY_FROM).shown);
  EXPECT_EQ(Utf8(m.Control(HOURLY_TEXT).text), "За последние 7 суток (включая текущие сутки)");
  // For kind 6 the count is in the month field instead, here 12. The end is left at zero, and the
  // text says the current month is not included.
  ARCHIVE_RANGE six{6, {0, 12, 0, 0, 0, 0, 0, 0}, {}};
  m.SetRange(MONTHLY_RANGE, six);
  EXPECT_EQ(Utf8(m.Control(MONTHLY_TEXT).text), "За последние 12 месяцев (не включая текущий месяц)");
  EXPECT_FALSE(m.Control(MONTHLY_FROM_YEAR).shown);
  CBoxes boxes;
  ASSERT_TRUE(m.OnOK(boxes.Ask())) << boxes.Only();
  // OK keeps a relative range as it was set and does not turn it into fixed dates.
  EXPECT_TRUE(SameRecord(m.Working().HourlyRange, five));
  EXPECT_TRUE(SameRecord(m.Working().MonthlyRange, six));
}

}  // namespace
