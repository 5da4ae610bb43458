/*
 * Decides on each timer tick whether a scheduled minute has begun and, if so, latches the
 * automatic poll as due. Tick asks MinuteBegunSinceLastTick first and stores the current time
 * afterwards, since the question needs the time of the previous tick.
 */
#include "program/shell/control/AutoPollSchedule.h"

#include "platform/calendar/CalendarMath.h"

namespace shell {
namespace {

constexpr WORD kEveryDay = 0;
constexpr WORD kEveryHour = 255;

// Minutes from the minute of a to the minute of b.
long MinuteDelta(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  // From 10:58 to 11:03 this gives 1 * 60 + 3 - 58 = 5.
  return GetHourDelta(&a, &b) * 60 + static_cast<long>(b.wMinute) - static_cast<long>(a.wMinute);
}

void NextMinute(SYSTEMTIME& t) {
  if (++t.wMinute < 60) return;
  t.wMinute = 0;
  IncrementHour(&t);
}

}  // namespace

bool CAutoPollSchedule::Matches(const SYSTEMTIME& s, const SYSTEMTIME& t) {
  const bool day = t.wDay == s.wDay || s.wDay == kEveryDay || s.wDay == kEveryHour;
  const bool hour = t.wHour == s.wHour || s.wDay == kEveryHour;
  return day && hour && t.wMinute == s.wMinute;
}

bool CAutoPollSchedule::MinuteBegunSinceLastTick(const SYSTEMTIME& now, const SYSTEMTIME& schedule) const {
  const long gap = m_bLastTickKnown ? MinuteDelta(m_LastTick, now) : 0;
  // The comparison with m_wLastTimerMinute keeps a second tick in the same minute from making the
  // poll due again after it was cleared.
  if (gap <= 1 || gap > kMaxCatchUpMinutes) return Matches(schedule, now) && now.wMinute != m_wLastTimerMinute;
  SYSTEMTIME minute = m_LastTick;
  minute.wSecond = minute.wMilliseconds = 0;
  // With the last tick at 09:58 and now at 10:03 the gap is 5: the loop tries 09:59, then 10:00,
  // where a daily 10:00 schedule matches.
  for (long i = 0; i < gap; ++i) {
    NextMinute(minute);
    if (Matches(schedule, minute)) return true;
  }
  return false;
}

void CAutoPollSchedule::Tick(const SYSTEMTIME& now, BOOL enabled, const SYSTEMTIME& schedule) {
  if (!enabled) {
    // Forgetting the last tick keeps the minutes that pass while the schedule is off from being
    // caught up later.
    m_bLastTickKnown = false;
    return;
  }
  if (!m_bAutoPollDue && MinuteBegunSinceLastTick(now, schedule)) m_bAutoPollDue = TRUE;
  m_wLastTimerMinute = now.wMinute;
  m_LastTick = now;
  m_bLastTickKnown = true;
}

}  // namespace shell
