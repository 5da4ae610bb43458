/*
 * Turns an archive range into a Russian CP1251 phrase chosen by wKind. The two SYSTEMTIME fields
 * carry small parameters here instead of calendar dates: day numbers, counts and flags, whose
 * meaning depends on the kind. FromDay writes the opening shared by kinds 1 and 2.
 */
#include "texts/ArchiveRangeText.h"

#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"

namespace {

// wMonth of a relative day: 0 the current month, otherwise the previous one.
std::string FromDay(const SYSTEMTIME& t) {
  return cnum::Format(t.wMonth == 0 ? "с %d-го числа текущего месяца "_cp : "с %d-го числа предыдущего месяца "_cp,
                      t.wDay);
}

}  // namespace

std::string FormatArchiveRangeText(const ARCHIVE_RANGE& range) {
  const SYSTEMTIME& b = range.stBegin;
  const SYSTEMTIME& e = range.stEnd;
  switch (range.wKind) {
    case 1:
      return FromDay(b) +
             cnum::Format(e.wMonth == 0 ? "по %d-е число текущего месяца"_cp : "по %d-е число предыдущего месяца"_cp,
                          e.wDay);
    case 2: return FromDay(b) + cnum::Format("за %d суток"_cp, e.wDay);
    case 3: return "За предыдущий месяц"_cp;
    case 4: return "За предыдущую декаду"_cp;
    case 5:
      // The end's wDay is a flag here: 1 includes today, any other value leaves it out.
      return cnum::Format("За последние %d суток "_cp, b.wDay) +
             (e.wDay == 1 ? "(включая текущие сутки)"_cp : "(не включая текущие сутки)"_cp);
    case 6:
      return cnum::Format("За последние %d месяцев "_cp, b.wMonth) +
             (e.wMonth == 1 ? "(включая текущий месяц)"_cp : "(не включая текущий месяц)"_cp);
    default: return {};
  }
}
