#pragma once
// The local time, and the seam through which tests set it. Every part that needs "now" (reports'
// date and time fields, export folder names, schedules, journal lines) takes a LocalClock; an empty
// one reads the system clock.
#include <functional>

#include "include/WinTypes.h"

namespace osfs {

using LocalClock = std::function<void(SYSTEMTIME*)>;

// The system's local time, milliseconds and day of the week filled.
void GetSystemLocalTime(SYSTEMTIME* time);

// The clock's time, or the system's when the clock is empty.
void ReadLocalClock(const LocalClock& clock, SYSTEMTIME* time);

}  // namespace osfs
