#pragma once
// The dates of ranges: what a row of days starts from, and the dates a range keeps.
#include "include/ConfigRecords.h"

namespace dlg {

// Day 1 of the month before `now` and day 1 of the month of `now`, time of day 0: the dates a day
// range shows when it holds none.
void DefaultDayRange(const SYSTEMTIME& now, SYSTEMTIME* begin, SYSTEMTIME* end);

// A date as a range keeps it: year, month and day; day of week and time of day 0.
SYSTEMTIME DateOnly(const SYSTEMTIME& date);
// The first day of a month, as a range of months keeps it.
SYSTEMTIME MonthStart(WORD year, WORD month);

}  // namespace dlg
