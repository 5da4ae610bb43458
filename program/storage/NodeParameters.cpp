/*
 * Builds the columns of one node's grid in two passes. AppendNodeCandidates picks a fixed list by
 * the read flags, the device type and the node's accounting kind, and CandidateList expands it
 * into parameter descriptions, repeating channel entries for the node's channels that pass
 * ChannelAllowsCode. FilterNodeColumns then drops the candidates whose column the opened table
 * lacks and pairs the rest with a column name and the result of GetUnitVariant. Order is kept from
 * list to output, so moving an entry in a list moves its column in the grid.
 */
#include "program/storage/NodeParameters.h"

#include <algorithm>
#include <initializer_list>

#include "program/storage/detail/ArchiveColumns.h"

bool ChannelAllowsCode(const CHANNEL_STRUCT& channel, WORD code) {
  switch (code) {
    case PC_P: return channel.wAttr1 != 0;
    case PC_T: return channel.wAttr2 != 0;
    case PC_Tbk: return channel.wAttr3 != 0;
    // Flow kind 1 allows PC_Q and PC_V, kind 2 allows PC_dP, another nonzero kind allows PC_Q
    // alone of these three, and 0 allows none of them.
    case PC_dP: return channel.wFlowKind == 2;
    case PC_Q: return channel.wFlowKind != 0 && channel.wFlowKind != 2;
    case PC_V: return channel.wFlowKind == 1;
    case PC_Qs:
    case PC_G:
    case PC_Vs:
    case PC_M:
    case PC_Nt: return channel.wFlowKind != 0;
    // A code without a case passes for every channel, so a new code that depends on the channel's
    // set-up needs its own case.
    default: return true;
  }
}

namespace {

// One list of the table: each entry is a kind and a code; channel entries expand over the node's
// channels, code by code.
struct Entry {
  WORD kind;
  WORD code;
};
constexpr WORD SYS = PARAM_KIND_DEVICE, NODE = PARAM_KIND_NODE, CH = PARAM_KIND_CHANNEL;

class CandidateList {
public:
  CandidateList(WORD nodeIndex, const NODE_STRUCT& node, const std::vector<CHANNEL_STRUCT>& channels,
                std::vector<PARAM_DESCRIPTION>* out)
      : m_nodeIndex(nodeIndex), m_node(node), m_channels(channels), m_out(out) {}

  // A kind other than SYS or NODE is taken as a channel entry. SYS descriptions carry index 0,
  // NODE ones the index given to the constructor.
  void Add(std::initializer_list<Entry> entries) {
    for (const Entry& e : entries) {
      if (e.kind == SYS)
        m_out->push_back({SYS, 0, e.code});
      else if (e.kind == NODE)
        m_out->push_back({NODE, m_nodeIndex, e.code});
      else
        AddChannels(e.code);
    }
  }

private:
  void AddChannels(WORD code) {
    // A structure read only in part has fewer channel records than the node lists.
    const std::size_t count = std::min<std::size_t>({m_node.wChannelCount, MAX_NODE_CHANNELS, m_channels.size()});
    // One position i reads both the channel record and the node's channel list, but the
    // description gets the number from the list. With wChannels {5, 7} and a first record that
    // fails the test, only channel 7 is added.
    for (std::size_t i = 0; i < count; ++i)
      if (ChannelAllowsCode(m_channels[i], code)) m_out->push_back({CH, m_node.wChannels[i], code});
  }

  WORD m_nodeIndex;
  // The node and the channels are held by reference and the output by pointer, so the object must
  // not outlive the call that supplied them.
  const NODE_STRUCT& m_node;
  const std::vector<CHANNEL_STRUCT>& m_channels;
  std::vector<PARAM_DESCRIPTION>* m_out;
};

}  // namespace

bool AppendNodeCandidates(WORD nodeIndex, DWORD flags, WORD deviceType, const NODE_STRUCT& node,
                          const std::vector<CHANNEL_STRUCT>& channels, std::vector<PARAM_DESCRIPTION>* out) {
  CandidateList list(nodeIndex, node, channels, out);
  // This bit is tested first, so flags 8 and 2 together give the composition list. The list does
  // not depend on node.wKind; with CH entries and no usable channels nothing is added, yet the
  // result is true.
  if (flags & ARCHIVE_READ_GAS_COMPOSITION) {
    if (deviceType == DEVICE_TYPE_1)
      list.Add({{SYS, 61}, {SYS, 62}, {SYS, 63}, {SYS, 64}});
    else
      list.Add({{CH, 61}, {CH, 62}, {CH, 63}, {CH, 64}});
    return true;
  }
  if (flags & ARCHIVE_READ_NS_MONTH) {
    if (deviceType == DEVICE_TYPE_1 || deviceType == DEVICE_TYPE_4) list.Add({{SYS, 91}});
    list.Add({{NODE, 91}, {CH, 91}});
    return true;
  }
  // Flags 514 (512 + 2) select the current list, while 512 alone selects the archive list.
  const bool current = (flags & ARCHIVE_READ_CURRENT) != 0;
  switch (node.wKind) {
    // The heat archive list has four single entries and five channel entries, so two channels that
    // pass all tests give 4 + 5 * 2 = 14 candidates.
    case ACCOUNTING_HEAT:
      if (current)
        list.Add({{NODE, 31},
                  {NODE, 33},
                  {NODE, 24},
                  {NODE, 27},
                  {CH, 21},
                  {CH, 22},
                  {CH, 24},
                  {CH, 31},
                  {CH, 27},
                  {CH, 25},
                  {CH, 12},
                  {CH, 13},
                  {CH, 11},
                  {SYS, 90},
                  {NODE, 90},
                  {CH, 90}});
      else
        list.Add({{SYS, 1}, {NODE, 33}, {NODE, 27}, {CH, 27}, {CH, 25}, {CH, 12}, {CH, 13}, {CH, 11}, {SYS, 3}});
      return true;
    case ACCOUNTING_GAS:
      if (current)
        list.Add({{NODE, 23},
                  {NODE, 26},
                  {NODE, 28},
                  {NODE, 33},
                  {CH, 21},
                  {CH, 22},
                  {CH, 23},
                  {CH, 25},
                  {CH, 26},
                  {CH, 11},
                  {CH, 12},
                  {SYS, 90},
                  {NODE, 90},
                  {CH, 90}});
      else
        list.Add({{SYS, 1}, {NODE, 26}, {NODE, 28}, {NODE, 33}, {CH, 25}, {CH, 26}, {CH, 11}, {CH, 12}, {SYS, 2}});
      return true;
    case ACCOUNTING_ELECTRICITY:
      if (current)
        list.Add({{NODE, 32},
                  {NODE, 34},
                  {NODE, 36},
                  {NODE, 37},
                  {CH, 32},
                  {CH, 35},
                  {CH, 34},
                  {SYS, 90},
                  {NODE, 90},
                  {CH, 90}});
      else
        list.Add({{SYS, 1}, {NODE, 34}, {NODE, 36}, {NODE, 37}, {CH, 35}, {CH, 34}});
      return true;
    default: return false;
  }
}

// The parameter's kind plays no part: a node and a channel parameter with the same code get the
// same variant.
WORD GetUnitVariant(const PARAM_DESCRIPTION& param, WORD accountingType, WORD deviceType,
                    const NODE_UNIT_SETTINGS& units) {
  switch (param.wCode) {
    case PC_PP: return deviceType == DEVICE_TYPE_1 ? 1 : deviceType == DEVICE_TYPE_6 ? 2 : 0;
    case PC_NST: return deviceType == DEVICE_TYPE_1 ? 1 : 0;
    case PC_Nt:
    case PC_Wt: return units.wHeatUnit;
    case PC_V: return accountingType == ACCOUNTING_GAS ? units.wGasVolumeUnit : 0;
    case PC_Vs:
    case PC_Vov: return accountingType == ACCOUNTING_GAS ? units.wStdGasVolumeUnit : 0;
    default: return 0;
  }
}

void FilterNodeColumns(const std::vector<PARAM_DESCRIPTION>& candidates, const std::vector<std::string>& resultColumns,
                       WORD accountingType, WORD deviceType, const NODE_UNIT_SETTINGS& units,
                       std::vector<PARAM_DESCRIPTION>* columns, std::vector<std::string>* columnNames,
                       std::vector<WORD>* unitVariants, const std::function<std::string(const std::string&)>& fold) {
  // Output starts afresh here, unlike in AppendNodeCandidates, which adds to what is there. The
  // three vectors grow together, so one index addresses the same column in them.
  columns->clear();
  columnNames->clear();
  unitVariants->clear();
  for (const PARAM_DESCRIPTION& candidate : candidates) {
    std::string name = GetParamColumnName(candidate);
    if (fold && !name.empty()) name = fold(name);
    const auto found = std::find(resultColumns.begin(), resultColumns.end(), name);
    // An empty name means the candidate has no column; it is dropped even if the result set has an
    // unnamed column that would match.
    if (name.empty() || found == resultColumns.end()) continue;
    columns->push_back(candidate);
    columnNames->push_back(*found);
    unitVariants->push_back(GetUnitVariant(candidate, accountingType, deviceType, units));
  }
}
