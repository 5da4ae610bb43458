/*
 * Turns a span of days into the hours to request from a device, from the contract hour of the
 * first day, without reaching past the device's clock.
 */
#include "program/engine/detail/HourlySpan.h"

#include <algorithm>

#include "platform/calendar/CalendarMath.h"

namespace {

bool IsBeforeHour(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  const WORD fa[] = {a.wYear, a.wMonth, a.wDay, a.wHour};
  const WORD fb[] = {b.wYear, b.wMonth, b.wDay, b.wHour};
  return std::lexicographical_compare(fa, fa + 4, fb, fb + 4);
}

}  // namespace

bool engine::GetNodeHourlySpan(const TIME_SPAN& span, WORD contractHour, const SYSTEMTIME& deviceTime,
                               TIME_SPAN* request) {
  TIME_SPAN s = span;
  const WORD contract = std::min<WORD>(contractHour, 23);
  s.stBegin.wHour = contract;
  s.stEnd.wHour = static_cast<WORD>(contract + 23);
  // Contract hour 10 puts the end at hour 33, which becomes hour 9 of the next day. Contract hour
  // 0 gives 23 and needs no carry.
  while (GetDayDelta(&s.stEnd, &deviceTime, 0) != 0 && s.stEnd.wHour >= 24) {
    s.stEnd.wHour = static_cast<WORD>(s.stEnd.wHour - 24);
    IncrementDay(&s.stEnd);
  }
  if (GetDayDelta(&s.stEnd, &deviceTime, 0) == 0) {
    s.stEnd.wHour = deviceTime.wHour;
    if (deviceTime.wHour != 0) DecrementHour(&s.stEnd);
  }
  if (IsBeforeHour(s.stEnd, s.stBegin)) return false;
  *request = s;
  return true;
}
