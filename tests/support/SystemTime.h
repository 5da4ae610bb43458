#pragma once
// SYSTEMTIME values for tests: the fields given, every other field zero.
#include "include/DriverRecords.h"

namespace testsupport {

constexpr SYSTEMTIME Time(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0,
                          WORD milliseconds = 0, WORD dayOfWeek = 0) {
  SYSTEMTIME t{};
  t.wYear = year;
  t.wMonth = month;
  t.wDay = day;
  t.wHour = hour;
  t.wMinute = minute;
  t.wSecond = second;
  t.wMilliseconds = milliseconds;
  t.wDayOfWeek = dayOfWeek;
  return t;
}

// An automatic-poll schedule as the settings keep it: day (0 daily, 255 hourly), hour and minute.
constexpr SYSTEMTIME Schedule(WORD day, WORD hour, WORD minute) { return Time(0, 0, day, hour, minute); }

constexpr TIME_SPAN Span(const SYSTEMTIME& begin, const SYSTEMTIME& end) { return {begin, end}; }

}  // namespace testsupport
