#pragma once
// The quantities a poll or a monitoring cycle asks a calculator for, derived from its node and
// channel structures.
#include "include/DriverRecords.h"

namespace engine {

inline constexpr WORD MAX_POLL_NODES = 16;
inline constexpr WORD MAX_POLL_CHANNELS = 20;
// Daily: 8 device entries, 16 heat nodes of 10 codes, 20 kind-2 channels of 9 codes.
inline constexpr DWORD MAX_REQUEST_LIST = 348;

// kind 0 for current values, else an ARCHIVE_KIND. Writes at most MAX_REQUEST_LIST entries into
// list; nodes and channels beyond the per-calculator arrays are ignored.
void BuildRequestList(WORD kind, WORD nodes, WORD channels, const DWORD* nodeFlags, const DWORD* channelFlags,
                      const NODE_STRUCT* nodeStructs, const CHANNEL_STRUCT* channelStructs, DWORD* count,
                      PARAM_DESCRIPTION* list);

}  // namespace engine
