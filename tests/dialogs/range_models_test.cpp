// The day-range and month-range dialogs without a window: each kind's fields, bCheck on and off, and
// the years a year box lists.
#include <gtest/gtest.h>

#include <algorithm>

#include "dialogs/poll_settings/DayRangeModel.h"
#include "dialogs/poll_settings/MonthRangeModel.h"
#include "dialogs/poll_settings/PollSettingsIds.h"
#include "tests/dialogs/ModelTestSupport.h"
#include "texts/ArchiveRangeText.h"

namespace {

using namespace dlg;
using dlgtest::CBoxes;
using dlgtest::Utf8;
using testsupport::Time;

// All relative ranges are judged from 15 May 2024: the previous month is April, and the year boxes
// end at 2025.
const osfs::LocalClock kNow = dlgtest::FixedClock(2024, 5, 15);
const char* kWrong = "Архивный диапазон задан некорректно!";

// Without dates both ends are all zeros, which is also how the kinds without parameters, 3 and 4,
// are stored.
ARCHIVE_RANGE Range(WORD kind, SYSTEMTIME begin = {}, SYSTEMTIME end = {}) { return ARCHIVE_RANGE{kind, begin, end}; }

// In kinds 1 and 2 wMonth is not a calendar month but 0 for the current and 1 for the previous
// one, and wDay is a day or a count. A list entry is the number less one: day 20 is entry 19.
// Boxes of the other kinds open on defaults, such as the first day of the previous month.
TEST(DayRange, OpensOnEachKindWithItsInputsFilledAndOnlyThoseEnabled) {
  struct Case {
    ARCHIVE_RANGE range;
    int radio;
    std::vector<std::pair<int, int>> indexes;  // control, entry
    std::vector<int> enabled;
  };
  const Case cases[] = {
      {Range(1, Time(0, 1, 20), Time(0, 0, 5)),
       dayid::DAYS,
       {{dayid::K1_FROM_DAY, 19},
        {dayid::K1_FROM_MONTH, 1},
        {dayid::K1_TO_DAY, 4},
        {dayid::K1_TO_MONTH, 0},
        {dayid::K2_FROM_DAY, 0},
        {dayid::K2_FROM_MONTH, 1},
        {dayid::K2_COUNT, 0},
        {dayid::K5_COUNT, 0}},
       {dayid::K1_FROM_DAY, dayid::K1_FROM_MONTH, dayid::K1_TO_DAY, dayid::K1_TO_MONTH}},
      {Range(2, Time(0, 0, 3), Time(0, 0, 10)),
       dayid::FOR_DAYS,
       {{dayid::K2_FROM_DAY, 2},
        {dayid::K2_FROM_MONTH, 0},
        {dayid::K2_COUNT, 9},
        {dayid::K1_FROM_DAY, 0},
        {dayid::K1_FROM_MONTH, 1},
        {dayid::K1_TO_MONTH, 0}},
       {dayid::K2_FROM_DAY, dayid::K2_FROM_MONTH, dayid::K2_COUNT}},
      {Range(3), dayid::PREV_MONTH, {}, {}},
      {Range(4), dayid::PREV_DECADE, {}, {}},
      {Range(5, Time(0, 0, 90), Time(0, 0, 1)),
       dayid::LAST_DAYS,
       {{dayid::K5_COUNT, 89}},
       {dayid::K5_COUNT, dayid::K5_TODAY}},
      {Range(5, Time(0, 0, 0), Time(0, 0, 0)),
       dayid::LAST_DAYS,
       {{dayid::K5_COUNT, 0}},
       {dayid::K5_COUNT, dayid::K5_TODAY}},
      {Range(0, Time(2023, 2, 3), Time(2023, 3, 4)), dayid::DATES, {}, {dayid::FROM, dayid::TO}},
      {Range(9), 0, {}, {}},  // a kind the dialog does not know: no radio, nothing enabled
  };
  const int radios[] = {dayid::DATES,      dayid::DAYS,        dayid::FOR_DAYS,
                        dayid::PREV_MONTH, dayid::PREV_DECADE, dayid::LAST_DAYS};
  const int inputs[] = {dayid::FROM,      dayid::TO,          dayid::K1_FROM_DAY, dayid::K1_FROM_MONTH,
                        dayid::K1_TO_DAY, dayid::K1_TO_MONTH, dayid::K2_FROM_DAY, dayid::K2_FROM_MONTH,
                        dayid::K2_COUNT,  dayid::K5_COUNT,    dayid::K5_TODAY};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range.wKind);
    CDayRangeModel m(c.range, TRUE, kNow);
    EXPECT_EQ(Utf8(m.Title()), "Диапазон дат");
    // Each radio is compared both ways, so a second checked radio fails as well. For the unknown
    // kind the expected radio is 0, which matches none of them.
    for (int r : radios) EXPECT_EQ(m.Control(r).checked, r == c.radio) << r;
    for (const auto& [id, entry] : c.indexes) EXPECT_EQ(m.Control(id).index, entry) << id;
    // An input must be enabled exactly when the case lists it, so inputs of other kinds left
    // enabled are caught too.
    for (int id : inputs)
      EXPECT_EQ(m.Control(id).enabled, std::count(c.enabled.begin(), c.enabled.end(), id) == 1) << id;
    // In kind 5 the end day is a flag, 1 for including today. The check runs for all the cases,
    // and only the one with 90 days has an end day of 1.
    EXPECT_EQ(m.Control(dayid::K5_TODAY).checked, c.range.stEnd.wDay == 1);
  }
}

TEST(DayRange, PickersShowTheStoredDatesOrThePreviousMonthsFirstDayToTheCurrentMonths) {
  // Stored dates win over the defaults: the pickers show 3 February and 4 March 2023, whatever the
  // clock says.
  CDayRangeModel stored(Range(0, Time(2023, 2, 3), Time(2023, 3, 4)), TRUE, kNow);
  EXPECT_EQ(stored.Control(dayid::FROM).date.wDay, 3);
  EXPECT_EQ(stored.Control(dayid::TO).date.wMonth, 3);
  for (const ARCHIVE_RANGE& r : {Range(0), Range(4)}) {
    // 31 January tests the step over the year: the previous month is December 2023, and both
    // pickers stand on day 1 rather than keeping day 31. Kind 0 without dates and a kind that has
    // no dates get the same defaults.
    CDayRangeModel m(r, TRUE, dlgtest::FixedClock(2024, 1, 31));
    const SYSTEMTIME from = m.Control(dayid::FROM).date, to = m.Control(dayid::TO).date;
    EXPECT_EQ(std::make_tuple(from.wYear, from.wMonth, from.wDay), std::make_tuple(2023, 12, 1));
    EXPECT_EQ(std::make_tuple(to.wYear, to.wMonth, to.wDay), std::make_tuple(2024, 1, 1));
  }
}

TEST(DayRange, AStandingSettingHidesThePickersAndNamesTheLastEnteredRange) {
  // With bCheck FALSE the dialog edits a standing setting, for which concrete dates have no place:
  // the pickers are hidden and the radio refers to the range entered last.
  CDayRangeModel m(Range(0), FALSE, kNow);
  EXPECT_EQ(Utf8(m.Control(dayid::DATES).text), "Последний введенный диапазон дат");
  EXPECT_FALSE(m.Control(dayid::FROM).shown);
  EXPECT_FALSE(m.Control(dayid::TO).shown);
  CDayRangeModel checked(Range(0), TRUE, kNow);
  EXPECT_EQ(Utf8(checked.Control(dayid::DATES).text), "Диапазон дат");
  EXPECT_TRUE(checked.Control(dayid::FROM).shown);
}

// Sets the kind-1 boxes: D1 of month m1 to D2 of month m2 (0 current, 1 previous).
void SetKind1(CDayRangeModel& m, int d1, int m1, int d2, int m2) {
  // The radio is checked first, as the boxes of kind 1 are enabled only under it. Days are turned
  // into entries by subtracting one, while the month values 0 and 1 are entries already. A failed
  // ASSERT leaves only this helper, not the test that called it.
  ASSERT_TRUE(m.Check(dayid::DAYS, true));
  ASSERT_TRUE(m.Choose(dayid::K1_FROM_DAY, d1 - 1));
  ASSERT_TRUE(m.Choose(dayid::K1_FROM_MONTH, m1));
  ASSERT_TRUE(m.Choose(dayid::K1_TO_DAY, d2 - 1));
  ASSERT_TRUE(m.Choose(dayid::K1_TO_MONTH, m2));
}

TEST(DayRange, OkStoresEachKindInItsFieldsAndChecksWhatTheKindAsks) {
  struct Case {
    BOOL check;
    int d1, m1, d2, m2;
    bool accepted;
  };
  // The month is compared before the day, and 1 (previous) comes before 0 (current), so day 20 to
  // day 5 is in order across the two months. Equal ends are accepted. Day 31 of the previous month
  // passes although April has 30 days: the check compares the numbers, not the calendar.
  const Case cases[] = {
      {TRUE, 5, 0, 3, 0, false},   // day 5 to day 3 of the current month
      {FALSE, 5, 0, 3, 0, true},   // ... stored as entered for a standing setting
      {TRUE, 20, 1, 5, 0, true},   // day 20 of the previous month to day 5 of the current one
      {TRUE, 5, 0, 20, 1, false},  // the current month before the previous one
      {TRUE, 3, 1, 3, 1, true},   {TRUE, 31, 1, 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.check << ": " << c.d1 << "/" << c.m1 << " .. " << c.d2 << "/" << c.m2);
    // Opening on kind 3 makes a refusal visible: the stored kind must still be 3 after it,
    // although the radio and the boxes were changed.
    CDayRangeModel m(Range(3), c.check, kNow);
    SetKind1(m, c.d1, c.m1, c.d2, c.m2);
    CBoxes boxes;
    EXPECT_EQ(m.OnOK(boxes.Ask()), c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(boxes.Only(), kWrong);
      EXPECT_EQ(boxes.Shown()[0].caption, "Ошибка");
      EXPECT_EQ(boxes.Shown()[0].type, MB_OK | MB_ICONERROR);
      EXPECT_EQ(m.Range().wKind, 3);  // the range stays as it was
      continue;
    }
    // The boxes go back into the record as day = entry + 1 and month = entry, so 20, 1, 5, 0 is
    // stored as day 20 of month 1 to day 5 of month 0, with year 0.
    EXPECT_TRUE(SameRecord(m.Range(), Range(1, Time(0, c.m1, c.d1), Time(0, c.m2, c.d2))));
  }
}

TEST(DayRange, KindsTwoToFiveGiveTheirFieldsAndNothingElse) {
  CBoxes boxes;
  CDayRangeModel two(Range(0), TRUE, kNow);
  ASSERT_TRUE(two.Check(dayid::FOR_DAYS, true));
  // Entry 9 is day 10 and entry 30 is a count of 31. The count goes into the day of the end date,
  // and the end month stays 0.
  ASSERT_TRUE(two.Choose(dayid::K2_FROM_DAY, 9));
  ASSERT_TRUE(two.Choose(dayid::K2_FROM_MONTH, 0));
  ASSERT_TRUE(two.Choose(dayid::K2_COUNT, 30));
  ASSERT_TRUE(two.OnOK(boxes.Ask()));
  EXPECT_TRUE(SameRecord(two.Range(), Range(2, Time(0, 0, 10), Time(0, 0, 31))));

  for (int kind : {3, 4}) {
    // The model opens with real dates so that the test shows them being cleared: kinds 3 and 4
    // must store nothing but the kind.
    CDayRangeModel m(Range(0, Time(2023, 1, 1), Time(2023, 1, 2)), TRUE, kNow);
    ASSERT_TRUE(m.Check(kind == 3 ? dayid::PREV_MONTH : dayid::PREV_DECADE, true));
    ASSERT_TRUE(m.OnOK(boxes.Ask()));
    EXPECT_TRUE(SameRecord(m.Range(), Range(static_cast<WORD>(kind))));
  }

  // Kind 5 with N = 90 including today: begin wDay 90, end wDay 1, every other field 0.
  CDayRangeModel five(Range(0), TRUE, kNow);
  ASSERT_TRUE(five.Check(dayid::LAST_DAYS, true));
  ASSERT_TRUE(five.Choose(dayid::K5_COUNT, 89));
  ASSERT_TRUE(five.Check(dayid::K5_TODAY, true));
  ASSERT_TRUE(five.OnOK(boxes.Ask()));
  EXPECT_TRUE(SameRecord(five.Range(), Range(5, Time(0, 0, 90), Time(0, 0, 1))));

  // Kind 0: the picker dates with day of week and time of day 0.
  CDayRangeModel zero(Range(3), TRUE, kNow);
  // FROM is picked with weekday 5 and a time of 13:14:15.016, of which only 8 March 2024 may be
  // stored. TO is left alone and keeps its default, the first day of the current month, 1 May.
  ASSERT_TRUE(zero.Check(dayid::DATES, true));
  ASSERT_TRUE(zero.PickDate(dayid::FROM, SYSTEMTIME{2024, 3, 5, 8, 13, 14, 15, 16}));
  ASSERT_TRUE(zero.OnOK(boxes.Ask()));
  EXPECT_TRUE(SameRecord(zero.Range(), Range(0, Time(2024, 3, 8), Time(2024, 5, 1))));
  // One recorder served all the accepted ranges above, so this proves that none of them raised a
  // message.
  EXPECT_TRUE(boxes.Shown().empty());
}

TEST(DayRange, ABoxWithoutAChoiceIsNoNumber) {
  // Stored values the lists do not hold leave their boxes without a choice.
  const ARCHIVE_RANGE kind2 = Range(2, Time(0, 0, 40), Time(0, 0, 3));
  // No day list has an entry for 40, so the box opens on -1. Kind 2 is refused even with bCheck
  // FALSE, unlike kind 1 below.
  CDayRangeModel two(kind2, FALSE, kNow);
  EXPECT_EQ(two.Control(dayid::K2_FROM_DAY).index, -1);
  CBoxes boxes;
  EXPECT_FALSE(two.OnOK(boxes.Ask()));  // kind 2 is always checked
  EXPECT_EQ(boxes.Only(), kWrong);

  // Month 7 is neither current nor previous, and day 40 is not listed, so one box on each side has
  // no choice. With bCheck TRUE that is refused; with FALSE the stored numbers are kept, not
  // replaced by something made from entry -1.
  const ARCHIVE_RANGE kind1 = Range(1, Time(0, 7, 4), Time(0, 0, 40));
  CDayRangeModel checked(kind1, TRUE, kNow);
  boxes.Clear();
  EXPECT_FALSE(checked.OnOK(boxes.Ask()));
  EXPECT_EQ(boxes.Only(), kWrong);
  CDayRangeModel standing(kind1, FALSE, kNow);
  ASSERT_TRUE(standing.OnOK(boxes.Ask()));
  EXPECT_TRUE(SameRecord(standing.Range(), kind1));  // the unchecked range keeps what it held
}

TEST(DayRange, AKindTheDialogDoesNotKnowIsRefusedOnOkRatherThanStored) {
  // 65535 is the largest WORD. The model reports it as kind -1 and leaves the stored value
  // untouched on a refused OK. Choosing a known kind afterwards makes the same dialog usable
  // again.
  CDayRangeModel m(Range(65535), TRUE, kNow);
  EXPECT_EQ(m.Kind(), -1);
  CBoxes boxes;
  EXPECT_FALSE(m.OnOK(boxes.Ask()));
  EXPECT_EQ(boxes.Only(), kWrong);
  EXPECT_EQ(m.Range().wKind, 65535);
  ASSERT_TRUE(m.Check(dayid::PREV_DECADE, true));
  EXPECT_TRUE(m.OnOK(boxes.Ask()));
  EXPECT_EQ(m.Range().wKind, 4);
}

// Finds a year by its text, so the tests do not depend on where the list starts. A year that is
// not listed gives -1, the same value the model uses for a box without a choice.
int YearIndex(const CMonthRangeModel& m, int id, int year) {
  const auto& items = m.Control(id).items;
  const auto it = std::find(items.begin(), items.end(), std::to_string(year));
  return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

TEST(MonthRange, OpensOnTheStoredKindWithItsBoxes) {
  // Here, unlike in the day ranges, wMonth of kind 0 is a calendar month: April is entry 3 and
  // July entry 6. The count box belongs to the other radio, so it is disabled and stands on its
  // first entry.
  CMonthRangeModel months(Range(0, Time(2009, 4, 1), Time(2010, 7, 1)), TRUE, kNow);
  EXPECT_EQ(Utf8(months.Title()), "Диапазон месяцев");
  EXPECT_TRUE(months.Control(monthid::MONTHS).checked);
  EXPECT_EQ(months.Control(monthid::FROM_YEAR).index, YearIndex(months, monthid::FROM_YEAR, 2009));
  EXPECT_EQ(months.Control(monthid::TO_YEAR).index, YearIndex(months, monthid::TO_YEAR, 2010));
  EXPECT_EQ(months.Control(monthid::FROM_MONTH).index, 3);
  EXPECT_EQ(months.Control(monthid::TO_MONTH).index, 6);
  EXPECT_EQ(months.Control(monthid::COUNT).index, 0);
  EXPECT_FALSE(months.Control(monthid::COUNT).enabled);
  EXPECT_TRUE(months.Control(monthid::FROM_YEAR).enabled);

  // Kind 6 keeps its numbers in the months, where kind 5 of the day ranges uses the days: begin
  // wMonth 12 is the count, shown as entry 11, and end wMonth 1 means including the current month.
  CMonthRangeModel last(Range(6, Time(0, 12, 0), Time(0, 1, 0)), TRUE, kNow);
  EXPECT_TRUE(last.Control(monthid::LAST_MONTHS).checked);
  EXPECT_EQ(last.Control(monthid::COUNT).index, 11);
  EXPECT_TRUE(last.Control(monthid::CURRENT).checked);
  EXPECT_FALSE(last.Control(monthid::FROM_MONTH).enabled);
  CMonthRangeModel none(Range(6), TRUE, kNow);
  EXPECT_EQ(none.Control(monthid::COUNT).index, 0);  // N 0 shows 1

  CMonthRangeModel standing(Range(0), FALSE, kNow);
  EXPECT_EQ(Utf8(standing.Control(monthid::MONTHS).text), "Последний введенный диапазон месяцев");
  for (int id : {monthid::FROM_MONTH, monthid::FROM_YEAR, monthid::TO_MONTH, monthid::TO_YEAR})
    EXPECT_FALSE(standing.Control(id).shown);
}

TEST(MonthRange, YearsRunToTheYearAfterNowSoTheCurrentYearCanBeEntered) {
  for (WORD year : {2019, 2024, 2031}) {
    SCOPED_TRACE(year);
    CMonthRangeModel m(Range(0), TRUE, dlgtest::FixedClock(year, 6, 1));
    const auto& items = m.Control(monthid::FROM_YEAR).items;
    EXPECT_EQ(items.front(), "2008");
    // The list ends at the year after now but not before 2020: 2019 gives 2020, 2024 gives 2025
    // and 2031 gives 2032.
    EXPECT_EQ(items.back(), std::to_string(std::max(2020, year + 1)));
    ASSERT_TRUE(m.Choose(monthid::FROM_MONTH, 0));
    ASSERT_TRUE(m.Choose(monthid::TO_MONTH, 5));
    ASSERT_TRUE(m.Choose(monthid::FROM_YEAR, YearIndex(m, monthid::FROM_YEAR, year)));
    ASSERT_TRUE(m.Choose(monthid::TO_YEAR, YearIndex(m, monthid::TO_YEAR, year)));
    CBoxes boxes;
    ASSERT_TRUE(m.OnOK(boxes.Ask()));
    // Entries 0 and 5 are stored as January and June, and both ends get day 1, since a month range
    // has no day of its own.
    EXPECT_TRUE(SameRecord(m.Range(), Range(0, Time(year, 1, 1), Time(year, 6, 1))));
  }
}

TEST(MonthRange, ExplicitMonthsAreCheckedOnlyForAConcreteRange) {
  struct Case {
    BOOL check;
    int y1, m1, y2, m2;
    bool accepted;
  };
  // Years are compared before months, so December 2010 to January 2011 is in order although 12 is
  // greater than 1. A range of a single month is accepted. With bCheck FALSE the reversed range of
  // the first row is stored as it is.
  const Case cases[] = {
      {TRUE, 2012, 3, 2011, 2, false},  // March 2012 to February 2011
      {FALSE, 2012, 3, 2011, 2, true}, {TRUE, 2011, 3, 2011, 2, false},
      {TRUE, 2011, 2, 2011, 2, true},  {TRUE, 2010, 12, 2011, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.check << " " << c.y1 << "-" << c.m1 << " .. " << c.y2 << "-" << c.m2);
    const ARCHIVE_RANGE stored = Range(0, Time(static_cast<WORD>(c.y1), static_cast<WORD>(c.m1), 1),
                                       Time(static_cast<WORD>(c.y2), static_cast<WORD>(c.m2), 1));
    // Nothing is chosen in the dialog, so OK reads back the boxes as the constructor filled them.
    // An accepted range must come out equal to the stored one, and its message is then the empty
    // string.
    CMonthRangeModel m(stored, c.check, kNow);
    CBoxes boxes;
    EXPECT_EQ(m.OnOK(boxes.Ask()), c.accepted);
    EXPECT_EQ(boxes.Only(), c.accepted ? "" : kWrong);
    if (c.accepted) {
      EXPECT_TRUE(SameRecord(m.Range(), stored));
    }
  }
}

TEST(MonthRange, HiddenBoxesWithoutAChoiceKeepTheStoredValue) {
  // 2030 is not listed in May 2024: the box has no choice, and the standing setting keeps 2030.
  const ARCHIVE_RANGE stored = Range(0, Time(2030, 2, 1), Time(2030, 0, 1));
  // Two boxes lack a choice for different reasons: the years end at 2025, and month 0 has no
  // entry. OK must put 2030 and 0 back rather than numbers worked out from -1. With bCheck TRUE
  // the same record is refused.
  CMonthRangeModel standing(stored, FALSE, kNow);
  EXPECT_EQ(standing.Control(monthid::FROM_YEAR).index, -1);
  EXPECT_EQ(standing.Control(monthid::TO_MONTH).index, -1);
  CBoxes boxes;
  ASSERT_TRUE(standing.OnOK(boxes.Ask()));
  EXPECT_TRUE(SameRecord(standing.Range(), stored));
  CMonthRangeModel checked(stored, TRUE, kNow);
  EXPECT_FALSE(checked.OnOK(boxes.Ask()));
  EXPECT_EQ(boxes.Only(), kWrong);
}

TEST(MonthRange, TheLastMonthsGiveTheCountAndTheCurrentMonthFlag) {
  // Starts from concrete months to show that switching the kind leaves nothing of them: the years
  // and days become 0, and the months now hold the count and the flag.
  CMonthRangeModel m(Range(0, Time(2020, 1, 1), Time(2020, 2, 1)), TRUE, kNow);
  ASSERT_TRUE(m.Check(monthid::LAST_MONTHS, true));
  EXPECT_FALSE(m.Control(monthid::MONTHS).checked);
  // Entry 47 stands for 48 months, stored in the month of the begin date. That exceeds any
  // calendar month, so code reading this field has to look at the kind first.
  ASSERT_TRUE(m.Choose(monthid::COUNT, 47));
  ASSERT_TRUE(m.Check(monthid::CURRENT, true));
  CBoxes boxes;
  ASSERT_TRUE(m.OnOK(boxes.Ask()));
  EXPECT_TRUE(SameRecord(m.Range(), Range(6, Time(0, 48, 0), Time(0, 1, 0))));
}

TEST(RangeTexts, EachKindReadsAsTheRowsOfThePollDialogShowIt) {
  struct Case {
    ARCHIVE_RANGE range;
    const char* text;
  };
  // The texts use the same fields as the dialogs: month 1 reads as the previous month, and an end
  // flag of 0 reads as not including the current day. Order is not checked, so a range from the
  // current to the previous month still gets its text. Kind 0 and the unknown kind 7 give an empty
  // string.
  const Case cases[] = {
      {Range(1, Time(0, 1, 20), Time(0, 0, 5)), "с 20-го числа предыдущего месяца по 5-е число текущего месяца"},
      {Range(1, Time(0, 0, 1), Time(0, 1, 2)), "с 1-го числа текущего месяца по 2-е число предыдущего месяца"},
      {Range(2, Time(0, 0, 3), Time(0, 0, 10)), "с 3-го числа текущего месяца за 10 суток"},
      {Range(3), "За предыдущий месяц"},
      {Range(4), "За предыдущую декаду"},
      {Range(5, Time(0, 0, 30), Time(0, 0, 0)), "За последние 30 суток (не включая текущие сутки)"},
      {Range(6, Time(0, 3, 0), Time(0, 1, 0)), "За последние 3 месяцев (включая текущий месяц)"},
      {Range(0, Time(2020, 1, 1), Time(2020, 2, 1)), ""},
      {Range(7), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range.wKind);
    EXPECT_EQ(Utf8(FormatArchiveRangeText(c.range)), c.text);
  }
}

}  // namespace
