#pragma once
// Monitoring that keeps its connections between cycles serves every calculator at once. That is
// allowed only while no two of them share a physical channel and they do not outnumber the
// monitoring parallel limit. The engine falls back to connections per cycle when this fails; the
// monitoring settings dialog names the reason.
#include <cstddef>
#include <vector>

#include "include/ConfigRecords.h"

struct KEPT_CONNECTIONS_CHECK {
  enum Verdict { ALLOWED, SHARED_CHANNEL, TOO_MANY };
  Verdict verdict = ALLOWED;
  // SHARED_CHANNEL: the first pair in list order that shares a channel.
  std::size_t first = 0;
  std::size_t second = 0;
};

// The shared pair is looked for first, then the count.
KEPT_CONNECTIONS_CHECK CheckKeptMonitorConnections(const std::vector<COUNTER_RECORD>& counters, DWORD parallelLimit);
