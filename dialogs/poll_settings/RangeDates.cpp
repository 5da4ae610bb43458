/*
 * Builds the plain dates that ranges keep and compare.
 */
#include "dialogs/poll_settings/RangeDates.h"

#include "platform/calendar/CalendarMath.h"

namespace dlg {

void DefaultDayRange(const SYSTEMTIME& now, SYSTEMTIME* begin, SYSTEMTIME* end) {
  *end = MonthStart(now.wYear, now.wMonth);
  *begin = *end;
  DecrementMonth(begin);
}

SYSTEMTIME DateOnly(const SYSTEMTIME& d) { return SYSTEMTIME{d.wYear, d.wMonth, 0, d.wDay, 0, 0, 0, 0}; }

// SYSTEMTIME holds the day of week before the day, so the third value is the weekday and the
// fourth the day.
SYSTEMTIME MonthStart(WORD year, WORD month) { return SYSTEMTIME{year, month, 0, 1, 0, 0, 0, 0}; }

}  // namespace dlg
