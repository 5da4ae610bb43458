/*
 * Checks whether a list of calculators may keep its connections open, and reports the first
 * obstacle found.
 */
#include "program/engine/KeptMonitorConnections.h"

#include "platform/connection/Connection.h"

KEPT_CONNECTIONS_CHECK CheckKeptMonitorConnections(const std::vector<COUNTER_RECORD>& counters, DWORD parallelLimit) {
  KEPT_CONNECTIONS_CHECK check;
  for (std::size_t i = 0; i < counters.size(); ++i)
    for (std::size_t j = i + 1; j < counters.size(); ++j)
      if (IsSharedConnectionChannel(&counters[i].DeviceProp.ConnectionProp, &counters[j].DeviceProp.ConnectionProp)) {
        check.verdict = KEPT_CONNECTIONS_CHECK::SHARED_CHANNEL;
        check.first = i;
        check.second = j;
        return check;
      }
  // A count equal to the limit passes.
  if (counters.size() > parallelLimit) check.verdict = KEPT_CONNECTIONS_CHECK::TOO_MANY;
  return check;
}
