#pragma once
// The hourly archive request of one metering node, from the span that the poll's range gives.
#include "include/DriverRecords.h"

namespace engine {

// From the node's contract hour (23 at most) on the span's first day to the last hour of the archive
// day that holds the span's end (contract hour + 23), moved on a day at a time while that day is not
// the device's; on the device's own day it ends at the hour before the device's hour (hour 0 at hour
// 0). False, and no request, when that end lies before the begin: a range that begins on the device's
// day before its contract hour has no finished hour yet.
bool GetNodeHourlySpan(const TIME_SPAN& span, WORD contractHour, const SYSTEMTIME& deviceTime, TIME_SPAN* request);

}  // namespace engine
