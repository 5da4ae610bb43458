/*
 * Checks the calendar functions that step a SYSTEMTIME by an hour, day or month, count the hours,
 * days or months between two times, and test an archive span against its limits. One test compares
 * them with std::chrono over random dates; the others pin down hand-picked edges such as leap
 * years, short months, contract hours and invalid input. A move changes its argument in place and
 * returns 1, or returns 0 and changes nothing. A difference runs from the first time to the
 * second, so swapping the two flips its sign.
 */
#include "platform/calendar/CalendarMath.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>

#include "tests/support/SystemTime.h"

namespace {

using namespace std::chrono;
using testsupport::Time;

// Compares the date fields alone; time of day and weekday are left to the caller, because their
// expected values depend on the move.
void ExpectDate(const SYSTEMTIME& t, const year_month_day& want) {
  EXPECT_EQ(int(want.year()), t.wYear);
  EXPECT_EQ(unsigned(want.month()), t.wMonth);
  EXPECT_EQ(unsigned(want.day()), t.wDay);
}

// The month arithmetic the callers expect: the day stays while the month has it, else the last day.
year_month_day AddMonthsClamped(const year_month_day& d, int n) {
  // Adding months in chrono leaves the day as it is, so the result may be a date that does not
  // exist. January 31, 2024 plus one month gives February 31, ok() is false, and the last day,
  // February 29, takes its place.
  year_month_day r = d + months{n};
  if (!r.ok()) r = year_month_day_last{r.year(), month_day_last{r.month()}};
  return r;
}

TEST(CalendarMath, RandomDatesAgreeWithChrono) {
  // The fixed seed repeats the same dates on each run, so a failure can be reproduced.
  std::mt19937 rng(20240229);
  // Days are counted from 1970, so the lower bound is negative. The thousand years include common
  // century years such as 1700 as well as the leap years 2000 and 2400.
  std::uniform_int_distribution<int> dayDist(int(sys_days{year{1601} / 1 / 1}.time_since_epoch().count()),
                                             int(sys_days{year{2600} / 12 / 31}.time_since_epoch().count()));
  std::uniform_int_distribution<int> hourDist(0, 23), minuteDist(0, 59), msDist(0, 999), dowDist(0, 6);
  for (int i = 0; i < 20000; ++i) {
    const sys_days da{days{dayDist(rng)}};
    const sys_days db{days{dayDist(rng)}};
    const year_month_day a{da}, b{db};
    const int ha = hourDist(rng), hb = hourDist(rng);
    const int mi = minuteDist(rng), ms = msDist(rng), dow = dowDist(rng);
    // The weekday is random and need not fit the date, so a move that recalculated it would fail
    // the check below.
    const SYSTEMTIME ta = Time(int(a.year()), unsigned(a.month()), unsigned(a.day()), ha, mi, mi, ms, dow);
    // The seconds differ from those of ta on purpose: the hour difference must come from date and
    // hour alone. With mi = 50, 10:50:50 to 11:50:09 is less than 60 minutes, yet counts as one
    // hour.
    const SYSTEMTIME tb = Time(int(b.year()), unsigned(b.month()), unsigned(b.day()), hb, mi, 59 - mi, ms);
    SCOPED_TRACE(testing::Message() << int(a.year()) << "-" << unsigned(a.month()) << "-" << unsigned(a.day()) << " "
                                    << ha << "h");

    const long dayDiff = (db - da).count();
    // Contract hour 0 makes the archive day equal to the calendar day. ASSERT ends the test at the
    // first mismatch instead of repeating it for thousands of dates.
    ASSERT_EQ(dayDiff, GetDayDelta(&ta, &tb, 0));
    ASSERT_EQ(dayDiff * 24 + (hb - ha), GetHourDelta(&ta, &tb));
    ASSERT_EQ(-GetHourDelta(&ta, &tb), GetHourDelta(&tb, &ta));
    // The months are cast to long before the subtraction; as unsigned values, January minus
    // December would wrap to a huge number.
    const long monthDiff =
        (int(b.year()) - int(a.year())) * 12L + (long(unsigned(b.month())) - long(unsigned(a.month())));
    ASSERT_EQ(monthDiff, GetMonthDelta(&ta, &tb, 0, 1));
    ASSERT_EQ(unsigned(year_month_day_last{a.year(), month_day_last{a.month()}}.day()),
              GetDaysInMonth(ta.wMonth, ta.wYear));

    // Every move keeps the fields it does not own.
    struct Move {
      int (*fn)(SYSTEMTIME*);
      year_month_day want;
      // For the hour moves the expected hour wraps at midnight. Adding 23 modulo 24 steps back
      // without going negative: hour 0 gives 23, on the day before.
      int hour;
    } moves[] = {
        {IncrementDay, year_month_day{da + days{1}}, ha},
        {DecrementDay, year_month_day{da - days{1}}, ha},
        {IncrementMonth, AddMonthsClamped(a, 1), ha},
        {DecrementMonth, AddMonthsClamped(a, -1), ha},
        {IncrementHour, ha == 23 ? year_month_day{da + days{1}} : a, (ha + 1) % 24},
        {DecrementHour, ha == 0 ? year_month_day{da - days{1}} : a, (ha + 23) % 24},
    };
    for (const Move& m : moves) {
      // A fresh copy for each move, so that the steps do not build on one another.
      SYSTEMTIME t = ta;
      EXPECT_EQ(1, m.fn(&t));
      ExpectDate(t, m.want);
      EXPECT_EQ(m.hour, t.wHour);
      EXPECT_EQ(ta.wMinute, t.wMinute);
      EXPECT_EQ(ta.wSecond, t.wSecond);
      EXPECT_EQ(ta.wMilliseconds, t.wMilliseconds);
      EXPECT_EQ(ta.wDayOfWeek, t.wDayOfWeek);
    }
  }
}

TEST(CalendarMath, FebruaryOfLeapAndCommonYears) {
  struct Case {
    int year;
    // Century years are leap years only when 400 divides them: 2000 and 2400 have 29 days, 1900
    // and 2100 have 28.
    WORD days;
  } cases[] = {{1900, 28}, {2000, 29}, {2023, 28}, {2024, 29}, {2100, 28}, {2400, 29}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    EXPECT_EQ(c.days, GetDaysInMonth(2, static_cast<WORD>(c.year)));
    // The day after February 28 is the 29th only in a leap year.
    SYSTEMTIME t = Time(c.year, 2, 28, 5);
    IncrementDay(&t);
    EXPECT_EQ(c.days == 29 ? 2 : 3, t.wMonth);
    EXPECT_EQ(c.days == 29 ? 29 : 1, t.wDay);
    // The hour before March 1, 00:00 lies on the last day of February.
    t = Time(c.year, 3, 1, 0);
    DecrementHour(&t);
    EXPECT_EQ(2, t.wMonth);
    EXPECT_EQ(c.days, t.wDay);
    EXPECT_EQ(23, t.wHour);
    // Calendar days across the whole of February.
    const SYSTEMTIME feb1 = Time(c.year, 2, 1), mar1 = Time(c.year, 3, 1);
    // The braces widen the WORD to long, the type of the difference, and would refuse a narrowing
    // conversion.
    EXPECT_EQ(long{c.days}, GetDayDelta(&feb1, &mar1, 0));
  }
  // A month outside 1 to 12 yields 0 days, which a caller can tell from a real length.
  EXPECT_EQ(0, GetDaysInMonth(0, 2024));
  EXPECT_EQ(0, GetDaysInMonth(13, 2024));
  EXPECT_EQ(31, GetDaysInMonth(12, 2024));
}

TEST(CalendarMath, MonthMovesClampTheDayAndRollTheYear) {
  // The rows cover clamping in both directions and the turn of the year. A day move from 23:00
  // changes only the date, while an hour move from 23:00 on December 31 carries through day, month
  // and year.
  struct Case {
    SYSTEMTIME from;
    int (*fn)(SYSTEMTIME*);
    int year, month, day;
  } cases[] = {
      {Time(2024, 1, 31), IncrementMonth, 2024, 2, 29},   {Time(2023, 1, 31), IncrementMonth, 2023, 2, 28},
      {Time(2100, 1, 29), IncrementMonth, 2100, 2, 28},   {Time(2024, 3, 31), IncrementMonth, 2024, 4, 30},
      {Time(2024, 12, 31), IncrementMonth, 2025, 1, 31},  {Time(2024, 12, 1), IncrementMonth, 2025, 1, 1},
      {Time(2024, 3, 31), DecrementMonth, 2024, 2, 29},   {Time(2000, 3, 30), DecrementMonth, 2000, 2, 29},
      {Time(1900, 3, 29), DecrementMonth, 1900, 2, 28},   {Time(2024, 5, 31), DecrementMonth, 2024, 4, 30},
      {Time(2024, 1, 1), DecrementMonth, 2023, 12, 1},    {Time(2024, 1, 31), DecrementMonth, 2023, 12, 31},
      {Time(2024, 3, 1), DecrementMonth, 2024, 2, 1},     {Time(2024, 12, 31, 23), IncrementDay, 2025, 1, 1},
      {Time(2025, 1, 1), DecrementDay, 2024, 12, 31},     {Time(2024, 12, 31, 23), IncrementHour, 2025, 1, 1},
      {Time(2025, 1, 1, 0), DecrementHour, 2024, 12, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from.wYear << "-" << c.from.wMonth << "-" << c.from.wDay);
    SYSTEMTIME t = c.from;
    EXPECT_EQ(1, c.fn(&t));
    EXPECT_EQ(c.year, t.wYear);
    EXPECT_EQ(c.month, t.wMonth);
    EXPECT_EQ(c.day, t.wDay);
  }
  // Stepping month by month from a clamped day does not climb back: the 31st is lost once.
  SYSTEMTIME t = Time(2024, 1, 31);
  // No original day is remembered: the second step starts from February 29 and so reaches March
  // 29.
  IncrementMonth(&t);
  IncrementMonth(&t);
  EXPECT_EQ(3, t.wMonth);
  EXPECT_EQ(29, t.wDay);
}

TEST(CalendarMath, ArchiveDaysBeginAtTheContractHour) {
  // A time before the contract hour belongs to the archive day that began on the previous date.
  // With hour 10, May 11 at 10:00 lies in the day of May 11 and May 10 at 09:00 in that of May 9,
  // which gives -2 although only 25 hours lie between them.
  struct Case {
    SYSTEMTIME from, to;
    WORD contractHour;
    long delta;
  } cases[] = {
      {Time(2024, 5, 10, 0), Time(2024, 5, 10, 23, 59, 59, 999), 0, 0},
      {Time(2024, 5, 10, 23, 59, 59, 999), Time(2024, 5, 11, 0), 0, 1},
      {Time(2024, 5, 11, 0), Time(2024, 5, 10, 23), 0, -1},
      // With a contract hour of 10 the day runs from 10:00 to 09:59 of the next day.
      {Time(2024, 5, 10, 10), Time(2024, 5, 11, 9, 59, 59), 10, 0},
      {Time(2024, 5, 10, 9, 59), Time(2024, 5, 10, 10), 10, 1},
      {Time(2024, 5, 10, 9), Time(2024, 5, 11, 9), 10, 1},
      {Time(2024, 5, 11, 10), Time(2024, 5, 10, 9), 10, -2},
      {Time(2024, 3, 1, 5), Time(2024, 2, 29, 6), 6, 0},
      {Time(2024, 12, 31, 23), Time(2025, 1, 1, 22), 23, 0},
      {Time(2024, 12, 31, 23), Time(2025, 1, 1, 23), 23, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from.wDay << " " << c.from.wHour << "h -> " << c.to.wDay << " " << c.to.wHour
                                    << "h, contract " << c.contractHour);
    EXPECT_EQ(c.delta, GetDayDelta(&c.from, &c.to, c.contractHour));
    EXPECT_EQ(-c.delta, GetDayDelta(&c.to, &c.from, c.contractHour));
  }
}

TEST(CalendarMath, ArchiveMonthsBeginAtTheContractDayAndHour) {
  struct Case {
    SYSTEMTIME from, to;
    // The hour stands before the day, as in the arguments of GetMonthDelta. Both are WORD, so a
    // mix-up would compile.
    WORD contractHour, contractDay;
    // A time before the contract day and hour counts to the previous month. With the 15th at
    // 08:00, December 10 belongs to November and January 20 to January, hence 2. With day 31 in
    // 2023, February begins on the 28th and lasts until March 31, so February 28 to March 30 gives
    // 0.
    long delta;
  } cases[] = {
      // 0 and 1: year and month alone.
      {Time(2024, 1, 31, 23), Time(2024, 2, 1, 0), 0, 1, 1},
      {Time(2024, 1, 1, 0), Time(2024, 1, 31, 23), 0, 1, 0},
      {Time(2023, 12, 15), Time(2025, 2, 1), 0, 1, 14},
      {Time(2025, 2, 1), Time(2023, 12, 15), 0, 1, -14},
      // Day 0 counts as day 1.
      {Time(2024, 1, 31, 23), Time(2024, 2, 1, 0), 0, 0, 1},
      // Months from the 15th at 08:00.
      {Time(2024, 3, 15, 7), Time(2024, 3, 15, 8), 8, 15, 1},
      {Time(2024, 3, 15, 8), Time(2024, 4, 15, 7), 8, 15, 0},
      {Time(2024, 3, 14, 23), Time(2024, 4, 14, 23), 8, 15, 1},
      {Time(2024, 12, 20), Time(2025, 1, 10), 8, 15, 0},
      {Time(2024, 12, 10), Time(2025, 1, 20), 8, 15, 2},
      // A contract day the month lacks begins that month on its last day.
      {Time(2024, 2, 28, 23), Time(2024, 2, 29, 0), 0, 31, 1},
      {Time(2023, 2, 28, 0), Time(2023, 3, 30, 23), 0, 31, 0},
      {Time(2023, 2, 27, 0), Time(2023, 3, 31, 0), 0, 31, 2},
      {Time(2024, 4, 30, 10), Time(2024, 5, 30, 10), 10, 31, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from.wYear << "-" << c.from.wMonth << "-" << c.from.wDay << " " << c.from.wHour
                                    << "h -> " << c.to.wYear << "-" << c.to.wMonth << "-" << c.to.wDay << " "
                                    << c.to.wHour << "h, contract " << c.contractDay << "/" << c.contractHour);
    EXPECT_EQ(c.delta, GetMonthDelta(&c.from, &c.to, c.contractHour, c.contractDay));
    EXPECT_EQ(-c.delta, GetMonthDelta(&c.to, &c.from, c.contractHour, c.contractDay));
  }
}

// The hourly poll walks an end set to "contract hour + 23" forward day by day until it lies on the
// device's day; an hour of 24 or more must not roll the date inside the day count or the day move.
TEST(CalendarMath, HoursOfADayWalkStayOutsideTheDate) {
  const SYSTEMTIME device = Time(2024, 3, 1, 12);
  // Hour 33 stands for 09:00 on the following day, but the date field still says February 28.
  SYSTEMTIME end = Time(2024, 2, 28, 10 + 23, 0, 0, 0, 4);
  int steps = 0;
  // The hour test keeps the subtraction valid: wHour is unsigned, and taking 24 from 9 would wrap.
  // Here it ends the loop after one step, with the end still one day short of the device.
  while (GetDayDelta(&end, &device, 0) != 0 && end.wHour >= 24) {
    end.wHour -= 24;
    EXPECT_EQ(1, IncrementDay(&end));
    ++steps;
  }
  EXPECT_EQ(1, steps);
  EXPECT_EQ(29, end.wDay);
  EXPECT_EQ(9, end.wHour);
  EXPECT_EQ(1, GetDayDelta(&end, &device, 0));
  EXPECT_EQ(4, end.wDayOfWeek);

  // Had the hour 30 rolled the date, this would become March 2 and differ from the device's day by
  // -1; the date must move by exactly one day and the hour stay 30.
  SYSTEMTIME late = Time(2024, 2, 29, 30);
  EXPECT_EQ(1, IncrementDay(&late));
  EXPECT_EQ(3, late.wMonth);
  EXPECT_EQ(1, late.wDay);
  EXPECT_EQ(30, late.wHour);
  EXPECT_EQ(0, GetDayDelta(&late, &device, 0));
}

TEST(CalendarMath, InvalidTimesAreLeftUntouched) {
  const SYSTEMTIME bad[] = {
      Time(2024, 0, 1), Time(2024, 13, 1), Time(2024, 2, 30), Time(2023, 2, 29),
      Time(2024, 4, 0), Time(0, 1, 1),     Time(2024, 4, 31), SYSTEMTIME{},
  };
  // The six moves share one signature, so each bad time can be run through all of them.
  int (*moves[])(SYSTEMTIME*) = {IncrementHour, IncrementDay, IncrementMonth,
                                 DecrementHour, DecrementDay, DecrementMonth};
  for (const SYSTEMTIME& b : bad) {
    for (auto move : moves) {
      SYSTEMTIME t = b;
      EXPECT_EQ(0, move(&t));
      // Comparing bytes covers all eight WORD fields, so a move that failed halfway through would
      // show.
      EXPECT_EQ(0, std::memcmp(&t, &b, sizeof t));
    }
  }
  for (auto move : moves) EXPECT_EQ(0, move(nullptr));
  // An hour outside the day cannot be stepped by the hour.
  SYSTEMTIME t = Time(2024, 5, 1, 24);
  // Unlike the day move, which carried hour 30 along above, the hour moves refuse such a time. A
  // caller must bring the hour below 24 first.
  EXPECT_EQ(0, IncrementHour(&t));
  EXPECT_EQ(0, DecrementHour(&t));
  EXPECT_EQ(24, t.wHour);
  // The first year cannot step back before itself, nor the last past itself.
  t = Time(1, 1, 1);
  EXPECT_EQ(0, DecrementDay(&t));
  EXPECT_EQ(0, DecrementMonth(&t));
  EXPECT_EQ(0, DecrementHour(&t));
  EXPECT_EQ(1, t.wYear);
  // At 23:00 on December 31 each of the three forward moves would enter the next year, so one time
  // tests them all.
  t = Time(30827, 12, 31, 23);
  EXPECT_EQ(0, IncrementDay(&t));
  EXPECT_EQ(0, IncrementMonth(&t));
  EXPECT_EQ(0, IncrementHour(&t));
  EXPECT_EQ(30827, t.wYear);

  const SYSTEMTIME now = Time(2024, 5, 1);
  // A null time gives a difference of 0, the same as two equal times, so the result alone does not
  // tell a caller that a pointer was missing.
  EXPECT_EQ(0, GetHourDelta(nullptr, &now));
  EXPECT_EQ(0, GetDayDelta(&now, nullptr, 0));
  EXPECT_EQ(0, GetMonthDelta(nullptr, nullptr, 0, 1));
}

TEST(CalendarMath, ArchiveTimeSpanMustLieInsideTheDepth) {
  struct Case {
    // A span passes when begin is not below end, end is not below lowest and begin is not above
    // highest. The limits themselves are allowed: 62 passes with a highest of 62, 63 does not.
    // Begin is the larger number, so 5 to 2 passes and 2 to 5 fails.
    long begin, end, lowest, highest;
    int ok;
  } cases[] = {
      {0, 0, 0, 0, 1},     {5, 2, 0, 62, 1},    {62, 0, 0, 62, 1}, {63, 0, 0, 62, 0},
      {5, -1, 0, 62, 0},   {2, 5, 0, 62, 0},    {1, 1, 1, 959, 1}, {0, 0, 1, 959, 0},
      {959, 1, 1, 959, 1}, {960, 1, 1, 959, 0}, {3, 3, 0, 1, 0},   {1, 0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.begin << "," << c.end << " in " << c.lowest << ".." << c.highest);
    // Any nonzero result counts as acceptance, so it is reduced to a truth value before the
    // comparison.
    EXPECT_EQ(c.ok, CheckArchiveTimeSpan(c.begin, c.end, c.lowest, c.highest) != 0);
  }
}

}  // namespace
