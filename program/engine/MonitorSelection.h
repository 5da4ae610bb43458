#pragma once
// Which current values monitoring reads from one calculator, chosen once from its monitoring
// entries and the structures of its monitored nodes and their channels.
#include <utility>
#include <vector>

#include "include/DriverRecords.h"

namespace engine {

// Bits of a monitoring entry's flag word.
inline constexpr WORD MONITOR_SHOW = 1;
inline constexpr WORD MONITOR_STORE = 2;
inline constexpr WORD MONITOR_LATEST = 4;
inline constexpr WORD MAX_MONITOR_ENTRIES = 30;

struct MonitorSelection {
  std::vector<PARAM_DESCRIPTION> params;
  std::vector<DWORD> showFlags;    // nonzero: shown on the display
  std::vector<DWORD> storeFlags;   // nonzero: stored in the monitoring database
  std::vector<DWORD> latestFlags;  // nonzero: also written to the archive's latest-value table
};

// nodes: the monitored nodes with their structures, in node order; channels: the channels used by
// them, in channel order. At most 30 entries are read, whatever entryCount says.
MonitorSelection SelectMonitorParams(WORD entryCount, const WORD* flags, const PARAM_DESCRIPTION* entries,
                                     const std::vector<std::pair<WORD, NODE_STRUCT>>& nodes,
                                     const std::vector<std::pair<WORD, CHANNEL_STRUCT>>& channels);

// Whether an entry's code suits a node of that accounting kind, or a channel of that set-up (code
// 90 excluded: it is selected for every monitored node and used channel apart).
bool NodeCodeSuits(WORD code, const NODE_STRUCT& node);
bool ChannelCodeSuits(WORD code, const CHANNEL_STRUCT& channel);

}  // namespace engine
