/*
 * Turns an archive range into the Russian text a dialog row shows, and makes the dates a day range
 * starts from. The kind decides what the SYSTEMTIME members mean: wDay or wMonth can hold a day, a
 * count or a yes/no flag, so they cannot be read as dates without it.
 */
#include "dialogs/poll_settings/RangeTexts.h"

#include "platform/calendar/CalendarMath.h"
#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"

namespace dlg {
namespace {

// wMonth of a range of days: 0 the current month, 1 the previous one.
std::string FromDay(const SYSTEMTIME& begin) {
  return cnum::Format(begin.wMonth == 0 ? "с %d-го числа текущего месяца "_cp : "с %d-го числа предыдущего месяца "_cp,
                      begin.wDay);
}

}  // namespace

std::string RangeKindText(const ARCHIVE_RANGE& r) {
  switch (r.wKind) {
    case 1:
      // FromDay ends in a space, so the halves join: begin day 5, month 1 and end day 10, month 0
      // read as from the 5th of the previous month to the 10th of the current one.
      return FromDay(r.stBegin) + cnum::Format(r.stEnd.wMonth == 0 ? "по %d-е число текущего месяца"_cp
                                                                   : "по %d-е число предыдущего месяца"_cp,
                                               r.stEnd.wDay);
    // Here stEnd.wDay is a number of days, not a day of the month.
    case 2: return FromDay(r.stBegin) + cnum::Format("за %d суток"_cp, r.stEnd.wDay);
    case 3: return "За предыдущий месяц"_cp;
    case 4: return "За предыдущую декаду"_cp;
    case 5:
      return cnum::Format("За последние %d суток "_cp, r.stBegin.wDay) +
             (r.stEnd.wDay == 1 ? "(включая текущие сутки)"_cp : "(не включая текущие сутки)"_cp);
    case 6:
      return cnum::Format("За последние %d месяцев "_cp, r.stBegin.wMonth) +
             (r.stEnd.wMonth == 1 ? "(включая текущий месяц)"_cp : "(не включая текущий месяц)"_cp);
    default: return {};
  }
}

// On 15.03.2024 this gives 01.02.2024 and 01.03.2024.
void DefaultDayRange(const SYSTEMTIME& now, SYSTEMTIME* begin, SYSTEMTIME* end) {
  *end = MonthStart(now.wYear, now.wMonth);
  *begin = *end;
  DecrementMonth(begin);
}

SYSTEMTIME DateOnly(const SYSTEMTIME& d) { return SYSTEMTIME{d.wYear, d.wMonth, 0, d.wDay, 0, 0, 0, 0}; }

SYSTEMTIME MonthStart(WORD year, WORD month) { return SYSTEMTIME{year, month, 0, 1, 0, 0, 0, 0}; }

}  // namespace dlg
