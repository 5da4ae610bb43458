// The readers of one calculator's stored structure, serial number, configuration, current values and
// interval archives, as records and as text grids of one metering node.
#include <algorithm>
#include <cstring>
#include <map>

#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"
#include "program/storage/CommonFunctions.h"
#include "program/storage/Configuration.h"
#include "program/storage/CounterArchive.h"
#include "program/storage/SqlLiterals.h"
#include "program/storage/StoredNumber.h"
#include "program/storage/detail/StoredStructText.h"
#include "texts/ValueTextRenderer.h"

namespace {

// Configuration sections are shown four name/value pairs per grid row.
constexpr int kConfigColumns = 8;
// A stored entry count is text: one that no configuration comes near is cut, so that a damaged row
// cannot make the grid grow without bound.
constexpr int kMaxConfigEntries = 65535;

// Allocates at least one element, so the array exists even for a grid with no columns.
std::unique_ptr<DWORD[]> ColumnKinds(std::size_t count, DWORD kind) {
  auto kinds = std::make_unique<DWORD[]>(std::max<std::size_t>(count, 1));
  std::fill(kinds.get(), kinds.get() + count, kind);
  return kinds;
}

std::string DateAndTime(const SYSTEMTIME& t) {
  std::string date, time;
  FormatDate(&t, &date, 4, 0);
  FormatTime(&t, &time);
  return date + "  " + time;
}

// A stored interval end: empty when it was stored as NULL (it then reads as month 0).
std::string IntervalTime(const SYSTEMTIME& t) { return t.wMonth == 0 ? std::string() : DateAndTime(t); }

}  // namespace

// Loads the node's record and then one record per channel, in the order of wChannels, which the
// other methods rely on to pair the two. Channel_Node tells the rows of the table apart: 0 is the
// calculator, channel index 4 is stored as 5, and node index 0 as 1001.
BOOL CCounterArchive::ReadStructure(WORD nodeIndex, NODE_STRUCT* node, std::vector<CHANNEL_STRUCT>* channels) {
  if (!node || !channels) return Fail("Аргументы функции ReadStructure() некорректны !"_cp);
  SetTableName("STRUCT");
  const std::string table = m_strTableName;
  std::string condition = cnum::Format("Channel_Node=%d", nodeIndex + 1001);
  if (!m_Recordset.Open(table.c_str(), condition.c_str(), nullptr) || m_Recordset.IsEOF())
    return Fail(cnum::Format("Нет данных о структуре узла учета №%d"_cp, nodeIndex + 1).c_str());
  std::string text;
  if (!m_Recordset.GetField("Struct_Info", &text)) return FailWithRecordsetError();
  ParseNodeStructText(text, node);
  // Closed here because the channel loop opens the same recordset again for each channel.
  m_Recordset.Close();
  // Type 0 means that the node was not set up, so there is no point in looking for its channels.
  if (node->wType == 0) return Fail(cnum::Format("Не задан тип узла учета №%d"_cp, nodeIndex + 1).c_str());

  channels->clear();
  // The parser has limited the count to the channel list the record holds.
  for (WORD i = 0; i < node->wChannelCount; ++i) {
    const int channel = node->wChannels[i];
    condition = cnum::Format("Channel_Node=%d", channel + 1);
    if (!m_Recordset.Open(table.c_str(), condition.c_str(), nullptr)) return FailWithRecordsetError();
    if (m_Recordset.IsEOF()) return Fail(cnum::Format("Нет данных для канала учета №%d"_cp, channel + 1).c_str());
    // Emptied so that the text of the previous channel cannot be taken for this one.
    text.clear();
    if (!m_Recordset.GetField("Struct_Info", &text)) return FailWithRecordsetError();
    CHANNEL_STRUCT record;
    ParseChannelStructText(text, &record);
    channels->push_back(record);
    m_Recordset.Close();
  }
  return TRUE;
}

// The buffer must have room for size + 1 bytes: up to size characters are copied and the
// terminator comes after them. A longer number is cut. The time is optional.
BOOL CCounterArchive::ReadSerialNumber(char* buffer, DWORD size, SYSTEMTIME* time) {
  const char* const missing = "В базе данных нет сведений о серийном номере."_cp;
  if (!buffer) return Fail(missing);
  // Done before the table is opened, so the caller has an empty string if the number cannot be
  // read.
  buffer[0] = '\0';
  SetTableName("STRUCT");
  if (!m_Recordset.Open(m_strTableName.c_str(), "Channel_Node=0", nullptr) || m_Recordset.IsEOF()) return Fail(missing);
  if (!m_Recordset.CacheColumnInfo() || !m_Recordset.ReadRow()) return FailWithRecordsetError();
  std::string text;
  if (!m_Recordset.GetField("Struct_Info", &text)) return FailWithRecordsetError();
  SYSTEMTIME local{};
  m_Recordset.GetDateTime("Time_Stamp", time ? time : &local);
  m_Recordset.Close();
  const std::size_t n = std::min<std::size_t>(text.size(), size);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return TRUE;
}

// Turns column k of the current row into text and, if asked, adds its value to the running totals.
// FALSE means a bad argument or index, and the output is then untouched; a value that is not
// stored still returns TRUE with a placeholder.
BOOL CCounterArchive::GetFieldText(DWORD k, std::string* out, BOOL addToTotals) {
  if (!out || k >= m_Columns.size() || k >= m_RowColumns.size()) return FALSE;
  const PARAM_DESCRIPTION& column = m_Columns[k];
  // This code is shown as the text that was stored, with no number conversion, and takes no part
  // in the totals.
  if (column.wCode == PC_NS) {
    m_Recordset.GetString(m_RowColumns[k].c_str(), out);
    if (out->empty()) *out = "нд"_cp;
    return TRUE;
  }
  const DbDialect dialect = m_pDatabase->GetDialect();
  const STORED_NUMBER value = ReadStoredNumber(m_Recordset, dialect, m_RowColumns[k]);
  // Returns before the totals are touched, so a missing value adds neither to the sum nor to the
  // weight.
  if (!value.bPresent) {
    *out = column.wCode == PC_NST ? "---------" : "нд"_cp;
    return TRUE;
  }
  if (addToTotals && k < m_TotalOps.size() && k < m_TotalSums.size()) {
    // Stays absent unless the column is a weighted mean and its channel has a mass column.
    STORED_NUMBER mass;
    // The channel index comes from the stored structure: only the channels the mass columns cover count.
    if (m_TotalOps[k] == TOTAL_WEIGHTED_MEAN && column.wIndex < std::size(m_strMassColumns))
      mass = ReadStoredNumber(m_Recordset, dialect, m_strMassColumns[column.wIndex]);
    // The total takes the number as it was stored, ahead of the conversion for display below.
    AddToTotal(m_TotalOps[k], column.wCode, value, mass, &m_TotalSums[k]);
  }
  const PARAM_VALUE v = ToParamValue(value, column.wCode);
  char text[kParamValueTextSize] = "";
  FormatParamValue(&v, column.wCode, k < m_UnitVariants.size() ? m_UnitVariants[k] : 0, 0, m_NodeStruct.wKind,
                   m_wFormatFlags, text, sizeof text);
  *out = text;
  return TRUE;
}

// Lists the sections one below the other: system, node, then each channel. All rows are first
// collected in a map by Record_Index, because each section has its own entry count and entries are
// then looked up by number.
BOOL CCounterArchive::ReadConfig(WORD nodeIndex, SYSTEMTIME* time, std::vector<std::string>* header,
                                 std::vector<std::string>* cells) {
  if (!header || !cells) return Fail("Аргументы функции ReadConfig() некорректны !"_cp);
  header->clear();
  cells->clear();
  m_pColumnTypes.reset();
  if (!ReadStructure(nodeIndex, &m_NodeStruct, &m_Channels)) return FALSE;
  for (int i = 0; i < kConfigColumns / 2; ++i) {
    header->push_back("Параметр"_cp);
    header->push_back("Значение"_cp);
  }

  SetTableName("CONFIG");
  // The rows are matched to entries by their Record_Index, whatever order the database returns.
  if (!m_Recordset.Open(m_strTableName.c_str(), nullptr, "Record_Index") || m_Recordset.IsEOF())
    return Fail(cnum::Format("Нет данных о конфигурации узла учета №%d"_cp, nodeIndex + 1).c_str());
  if (!m_Recordset.CacheColumnInfo()) return FailWithRecordsetError();

  struct Section {
    std::string name, value;
  };
  // The position in this list is also the position in Row::texts, so both are indexed by s below.
  std::vector<Section> sections{{"Name_Sys", "Value_Sys"},
                                {cnum::Format("Name_ND%d", nodeIndex + 1), cnum::Format("Value_ND%d", nodeIndex + 1)}};
  for (WORD i = 0; i < m_NodeStruct.wChannelCount; ++i)
    sections.push_back({cnum::Format("Name_CH%d", m_NodeStruct.wChannels[i] + 1),
                        cnum::Format("Value_CH%d", m_NodeStruct.wChannels[i] + 1)});

  struct Row {
    SYSTEMTIME time;
    std::vector<std::pair<std::string, std::string>> texts;
  };
  std::map<long, Row> rows;
  long firstIndex = -1;
  const DbDialect dialect = m_pDatabase->GetDialect();
  for (; !m_Recordset.IsEOF();) {
    if (!m_Recordset.ReadRow()) return FailWithRecordsetError();
    const STORED_NUMBER index = ReadStoredNumber(m_Recordset, dialect, "Record_Index");
    long key = -1;
    // A missing or fractional index becomes -1, and the row is passed over.
    if (!index.bPresent || !cnum::ToWhole(index.dValue, key)) key = -1;
    if (firstIndex < 0 && key >= 0) firstIndex = key;
    // If an index occurs twice, the first row read is kept.
    if (key >= 0 && !rows.count(key)) {
      Row row{};
      m_Recordset.GetDateTime("Time_Stamp", &row.time);
      for (const auto& s : sections) {
        std::string name, value;
        m_Recordset.GetString(s.name.c_str(), &name);
        m_Recordset.GetString(s.value.c_str(), &value);
        row.texts.emplace_back(std::move(name), std::move(value));
      }
      rows.emplace(key, std::move(row));
    }
    if (!m_Recordset.MoveNext()) return FailWithRecordsetError();
  }
  m_Recordset.Close();

  // Row 0 holds every section's entry count; without it the lowest stored row stands in.
  const auto head = rows.count(0) ? rows.find(0) : rows.begin();
  for (std::size_t s = 0; s < sections.size(); ++s) {
    // Remains 0 when no row had a usable index; each section then gives just its blank row.
    int count = 0;
    if (head != rows.end()) {
      if (time) *time = head->second.time;
      int position = 0;
      // The count is the number found in the name column of the head row.
      count = std::min(ReadNextNumber(head->second.texts[s].first.c_str(), &position), kMaxConfigEntries);
    }
    // Entries are numbered from 1, as row 0 is taken by the counts.
    for (int i = 1; i <= count; ++i) {
      const auto row = rows.find(i);
      // A gap in the numbering gives two empty cells, so the pairs after it keep their places.
      cells->push_back(row == rows.end() ? std::string() : row->second.texts[s].first);
      cells->push_back(row == rows.end() ? std::string() : row->second.texts[s].second);
    }
    const int r = count % 4;
    // Fills up the last row and adds an empty one as a separator. With 5 entries there are 10
    // cells and r is 1, so 14 are added: 6 to finish the second row and 8 for the blank one. With
    // 4 entries the row is full and 8 are added.
    AppendEmptyStrings(cells, r ? 2 * (kConfigColumns - r) : kConfigColumns);
  }
  m_pColumnTypes = ColumnKinds(kConfigColumns, DBVT_STRING);
  return TRUE;
}

// Gives one grid row for each stored row in the range, in time order; unlike ReadArchive it does
// not fill in periods without data.
BOOL CCounterArchive::ReadCurrentValues(WORD nodeIndex, const TIME_SPAN* range, BOOL monitoring,
                                        std::vector<std::string>* header, std::vector<std::string>* cells) {
  if (!range || !header || !cells) return Fail("Аргументы функции ReadCurrentValues() некорректны !"_cp);
  header->clear();
  cells->clear();
  m_pColumnTypes.reset();
  const std::string noData = cnum::Format("Нет данных о текущих значениях узла учета №%d"_cp, nodeIndex + 1);
  TakeCounterContext();
  if (!ReadStructure(nodeIndex, &m_NodeStruct, &m_Channels)) {
    // When monitoring, a structure that cannot be read is reported as missing current values, in
    // place of the more detailed message.
    if (monitoring) m_strLastError = noData;
    return FALSE;
  }
  SetTableName(monitoring ? "MON" : "CURRENT");
  const std::string filter = FormatTimeCondition("Time_Stamp", &range->stBegin, &range->stEnd);
  if (!m_Recordset.Open(m_strTableName.c_str(), filter.c_str(), "Time_Stamp")) return Fail(noData.c_str());
  if (m_Recordset.IsEOF()) return Fail("Нет данных за заданный интервал времени."_cp);
  // Comes after Open because the columns are picked from the fields of the open table.
  if (!BuildNodeParameters(nodeIndex, ARCHIVE_READ_CURRENT, m_wDeviceType, m_Units)) return Fail(nullptr);
  if (!m_Recordset.CacheColumnInfo()) return FailWithRecordsetError();

  header->push_back("Дата и время"_cp);
  for (std::size_t k = 0; k < m_Columns.size(); ++k) {
    char title[kColumnHeaderTextSize] = "";
    FormatColumnHeader(&m_Columns[k], m_UnitVariants[k], 0, title);
    header->push_back(title);
  }
  while (!m_Recordset.IsEOF()) {
    if (!m_Recordset.ReadRow()) return FailWithRecordsetError();
    SYSTEMTIME t{};
    m_Recordset.GetDateTime("Time_Stamp", &t);
    cells->push_back(DateAndTime(t));
    for (DWORD k = 0; k < m_Columns.size(); ++k) {
      std::string text;
      GetFieldText(k, &text, 0);
      cells->push_back(std::move(text));
    }
    if (!m_Recordset.MoveNext()) return FailWithRecordsetError();
  }
  m_pColumnTypes = ColumnKinds(header->size(), DBVT_STRING);
  // Shifted by one, since the date and time take the first column and keep the string type.
  for (std::size_t k = 0; k < m_Columns.size(); ++k)
    m_pColumnTypes[k + 1] = m_Columns[k].wCode == PC_NS ? DBVT_STRING : DBVT_SINGLE;
  m_Recordset.Close();
  return TRUE;
}

// Lists power interruptions or abnormal situations, newest first. The power table is shown whole;
// abnormal situations are narrowed to those that concern the given node, so the grid may come out
// with a header and no rows.
BOOL CCounterArchive::ReadIntervalArchive(WORD kind, WORD nodeIndex, SYSTEMTIME* time, std::vector<std::string>* header,
                                          std::vector<std::string>* cells) {
  if (!header || !cells) return Fail("Аргументы функции ReadIntervalArchive() некорректны !"_cp);
  header->clear();
  cells->clear();
  m_pColumnTypes.reset();
  if (!ReadStructure(nodeIndex, &m_NodeStruct, &m_Channels)) return FALSE;
  const char* name;
  if (kind == INTARCHIVE_POWER) {
    SetTableName("INT_PP");
    *header = {"Время начала"_cp, "Время завершения"_cp};
    name = "перерывов питания"_cp;
  } else if (kind == INTARCHIVE_ABNORMAL) {
    SetTableName("INT_NS");
    *header = {"Канал учета"_cp, "Код НС"_cp, "Время начала"_cp, "Время завершения"_cp};
    name = "нештатных ситуаций"_cp;
  } else {
    return Fail("Некорректный тип архива!"_cp);
  }
  // Shown from the latest entry down: the order comes from Record_Index, never from where the
  // database happens to keep the rows.
  if (!m_Recordset.Open(m_strTableName.c_str(), nullptr, "Record_Index DESC"))
    return Fail(("Отсутствует архив интервалов "_cp + std::string(name)).c_str());
  if (m_Recordset.IsEOF()) return Fail(("Нет записей в архиве интервалов "_cp + std::string(name)).c_str());
  // The first row is read ahead of the loop to obtain its time stamp for the caller.
  if (!m_Recordset.CacheColumnInfo() || !m_Recordset.ReadRow()) return FailWithRecordsetError();
  SYSTEMTIME local{};
  m_Recordset.GetDateTime("Time_Stamp", time ? time : &local);

  const DbDialect dialect = m_pDatabase->GetDialect();
  // Takes the channel index counted from 0, as wChannels holds it, while the table counts channels
  // from 1.
  const auto inNode = [this](long channel) {
    for (WORD i = 0; i < m_NodeStruct.wChannelCount; ++i)
      if (m_NodeStruct.wChannels[i] == channel) return true;
    return false;
  };
  for (bool first = true; !m_Recordset.IsEOF(); first = false) {
    // The first row has already been read above.
    if (!first) {
      if (!m_Recordset.ReadRow()) return FailWithRecordsetError();
    }
    std::vector<std::string> row;
    bool shown = true;
    if (kind == INTARCHIVE_ABNORMAL) {
      const STORED_NUMBER where = ReadStoredNumber(m_Recordset, dialect, "Channel_Node");
      long v = 0;
      // An entry with no usable channel number is still shown, with an empty cell for it.
      if (!where.bPresent || !cnum::ToWhole(where.dValue, v)) {
        row.emplace_back();
      } else {
        // Entries stored under 0 belong to the calculator as a whole and are listed for any node.
        if (v == 0)
          row.push_back("Общий канал"_cp);
        else if (v > 1000) {
          // Node numbers are stored with 1000 added: 1002 is node 2 and is shown when nodeIndex is
          // 1.
          shown = v - 1000 == nodeIndex + 1;
          row.push_back(cnum::Format("Узел %ld"_cp, v - 1000));
        } else {
          // A stored 5 is channel index 4. Negative numbers also reach this branch and are hidden.
          shown = v > 0 && inNode(v - 1);
          row.push_back(cnum::Format("Канал %ld"_cp, v));
        }
      }
      const STORED_NUMBER code = ReadStoredNumber(m_Recordset, dialect, "Code_Field");
      long number = 0;
      // Codes have at least two digits, so 7 is shown as "07".
      row.push_back(code.bPresent && cnum::ToWhole(code.dValue, number) ? cnum::Format("%02ld", number)
                                                                        : std::string());
    }
    if (shown) {
      // Zeroed for each row, so a time that is not filled in has month 0 and IntervalTime gives an
      // empty cell.
      SYSTEMTIME begin{}, end{};
      m_Recordset.GetDateTime("Date_Time1", &begin);
      m_Recordset.GetDateTime("Date_Time2", &end);
      row.push_back(IntervalTime(begin));
      row.push_back(IntervalTime(end));
      cells->insert(cells->end(), row.begin(), row.end());
    }
    if (!m_Recordset.MoveNext()) return FailWithRecordsetError();
  }
  m_Recordset.Close();
  m_pColumnTypes = ColumnKinds(header->size(), DBVT_STRING);
  // In this archive column 1 is the situation code; the power archive has a time there and stays
  // all strings.
  if (kind == INTARCHIVE_ABNORMAL) m_pColumnTypes[1] = DBVT_LONG;
  return TRUE;
}

// Does nothing when the context was supplied from outside; otherwise the configuration is looked
// up again on each call, so changed settings take effect with the next grid. A counter that is not
// found gives device type 0.
void CCounterArchive::TakeCounterContext() {
  if (m_bCounterContextGiven) return;
  COUNTER_RECORD counter;
  m_wDeviceType = theConfiguration.GetCounter(m_wCounterId, &counter) ? counter.DeviceProp.wDeviceType : 0;
  const PROGRAM_SETTINGS& s = theConfiguration.m_Settings;
  m_Units = NODE_UNIT_SETTINGS{s.wHeatUnit, s.wGasVolumeUnit, s.wStdGasVolumeUnit};
}

// Uses m_Recordset to get the serial number, so it must not be called while another table is being
// read. Device types other than the two tested return FALSE without a query.
BOOL CCounterArchive::IsNewerRevision() {
  TakeCounterContext();
  if (m_wDeviceType != DEVICE_TYPE_2 && m_wDeviceType != DEVICE_TYPE_5) return FALSE;
  // One byte more than the size passed, for the terminator that ReadSerialNumber writes.
  char serial[32];
  // A serial number that cannot be read counts as the older revision, and the grid simply goes
  // without the additional blocks.
  if (!ReadSerialNumber(serial, 31, nullptr)) return FALSE;
  // The leading :: selects the free function; without it the name would refer to this method.
  return ::IsNewerRevision(m_wDeviceType, serial);
}
