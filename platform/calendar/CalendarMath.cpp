#include "platform/calendar/CalendarMath.h"

namespace {

// The latest year a SYSTEMTIME may carry; a move past either end is refused, not wrapped.
constexpr long kLastYear = 30827;

constexpr bool IsLeap(long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

constexpr long FloorDiv(long a, long b) { return (a >= 0 ? a : a - (b - 1)) / b; }

// Days since 1970-01-01 of a proleptic Gregorian date. Linear in the day, so a day past the month's
// end simply counts on; the month is taken modulo 12 into the year.
constexpr long DaysFromCivil(long y, long m, long d) {
  y += FloorDiv(m - 1, 12);
  m = m - 1 - FloorDiv(m - 1, 12) * 12 + 1;
  y -= m <= 2;
  const long era = FloorDiv(y, 400);
  const long yoe = y - era * 400;
  const long doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct Civil {
  long year, month, day;
};

constexpr Civil CivilFromDays(long z) {
  z += 719468;
  const long era = FloorDiv(z, 146097);
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  const long d = doy - (153 * mp + 2) / 5 + 1;
  const long m = mp < 10 ? mp + 3 : mp - 9;
  return {yoe + era * 400 + (m <= 2), m, d};
}

constexpr long DaysIn(long month, long year) {
  constexpr long kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// The moves work only on real dates: a wrong field is left for the caller to see, never guessed at.
bool IsValidDate(const SYSTEMTIME* t) {
  return t && t->wYear >= 1 && t->wYear <= kLastYear && t->wMonth >= 1 && t->wMonth <= 12 && t->wDay >= 1 &&
         t->wDay <= DaysIn(t->wMonth, t->wYear);
}

long DayNumber(const SYSTEMTIME* t) { return DaysFromCivil(t->wYear, t->wMonth, t->wDay); }

int StoreDay(SYSTEMTIME* t, long dayNumber) {
  const Civil c = CivilFromDays(dayNumber);
  if (c.year < 1 || c.year > kLastYear) return 0;
  t->wYear = static_cast<WORD>(c.year);
  t->wMonth = static_cast<WORD>(c.month);
  t->wDay = static_cast<WORD>(c.day);
  return 1;
}

int MoveDays(SYSTEMTIME* t, long days) {
  if (!IsValidDate(t)) return 0;
  return StoreDay(t, DayNumber(t) + days);
}

int MoveHours(SYSTEMTIME* t, long hours) {
  if (!IsValidDate(t) || t->wHour > 23) return 0;
  const long total = DayNumber(t) * 24 + t->wHour + hours;
  SYSTEMTIME moved = *t;
  if (!StoreDay(&moved, FloorDiv(total, 24))) return 0;
  moved.wHour = static_cast<WORD>(total - FloorDiv(total, 24) * 24);
  *t = moved;
  return 1;
}

// A day the new month lacks becomes its last day (January 31 + 1 month = February 28 or 29).
int MoveMonths(SYSTEMTIME* t, long months) {
  if (!IsValidDate(t)) return 0;
  const long index = t->wYear * 12L + (t->wMonth - 1) + months;
  const long year = FloorDiv(index, 12);
  const long month = index - year * 12 + 1;
  if (year < 1 || year > kLastYear) return 0;
  const long days = DaysIn(month, year);
  t->wYear = static_cast<WORD>(year);
  t->wMonth = static_cast<WORD>(month);
  if (t->wDay > days) t->wDay = static_cast<WORD>(days);
  return 1;
}

}  // namespace

int IncrementHour(SYSTEMTIME* time) { return MoveHours(time, 1); }
int IncrementDay(SYSTEMTIME* time) { return MoveDays(time, 1); }
int IncrementMonth(SYSTEMTIME* time) { return MoveMonths(time, 1); }
int DecrementHour(SYSTEMTIME* time) { return MoveHours(time, -1); }
int DecrementDay(SYSTEMTIME* time) { return MoveDays(time, -1); }
int DecrementMonth(SYSTEMTIME* time) { return MoveMonths(time, -1); }

// The deltas read the fields as they stand, without checking them: callers hold hours of 24 and more
// while they walk an end forward day by day, and such an hour must not roll the date over. The hour
// counts only against the contract hour, so "day D, hour 30" is still archive day D.
long GetHourDelta(const SYSTEMTIME* from, const SYSTEMTIME* to) {
  if (!from || !to) return 0;
  return (DayNumber(to) - DayNumber(from)) * 24 + (long{to->wHour} - long{from->wHour});
}

namespace {

long ArchiveDay(const SYSTEMTIME* t, WORD contractHour) { return DayNumber(t) - (t->wHour < contractHour ? 1 : 0); }

// The month begins at the contract hour of the contract day; in a month that lacks the contract day
// it begins on that month's last day. Day 0 counts as day 1.
long ArchiveMonth(const SYSTEMTIME* t, WORD contractHour, WORD contractDay) {
  const long index = t->wYear * 12L + (t->wMonth - 1);
  long startDay = contractDay == 0 ? 1 : contractDay;
  if (t->wMonth >= 1 && t->wMonth <= 12 && startDay > DaysIn(t->wMonth, t->wYear))
    startDay = DaysIn(t->wMonth, t->wYear);
  const bool beforeStart = t->wDay < startDay || (t->wDay == startDay && t->wHour < contractHour);
  return index - (beforeStart ? 1 : 0);
}

}  // namespace

long GetDayDelta(const SYSTEMTIME* from, const SYSTEMTIME* to, WORD contractHour) {
  if (!from || !to) return 0;
  return ArchiveDay(to, contractHour) - ArchiveDay(from, contractHour);
}

long GetMonthDelta(const SYSTEMTIME* from, const SYSTEMTIME* to, WORD contractHour, WORD contractDay) {
  if (!from || !to) return 0;
  return ArchiveMonth(to, contractHour, contractDay) - ArchiveMonth(from, contractHour, contractDay);
}

WORD GetDaysInMonth(WORD month, WORD year) {
  if (month < 1 || month > 12) return 0;
  return static_cast<WORD>(DaysIn(month, year));
}

int CheckArchiveTimeSpan(long beginDelta, long endDelta, long lowestDepth, long highestDepth) {
  return lowestDepth <= endDelta && endDelta <= beginDelta && beginDelta <= highestDepth ? 1 : 0;
}
