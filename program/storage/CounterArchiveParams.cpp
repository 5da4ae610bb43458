// The candidate columns of one node grid and the columns kept from the open table.
#include <algorithm>

#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"
#include "program/storage/CounterArchive.h"

// Adds a quantity of the device itself, with index 0, to the end of m_NodeParams.
// BuildNodeParameters replaces that whole list, so anything added before it is lost.
void CCounterArchive::AddSystemParameter(WORD code) { m_NodeParams.push_back({PARAM_KIND_DEVICE, 0, code}); }

void CCounterArchive::AddNodeParameter(WORD nodeIndex, WORD code) {
  m_NodeParams.push_back({PARAM_KIND_NODE, nodeIndex, code});
}

// Needs ReadStructure first: m_Channels[i] describes the channel whose number is in wChannels[i].
// The count is held to the shortest of the two lists and the array limit, and the index stored is
// the channel number, not i.
void CCounterArchive::AddChannelParameters(WORD code) {
  const std::size_t count =
      std::min<std::size_t>(std::min<std::size_t>(m_NodeStruct.wChannelCount, MAX_NODE_CHANNELS), m_Channels.size());
  for (std::size_t i = 0; i < count; ++i)
    if (ChannelAllowsCode(m_Channels[i], code))
      m_NodeParams.push_back({PARAM_KIND_CHANNEL, m_NodeStruct.wChannels[i], code});
}

BOOL CCounterArchive::BuildNodeParameters(WORD nodeIndex, DWORD flags, WORD deviceType,
                                          const NODE_UNIT_SETTINGS& units) {
  std::vector<PARAM_DESCRIPTION> candidates;
  // Works on a local list, so an unknown accounting type leaves the previous parameters and
  // columns in place.
  if (!AppendNodeCandidates(nodeIndex, flags, deviceType, m_NodeStruct, m_Channels, &candidates)) {
    m_strLastError = cnum::Format("Неизвестный тип учета в узле учета №%d"_cp, nodeIndex + 1);
    return FALSE;
  }
  m_NodeParams = std::move(candidates);
  std::vector<std::string> resultColumns;
  for (short i = 0; i < m_Recordset.GetODBCFieldCount(); ++i) {
    CODBCFieldInfo info;
    if (m_Recordset.GetODBCFieldInfo(i, &info)) resultColumns.push_back(info.m_strName);
  }
  // Keeps the candidates the open table has a column for. The three output lists are parallel, and
  // names are folded by the rules of the current database before they are compared.
  FilterNodeColumns(m_NodeParams, resultColumns, m_NodeStruct.wKind, deviceType, units, &m_Columns, &m_RowColumns,
                    &m_UnitVariants,
                    [this](const std::string& name) { return sqldialect::FoldName(m_pDatabase->GetDialect(), name); });
  return TRUE;
}
