#pragma once
// Calendar arithmetic on local civil times: no time zones, no mktime. Exported by the shared library
// CalendarMath.
#include "include/WinTypes.h"

#define CALENDARMATH_API __attribute__((visibility("default")))


// Move the time in place by one period, rolling over day, month and year. The other fields stay:
// time of day, milliseconds and the day-of-week field; for months the day while the month has it.
CALENDARMATH_API int IncrementHour(SYSTEMTIME* time);
CALENDARMATH_API int IncrementDay(SYSTEMTIME* time);
CALENDARMATH_API int IncrementMonth(SYSTEMTIME* time);
CALENDARMATH_API int DecrementHour(SYSTEMTIME* time);
CALENDARMATH_API int DecrementDay(SYSTEMTIME* time);
CALENDARMATH_API int DecrementMonth(SYSTEMTIME* time);

// Whole hours from the hour of `from` to the hour of `to`; positive when `to` is later.
CALENDARMATH_API long GetHourDelta(const SYSTEMTIME* from, const SYSTEMTIME* to);
// Archive days from the day holding `from` to the one holding `to`; a day begins at the contract hour.
CALENDARMATH_API long GetDayDelta(const SYSTEMTIME* from, const SYSTEMTIME* to, WORD contractHour);
// Archive months beginning at the contract hour of the contract day.
CALENDARMATH_API long GetMonthDelta(const SYSTEMTIME* from, const SYSTEMTIME* to, WORD contractHour, WORD contractDay);
// Days of the month; the month comes first.
CALENDARMATH_API WORD GetDaysInMonth(WORD month, WORD year);
// Nonzero exactly when lowest <= endDelta <= beginDelta <= highest.
CALENDARMATH_API int CheckArchiveTimeSpan(long beginDelta, long endDelta, long lowestDepth, long highestDepth);
