// Writers of the structure, configuration, current-value and interval tables.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"
#include "program/storage/CommonFunctions.h"
#include "program/storage/CounterArchive.h"
#include "program/storage/detail/ArchiveColumns.h"
#include "program/storage/detail/ArchiveLiterals.h"
#include "texts/ValueTextRenderer.h"

using archivesql::Float;
using archivesql::Text;
using archivesql::Timestamp;

namespace {

// Channel_Node of STRUCT and INT_NS: 0 the calculator, channel index + 1, node index + 1001.
int ChannelNodeNumber(WORD kind, WORD index) {
  // The offsets keep the two ranges apart while channel indexes stay below 1000: index 4 gives 5
  // for a channel and 1005 for a node. A kind that is neither channel nor node gives 0 and would
  // be filed under the calculator, so WriteIntervalArchive checks its kinds before any row is
  // built.
  return kind == PARAM_KIND_CHANNEL ? index + 1 : kind == PARAM_KIND_NODE ? index + 1001 : 0;
}

}  // namespace

// `text` goes into the row values as it stands, so a caller must hand over a finished SQL literal
// with its quotes: WriteSerialNumber gets one from Text(), the channel and node writers put the
// quotes in themselves.
BOOL CCounterArchive::WriteStructRow(int channelNode, const std::string& text, const SYSTEMTIME* time) {
  EnsureStructTable();
  const std::string number = cnum::Format("%d", channelNode);
  m_RowColumns = {"Time_Stamp", "Channel_Node", "Struct_Info"};
  m_RowValues = {Timestamp(time), number, text};
  return WriteRow("Channel_Node", number.c_str());
}

BOOL CCounterArchive::WriteSerialNumber(const char* serial, const SYSTEMTIME* time) {
  return WriteStructRow(0, Text(serial ? serial : "", STRUCT_INFO_LENGTH), time);
}

BOOL CCounterArchive::WriteChannelStructure(WORD channelIndex, const CHANNEL_STRUCT* channel, const SYSTEMTIME* time) {
  if (!channel || !time) return Fail("Аргументы функции WriteChannelStructure() некорректны !"_cp);
  // Two yes/no settings share one number: mass-weighted temperature adds 1 and mass-weighted
  // pressure adds 2, so both together are stored as 3.
  const int flags = (channel->dwMassWeightedT ? 1 : 0) + (channel->dwMassWeightedP ? 2 : 0);
  const std::string text = cnum::Format("'%d;%d;%d;%d;%d;%d;%d'", channel->wKind, channel->wType, channel->wFlowKind,
                                        channel->wAttr1, channel->wAttr2, channel->wAttr3, flags);
  return WriteStructRow(ChannelNodeNumber(PARAM_KIND_CHANNEL, channelIndex), text, time);
}

BOOL CCounterArchive::WriteNodeStructure(WORD nodeIndex, const NODE_STRUCT* node, const SYSTEMTIME* time) {
  if (!node || !time) return Fail("Аргументы функции WriteNodeStructure() некорректны !"_cp);
  // The literal is opened here and closed only at the end. Kind 1, contract hour 10, type 2 and
  // two channels 3 and 4 with flags 0 and 1 grow to '1;10;2;2;3,4;0,1; and the last semicolon then
  // becomes the closing quote. The channel count is stored as the record gives it, even where the
  // lists are cut to the limit.
  std::string text = cnum::Format("'%d;%d;%d;%d;", node->wKind, node->wContractHour, node->wType, node->wChannelCount);
  // The record holds at most 20 channels whatever its count says.
  const int count = std::min<int>(node->wChannelCount, MAX_NODE_CHANNELS);
  for (const WORD* list : {node->wChannels, node->wChannelFlags}) {
    // Without channels both lists are left out altogether, and the text ends after the count, as
    // in '1;10;2;0'.
    if (count == 0) break;
    for (int i = 0; i < count; ++i) text += cnum::Format(i + 1 < count ? "%d," : "%d;", list[i]);
  }
  // Every part added above ends in a semicolon, so the last character is a separator that can give
  // way to the quote. A new part must keep that ending or its last character is lost.
  text.back() = '\'';
  return WriteStructRow(ChannelNodeNumber(PARAM_KIND_NODE, nodeIndex), text, time);
}

// Stores one parameter list as numbered records: record 0 is a header with the count, records 1 to
// `count` hold the code and value pairs. All of them carry the same time, and the first row that
// fails ends the call with the earlier rows already written.
BOOL CCounterArchive::WriteConfig(WORD kind, WORD index, DWORD count, const CONFIG_PARAM* list,
                                  const SYSTEMTIME* time) {
  if (!list || !time) return Fail("Аргументы функции WriteConfig() некорректны !"_cp);
  // The column choice below treats whatever is neither device nor channel as a node, so larger
  // kinds have to be turned away here.
  if (kind > PARAM_KIND_NODE) return Fail("Некорректный тип параметра конфигурации!"_cp);
  SetTableName("CONFIG");
  if (!m_bConfigTableReady) {
    EnsureTable(0, nullptr, nullptr, TABLE_LAYOUT_CONFIG, nullptr);
    m_bConfigTableReady = TRUE;
  }
  std::string nameColumn, valueColumn;
  if (kind == PARAM_KIND_DEVICE) {
    nameColumn = "Name_Sys";
    valueColumn = "Value_Sys";
  } else {
    const char* tag = kind == PARAM_KIND_CHANNEL ? "CH" : "ND";
    // The calculator, each channel and each node own a pair of columns in the one table: channel
    // index 0 uses Name_CH1 and Value_CH1, node index 2 uses Name_ND3 and Value_ND3.
    nameColumn = cnum::Format("Name_%s%d", tag, index + 1);
    valueColumn = cnum::Format("Value_%s%d", tag, index + 1);
  }
  // One column per statement: neither embedded nor server databases take two in one ALTER.
  m_pDatabase->Execute(
      ("ALTER TABLE " + m_strTableName + " ADD " + nameColumn + m_pDatabase->FormatVarchar(CONFIG_NAME_LENGTH))
          .c_str());
  // The results of both ALTER statements are left aside on purpose of repetition: once the columns
  // exist, adding them again is refused and that must not stop the write. The row writes below
  // decide what the call returns.
  m_pDatabase->Execute(
      ("ALTER TABLE " + m_strTableName + " ADD " + valueColumn + m_pDatabase->FormatVarchar(CONFIG_VALUE_LENGTH))
          .c_str());

  const std::string stamp = Timestamp(time);
  m_RowColumns = {"Time_Stamp", "Record_Index", nameColumn, valueColumn};
  // The header keeps the count as text in the name column. This method deletes no records past the
  // count, unlike WriteIntervalArchive, so the header tells where the present list ends.
  m_RowValues = {stamp, "0", cnum::Format("'%u'", count), "''"};
  if (!WriteRow("Record_Index", "0")) return FALSE;
  for (DWORD i = 1; i <= count; ++i) {
    // Record numbers start at 1 because 0 is the header, hence the shift by one into the list.
    const CONFIG_PARAM& entry = list[i - 1];
    const std::string number = cnum::Format("%u", i);
    m_RowValues = {stamp, number, Text(entry.pszCode ? entry.pszCode : "", CONFIG_NAME_LENGTH),
                   Text(entry.pszValue ? entry.pszValue : "", CONFIG_VALUE_LENGTH)};
    if (!WriteRow("Record_Index", number.c_str())) return FALSE;
  }
  return TRUE;
}

namespace {

// The list of active abnormal situations as stored text, cut to its column at an item boundary so a
// cut never leaves a different situation number behind.
std::string SituationListText(const CURRENT_VALUE& value) {
  PARAM_VALUE v{};
  v.dwValue = value.dwValue;
  // A length without a list is reduced to 0, so the formatter is never told of items that are not
  // there. The length counts bytes, two per item, which is why the buffer size halves it: 6 bytes
  // are 3 items and get 3 * 6 + 16 = 34 characters.
  v.dwListLength = value.pList ? value.dwListLength : 0;
  v.pList = value.pList;
  // Up to 5 digits and a comma per 16-bit item, however long the list.
  std::vector<char> buffer(static_cast<std::size_t>(v.dwListLength / 2) * 6 + 16, '\0');
  if (!FormatParamValue(&v, PC_NS, 0, 0, 0, 0, buffer.data(), buffer.size())) return "''";
  std::string text(buffer.data());
  if (text.size() > static_cast<std::size_t>(NS_TEXT_COLUMN_LENGTH)) {
    // The first character past the limit tells whether the cut splits a number. If the limit were
    // 8, "12,34,567" would be cut to "12,34,56" and must fall back to "12,34", while "12,34,56,7"
    // has a comma there and keeps "12,34,56" whole.
    const bool cutInsideItem = text[NS_TEXT_COLUMN_LENGTH] != ',';
    text.resize(NS_TEXT_COLUMN_LENGTH);
    if (cutInsideItem) {
      const std::size_t comma = text.rfind(',');
      // With no comma left, the only number is itself incomplete, and an empty text is stored
      // rather than a wrong number.
      text.resize(comma == std::string::npos ? 0 : comma);
    } else if (!text.empty() && text.back() == ',') {
      text.pop_back();
    }
  }
  return archivesql::Text(text, NS_TEXT_COLUMN_LENGTH);
}

}  // namespace

// Works in two ways. With `latestValues` each parameter has one row that is overwritten in place,
// and `monitoring` plays no part; otherwise all good values of the call go into one wide row keyed
// by time. A null `storeFlags` selects every parameter.
BOOL CCounterArchive::WriteCurrentValues(DWORD count, const PARAM_DESCRIPTION* params, const CURRENT_VALUE* values,
                                         const DWORD* storeFlags, BOOL monitoring, BOOL latestValues) {
  if (count == 0 || !params || !values) return Fail("Аргументы функции WriteCurrentValues() некорректны !"_cp);
  auto selected = [&](DWORD i) { return !storeFlags || storeFlags[i] != 0; };
  bool any = false;
  // When nothing selected is supported by the device there is nothing to store, and that counts as
  // success. Supported values of bad quality pass this test and are dealt with separately in each
  // branch.
  for (DWORD i = 0; i < count && !any; ++i) any = selected(i) && values[i].wStatus != VALUE_STATUS_NOT_SUPPORTED;
  if (!any) return TRUE;

  if (latestValues) {
    // The name is set directly, not through SetTableName: rows of different counters are told
    // apart by Counter_ID in the condition.
    m_strTableName = "CURRENT_VALUES_UPDATE";
    for (DWORD i = 0; i < count; ++i) {
      // Param_Value is filled from the single number fValue, so the situation list, which is text,
      // is left out along with values that are not good.
      if (!selected(i) || values[i].wStatus != VALUE_STATUS_GOOD || params[i].wCode == PC_NS) continue;
      const std::string condition =
          cnum::Format("Counter_ID=%d AND Param_Type=%d AND Channel_Node=%d AND Param_Code=%d", m_wCounterId,
                       params[i].wKind, params[i].wIndex, params[i].wCode);
      // The same condition finds the row and later limits the UPDATE, so the row that was looked
      // up is the row that changes.
      if (!m_Recordset.Open(m_strTableName.c_str(), condition.c_str(), nullptr)) return FailWithRecordsetError();
      const bool found = !m_Recordset.IsEOF();
      // The look-up is closed before the write, so it no longer holds the table while the row
      // changes, and the shared recordset is free for the next parameter.
      m_Recordset.Close();
      const std::string stamp = Timestamp(&values[i].stTime);
      const std::string value = Float(values[i].fValue);
      const std::string statement =
          found ? cnum::Format("UPDATE %s SET Time_Stamp=%s,Param_Value=%s WHERE %s", m_strTableName.c_str(),
                               stamp.c_str(), value.c_str(), condition.c_str())
                : cnum::Format(
                      "INSERT INTO %s (Counter_ID,Param_Type,Channel_Node,Param_Code,Time_Stamp,Param_Value) "
                      "VALUES(%d,%d,%d,%d,%s,%s)",
                      m_strTableName.c_str(), m_wCounterId, params[i].wKind, params[i].wIndex, params[i].wCode,
                      stamp.c_str(), value.c_str());
      // Each parameter is its own statement: a failure here leaves the parameters before it
      // already updated.
      if (!m_pDatabase->Execute(statement.c_str())) return FailWithDatabaseError();
    }
    return TRUE;
  }

  SetTableName(monitoring ? "MON" : "CURRENT");
  const std::vector<PARAM_DESCRIPTION> list(params, params + count);
  // The names are indexed by value position: a list of another length or another table must not reuse
  // the names made for the first call.
  const bool sameList = m_strCurrentTable == m_strTableName && m_CurrentParams.size() == list.size() &&
                        std::equal(list.begin(), list.end(), m_CurrentParams.begin(), [](const auto& a, const auto& b) {
                          // Only the three fields that identify a parameter are compared. The size
                          // test has to come first, because std::equal reads as many items from
                          // the remembered list as the new one has.
                          return a.wKind == b.wKind && a.wIndex == b.wIndex && a.wCode == b.wCode;
                        });
  if (!m_bCurrentTableReady || !sameList) {
    std::vector<WORD> statuses(count);
    // Parameters the caller did not select are passed as not supported, whatever their real
    // status.
    for (DWORD i = 0; i < count; ++i) statuses[i] = selected(i) ? values[i].wStatus : WORD(VALUE_STATUS_NOT_SUPPORTED);
    // The flag is lowered before the attempt and the table name and list are remembered only after
    // it succeeds, so a failed call makes the next one prepare the table again.
    m_bCurrentTableReady = FALSE;
    if (!EnsureTable(count, params, statuses.data(), TABLE_LAYOUT_CURRENT, &m_CurrentColumns)) return FALSE;
    m_bCurrentTableReady = TRUE;
    m_strCurrentTable = m_strTableName;
    m_CurrentParams = list;
  }

  const CURRENT_VALUE* first = nullptr;
  // The row has one time for all its values, taken from the first selected value of good quality.
  // Without such a value there is no time to key the row by, and the call fails.
  for (DWORD i = 0; i < count && !first; ++i)
    if (selected(i) && values[i].wStatus == VALUE_STATUS_GOOD) first = &values[i];
  if (!first) return Fail("Нельзя записывать все значения с плохим качеством!"_cp);

  const std::string stamp = Timestamp(&first->stTime);
  m_RowColumns = {"Time_Stamp"};
  m_RowValues = {stamp};
  for (DWORD i = 0; i < count; ++i) {
    // A skipped value adds neither a column nor a value, which keeps the two lists equal in length
    // and order.
    if (!selected(i) || values[i].wStatus != VALUE_STATUS_GOOD) continue;
    if (m_CurrentColumns[i].empty()) continue;  // code 0: no column
    m_RowColumns.push_back(m_CurrentColumns[i]);
    m_RowValues.push_back(params[i].wCode == PC_NS ? SituationListText(values[i]) : Float(values[i].fValue));
  }
  return WriteRow("Time_Stamp", stamp.c_str());
}

BOOL CCounterArchive::WriteIntervalArchive(WORD kind, DWORD count, const INTARCHIVE_VALUE* entries,
                                           const SYSTEMTIME* time) {
  // A null list is accepted with a count of 0: no row is written and the DELETE at the end,
  // Record_Index>0, clears the numbered records of the earlier read.
  if ((!entries && count != 0) || !time) return Fail("Аргументы функции WriteIntervalArchive() некорректны !"_cp);
  TABLE_LAYOUT layout;
  switch (kind) {
    case INTARCHIVE_POWER:
      SetTableName("INT_PP");
      layout = TABLE_LAYOUT_INT_PP;
      break;
    case INTARCHIVE_ABNORMAL:
      SetTableName("INT_NS");
      layout = TABLE_LAYOUT_INT_NS;
      break;
    case INTARCHIVE_CONFIG:
      SetTableName("INT_CFG");
      layout = TABLE_LAYOUT_INT_CFG;
      break;
    default: return Fail("Некорректный тип архива!"_cp);
  }
  // Each read replaces the whole archive: an entry that cannot be stored refuses the read before any
  // row of the earlier one is overwritten, so the table never holds a mixture of the two.
  if (kind == INTARCHIVE_ABNORMAL)
    for (DWORD i = 0; i < count; ++i)
      if (entries[i].wKind > PARAM_KIND_NODE) return Fail("Некорректный тип параметра!"_cp);
  EnsureTable(0, nullptr, nullptr, layout, nullptr);
  m_RowColumns = {"Time_Stamp", "Record_Index"};
  // The order of these names fixes the positions used in the loop below; a column put in between
  // means renumbering the assignments to m_RowValues.
  if (kind == INTARCHIVE_POWER) m_RowColumns.insert(m_RowColumns.end(), {"Date_Time1", "Date_Time2"});
  if (kind == INTARCHIVE_ABNORMAL)
    m_RowColumns.insert(m_RowColumns.end(), {"Channel_Node", "Code_Field", "Date_Time1", "Date_Time2"});
  if (kind == INTARCHIVE_CONFIG) m_RowColumns.insert(m_RowColumns.end(), {"Date_Time", "Cfg_Change"});
  m_RowValues = {Timestamp(time)};
  // The placeholders bring the values to the length of the columns, since the loop assigns by
  // position. The power archive has 4 columns, so the time is followed by 3 of them.
  AppendEmptyStrings(&m_RowValues, static_cast<UINT>(m_RowColumns.size() - 1));

  for (DWORD i = 0; i < count; ++i) {
    const INTARCHIVE_VALUE& e = entries[i];
    const std::string number = cnum::Format("%u", i + 1);
    m_RowValues[1] = number;
    if (kind == INTARCHIVE_POWER) {
      m_RowValues[2] = Timestamp(&e.stBegin);
      m_RowValues[3] = Timestamp(&e.stEnd);
    } else if (kind == INTARCHIVE_ABNORMAL) {
      m_RowValues[2] = cnum::Format("%d", ChannelNodeNumber(e.wKind, e.wIndex));
      m_RowValues[3] = cnum::Format("%d", e.wCode);
      m_RowValues[4] = Timestamp(&e.stBegin);
      m_RowValues[5] = Timestamp(&e.stEnd);
    } else {
      m_RowValues[2] = Timestamp(&e.stBegin);
      // One byte more than the source array stays zero, so the copy is terminated even when the
      // source is full.
      char text[sizeof e.szText + 1] = {};
      std::memcpy(text, e.szText, sizeof e.szText);  // the device's text may fill its array
      m_RowValues[3] = Text(text, CFG_CHANGE_LENGTH);
    }
    if (!WriteRow("Record_Index", number.c_str())) return FALSE;
  }
  // Records 1 to `count` were overwritten above; this removes the tail of a longer earlier read.
  // After 10 records, a read of 3 deletes numbers 4 to 10.
  if (!m_pDatabase->DeleteRows(m_strTableName.c_str(), cnum::Format("Record_Index>%u", count).c_str()))
    return FailWithDatabaseError();
  return TRUE;
}
