#pragma once
// What a range of kinds 1..6 reads as in a row of the poll parameters dialog, and the dates a row of
// days starts from.
#include <string>

#include "include/ConfigRecords.h"

namespace dlg {

// The text of the range's kind (CP1251); empty for kind 0 and for a kind outside 0..6.
std::string RangeKindText(const ARCHIVE_RANGE& range);

// Day 1 of the month before `now` and day 1 of the month of `now`, time of day 0: the dates a day
// range shows when it holds none.
void DefaultDayRange(const SYSTEMTIME& now, SYSTEMTIME* begin, SYSTEMTIME* end);

// A date as a range keeps it: year, month and day; day of week and time of day 0.
SYSTEMTIME DateOnly(const SYSTEMTIME& date);
// The first day of a month, as a range of months keeps it.
SYSTEMTIME MonthStart(WORD year, WORD month);

}  // namespace dlg
