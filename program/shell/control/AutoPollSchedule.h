#pragma once
// The automatic-poll schedule of timer 1: which tick makes the automatic poll due. The schedule's
// wDay is 0 for every day, 1..28 for that day of the month, 255 for every hour; the hour counts
// except with 255, the minute always.
#include "include/WinTypes.h"

namespace shell {

class CAutoPollSchedule {
public:
  // Whether the minute of t is a minute of the schedule.
  static bool Matches(const SYSTEMTIME& schedule, const SYSTEMTIME& t);

  // One tick at now. Off: nothing changes, not even the memory of the last minute. On and not yet
  // due: due when a minute of the schedule has begun since the last tick, so a minute that fell
  // between two ticks (the user-interface thread was busy) still counts, and the first tick after
  // the schedule was switched on looks only at its own minute. Once due it stays due until cleared.
  void Tick(const SYSTEMTIME& now, BOOL enabled, const SYSTEMTIME& schedule);

  BOOL IsDue() const { return m_bAutoPollDue; }
  void ClearDue() { m_bAutoPollDue = FALSE; }
  WORD LastTimerMinute() const { return m_wLastTimerMinute; }

  // The longest gap between two ticks whose minutes are all looked at; past it (a clock set far
  // ahead) only the current minute counts.
  static constexpr long kMaxCatchUpMinutes = 24 * 60;

private:
  bool MinuteBegunSinceLastTick(const SYSTEMTIME& now, const SYSTEMTIME& schedule) const;

  BOOL m_bAutoPollDue = FALSE;
  WORD m_wLastTimerMinute = 0;
  SYSTEMTIME m_LastTick{};
  bool m_bLastTickKnown = false;  // a tick with the schedule on came just before this one
};

}  // namespace shell
