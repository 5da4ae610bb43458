#pragma once
// Which quantities a grid of one metering node shows: the candidate list by accounting type, grid
// kind and device type, the channel filter, and the unit variant of each kept column. Pure tables:
// the archive object feeds them the node structure, the device type, the unit settings and the column
// names of the table it opened.
#include <functional>
#include <string>
#include <vector>

#include "include/DriverRecords.h"

// Bits of a read request that choose the list; no bit of 2, 8, 16 means an hourly, daily or monthly
// archive. 512 (period summary) does not change the list.
enum ARCHIVE_READ_FLAGS : DWORD {
  ARCHIVE_READ_CURRENT = 2,
  ARCHIVE_READ_GAS_COMPOSITION = 8,
  ARCHIVE_READ_NS_MONTH = 16,
  ARCHIVE_READ_PERIOD_SUMMARY = 512,
};

enum ACCOUNTING_TYPE : WORD { ACCOUNTING_HEAT = 1, ACCOUNTING_GAS = 2, ACCOUNTING_ELECTRICITY = 3 };

// The unit settings that pick a unit variant (settings row of the units).
struct NODE_UNIT_SETTINGS {
  WORD wHeatUnit;
  WORD wGasVolumeUnit;
  WORD wStdGasVolumeUnit;
};

// Whether a channel's set-up allows a channel candidate of this code.
bool ChannelAllowsCode(const CHANNEL_STRUCT& channel, WORD code);

// Appends the candidates of one node in grid order. False (nothing appended) when an archive or a
// current-value list is asked for an accounting type other than 1, 2, 3. `channels` runs parallel to
// the node's channel list.
bool AppendNodeCandidates(WORD nodeIndex, DWORD flags, WORD deviceType, const NODE_STRUCT& node,
                          const std::vector<CHANNEL_STRUCT>& channels, std::vector<PARAM_DESCRIPTION>* out);

WORD GetUnitVariant(const PARAM_DESCRIPTION& param, WORD accountingType, WORD deviceType,
                    const NODE_UNIT_SETTINGS& units);

// Keeps the candidates whose column is among `resultColumns` (exact, byte-wise), in candidate order,
// with the matching result column name and unit variant of each. `fold` turns a column name into the
// form the database reports it in (servers that fold unquoted names); none compares names as written.
void FilterNodeColumns(const std::vector<PARAM_DESCRIPTION>& candidates, const std::vector<std::string>& resultColumns,
                       WORD accountingType, WORD deviceType, const NODE_UNIT_SETTINGS& units,
                       std::vector<PARAM_DESCRIPTION>* columns, std::vector<std::string>* columnNames,
                       std::vector<WORD>* unitVariants,
                       const std::function<std::string(const std::string&)>& fold = nullptr);
