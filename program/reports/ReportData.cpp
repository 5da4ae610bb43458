// What one daily report shows, read from the archive database: the day rows of the range in step
// with the days, the totals of the summed and mass-weighted columns, and the values of the two blocks.
#include <algorithm>
#include <cstring>

#include "platform/calendar/CalendarMath.h"
#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"
#include "program/reports/ReportBuilder.h"
#include "program/storage/ArchiveTotals.h"
#include "program/storage/CounterArchive.h"
#include "program/storage/SqlLiterals.h"
#include "program/storage/StoredNumber.h"
#include "program/storage/TableRecordset.h"

namespace {

// How ReadDayRows fills a column's cells: None leaves them without a value, Date takes the day
// from the loop and not from the table, Whole and Float are both read from the matching row.
enum class ValueType { None, Whole, Float, Date };

// Codes whose day values add up to a period's total in the report.
bool IsSummedCode(WORD code) {
  // Temperature and pressure are left out because adding their daily values means nothing;
  // PrepareColumns may give such a column a weighted mean instead.
  switch (code) {
    case PC_PP:
    case PC_V:
    case PC_Vs:
    case PC_M:
    case PC_Vov:
    case PC_Wt:
    case PC_We:
    case PC_Wec:
    case PC_Wem:
    case PC_Wel: return true;
    default: return false;
  }
}

// Weekday and milliseconds are ignored, but the hour, minute and second count: a row stored even
// one second off the expected time is not the day's row.
bool SameTime(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
         a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}

// Compares field by field from the year down, the first difference deciding. Equal times give
// false, which ReadDayRows needs so as not to skip the row that belongs to the current day.
bool EarlierTime(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  const WORD* x[] = {&a.wYear, &a.wMonth, &a.wDay, &a.wHour, &a.wMinute, &a.wSecond};
  const WORD* y[] = {&b.wYear, &b.wMonth, &b.wDay, &b.wHour, &b.wMinute, &b.wSecond};
  for (int i = 0; i < 6; ++i)
    if (*x[i] != *y[i]) return *x[i] < *y[i];
  return false;
}

}  // namespace

PARAM_VALUE PackDate(const SYSTEMTIME& day) {
  PARAM_VALUE value{};
  // The year takes the lowest byte, then month, day and hour: 5 March 2024, 10:00 becomes
  // 0x0A050318. One byte holds the years 2000 to 2255; minutes and seconds are dropped.
  value.dwValue = static_cast<DWORD>(static_cast<BYTE>(day.wYear - 2000)) | static_cast<DWORD>(day.wMonth & 0xFF) << 8 |
                  static_cast<DWORD>(day.wDay & 0xFF) << 16 | static_cast<DWORD>(day.wHour & 0xFF) << 24;
  return value;
}

SYSTEMTIME UnpackDate(const PARAM_VALUE& value) {
  SYSTEMTIME day{};
  day.wYear = static_cast<WORD>(2000 + (value.dwValue & 0xFF));
  day.wMonth = static_cast<WORD>((value.dwValue >> 8) & 0xFF);
  day.wDay = static_cast<WORD>((value.dwValue >> 16) & 0xFF);
  day.wHour = static_cast<WORD>((value.dwValue >> 24) & 0xFF);
  return day;
}

// Per column, for the duration of one loading.
struct CReportBuilder::COLUMN_DATA {
  std::string strName;  // the day table's column
  ValueType type = ValueType::None;
  // TOTAL_NONE makes StoreTotals pass over the column.
  WORD wOp = TOTAL_NONE;
  int nMassColumn = -1;  // for a weighted column: the mass column of its channel
  ARCHIVE_TOTAL Total;
  // Set by the first value that is not NULL, so that a real total of 0 can be told from a column
  // that had no values at all.
  bool bHasData = false;
};

// Needs the grid already sized and m_NodeStruct and m_Channels already filled: PrepareColumns
// looks the channels up and ReadDayRows writes straight into the cells. A failure in the day table
// ends the report with m_strLastError set, while absent control values or time counters do not.
BOOL CReportBuilder::LoadReportData(WORD counterId) {
  CTableRecordset recordset(m_pArchiveDb);
  // Each calculator has its own day table: id 7 reads ID0007_DAY.
  const std::string table = cnum::Format("ID%04d_DAY", counterId);
  const std::string filter = FormatTimeCondition("Time_Stamp", &m_Report.Range.stBegin, &m_Report.Range.stEnd);
  // The order by Time_Stamp is essential, since ReadDayRows walks rows and days forward together
  // and never goes back.
  if (!recordset.Open(table.c_str(), filter.c_str(), "Time_Stamp")) {
    m_strLastError = "Данные для отчета не найдены в базе данных"_cp;
    return FALSE;
  }
  if (!recordset.CacheColumnInfo()) {
    m_strLastError = recordset.m_strLastError;
    return FALSE;
  }
  std::vector<COLUMN_DATA> columns = PrepareColumns(counterId);
  if (!ReadDayRows(recordset, columns)) {
    m_strLastError = recordset.m_strLastError;
    return FALSE;
  }
  recordset.Close();
  // Totals are complete only after the last day has been read, so this must follow ReadDayRows.
  if (m_Report.bTotalsRow) StoreTotals(columns);
  ReadControlValues(counterId);
  return TRUE;
}

// Works in two passes: the first names and types each column and marks the summed ones, the second
// turns temperature and pressure columns into weighted means where template, channel and a mass
// column all allow it.
std::vector<CReportBuilder::COLUMN_DATA> CReportBuilder::PrepareColumns(WORD counterId) {
  const WORD count = m_Report.wColumnCount;
  std::vector<COLUMN_DATA> columns(count);
  const CCounterArchive names(counterId, m_pArchiveDb, 0);
  for (WORD c = 0; c < count; ++c) {
    const PARAM_DESCRIPTION& param = m_Report.Columns[c].Param;
    COLUMN_DATA& column = columns[c];
    // A column of no known kind names nothing of the day table.
    if (param.wKind > PARAM_KIND_NODE) continue;
    column.strName = names.GetColumnName(&param, kColumnNameOnly);
    // A column without a name keeps the type None, so it is never asked of the recordset and its
    // day cells show the no-data text.
    if (column.strName.empty()) continue;
    column.type = param.wCode == PC_PP           ? ValueType::Whole
                  : param.wCode == PC_TIME_STAMP ? ValueType::Date
                                                 : ValueType::Float;
    if (IsSummedCode(param.wCode)) column.wOp = TOTAL_SUM;
  }

  if (!m_Report.bMassWeightedT && !m_Report.bMassWeightedP) return columns;
  // wChannels and m_Channels are walked with one index below, so the count is held to the shortest
  // of the stored number, the array's capacity and the records loaded.
  const std::size_t channels =
      std::min<std::size_t>({m_NodeStruct.wChannelCount, MAX_NODE_CHANNELS, m_Channels.size()});
  for (WORD c = 0; c < count; ++c) {
    const PARAM_DESCRIPTION& param = m_Report.Columns[c].Param;
    const bool temperature = param.wCode == PC_T && m_Report.bMassWeightedT;
    const bool pressure = param.wCode == PC_P && m_Report.bMassWeightedP;
    if (columns[c].type == ValueType::None || param.wKind != PARAM_KIND_CHANNEL ||
        param.wIndex >= REPORT_CONTROL_CHANNELS || !(temperature || pressure))
      continue;
    bool asked = false;
    // The position in the node's list and the channel's number differ: with wChannels {3, 5} a
    // column of channel 5 matches at i = 1 and is decided by m_Channels[1].
    for (std::size_t i = 0; i < channels; ++i)
      if (m_NodeStruct.wChannels[i] == param.wIndex) {
        asked = (temperature ? m_Channels[i].dwMassWeightedT : m_Channels[i].dwMassWeightedP) != 0;
        break;
      }
    if (!asked) continue;
    // The mass column may stand on either side of the weighted one, and the first match is taken.
    // If the template shows no mass for this channel, the operation stays TOTAL_NONE and the
    // column gets no total.
    for (WORD m = 0; m < count; ++m) {
      const PARAM_DESCRIPTION& mass = m_Report.Columns[m].Param;
      if (mass.wCode == PC_M && mass.wKind == PARAM_KIND_CHANNEL && mass.wIndex == param.wIndex) {
        columns[c].wOp = TOTAL_WEIGHTED_MEAN;
        columns[c].nMassColumn = m;
        break;
      }
    }
  }
  return columns;
}

// Merges two ascending sequences, the days of the range and the table's rows, holding one row
// ahead. Returns FALSE only for a failed read or move; days without rows are normal.
BOOL CReportBuilder::ReadDayRows(CTableRecordset& recordset, std::vector<COLUMN_DATA>& columns) {
  const WORD count = m_Report.wColumnCount;
  const DbDialect dialect = m_pArchiveDb->GetDialect();
  std::vector<STORED_NUMBER> row(count);
  bool haveRow = false;
  SYSTEMTIME rowTime{};
  // Loads the recordset's current row and its time. The end of the rows is success with haveRow
  // false, so the remaining days simply find no match.
  auto fetch = [&]() -> bool {
    haveRow = false;
    if (recordset.IsEOF()) return true;
    if (!recordset.ReadRow()) return false;
    recordset.GetDateTime("Time_Stamp", &rowTime);
    haveRow = true;
    return true;
  };
  if (!fetch()) return FALSE;

  SYSTEMTIME day = m_Report.Range.stBegin;
  for (int r = 0; r < m_nDays; ++r, IncrementDay(&day)) {
    // A row of a day already past (stored at an odd time, or a second row of one day) can match no
    // later day: it is passed over so that the days after it still find their rows.
    while (haveRow && EarlierTime(rowTime, day))
      if (!recordset.MoveNext() || !fetch()) return FALSE;
    // The row held is now this day's or a later one. With rows for days 1 and 3, day 2 finds no
    // match and the row of day 3 is kept for the next turn.
    const bool matched = haveRow && SameTime(rowTime, day);
    const std::size_t base = static_cast<std::size_t>(r) * count;
    for (WORD c = 0; c < count; ++c) {
      const COLUMN_DATA& column = columns[c];
      // Dates are written for every day, matched or not, so a gap in the archive still shows which
      // day is missing.
      if (column.type == ValueType::Date) {
        m_pCellValues[base + c] = PackDate(day);
        m_pCellFlags[base + c] = 1;
      }
      // The whole row is read before any total is added, because a weighted column may need the
      // mass from a column further right.
      row[c] = matched && column.type != ValueType::None && column.type != ValueType::Date
                   ? ReadStoredNumber(recordset, dialect, column.strName)
                   : STORED_NUMBER{};
    }
    if (!matched) continue;
    for (WORD c = 0; c < count; ++c) {
      COLUMN_DATA& column = columns[c];
      // A NULL is no value: the cell shows the no-data text and adds nothing.
      if (!row[c].bPresent) continue;
      const WORD code = m_Report.Columns[c].Param.wCode;
      m_pCellValues[base + c] = ToParamValue(row[c], code);
      m_pCellFlags[base + c] = 1;
      column.bHasData = true;
      // The weight is the mass of the same day. An unweighted column passes an empty number.
      const STORED_NUMBER mass = column.nMassColumn >= 0 ? row[static_cast<std::size_t>(column.nMassColumn)]
                                                         : STORED_NUMBER{};
      AddToTotal(column.wOp, code, row[c], mass, &column.Total);
    }
    if (!recordset.MoveNext() || !fetch()) return FALSE;
  }
  return TRUE;
}

void CReportBuilder::StoreTotals(const std::vector<COLUMN_DATA>& columns) {
  const WORD count = m_Report.wColumnCount;
  // The totals are the grid's last row, which wRowCount includes: with 32 rows and 5 columns they
  // start at cell 155.
  const std::size_t base = static_cast<std::size_t>(m_Report.wRowCount - 1) * count;
  for (WORD c = 0; c < count; ++c) {
    const COLUMN_DATA& column = columns[c];
    if (column.wOp == TOTAL_NONE || !column.bHasData) continue;
    // A weighted mean is divided by the masses of the days it weighed, not by every day's mass.
    m_pCellValues[base + c] =
        GetTotalValue(column.wOp, m_Report.Columns[c].Param.wCode, column.Total, column.Total.dWeight);
    m_pCellFlags[base + c] = 1;
  }
}

void CReportBuilder::ReadControlValues(WORD counterId) {
  // The template counts nodes from 1, the archive from 0: node 1 is index 0.
  const WORD nodeIndex = static_cast<WORD>(m_Report.wNode - 1);
  CCounterArchive archive(counterId, m_pArchiveDb, 0);
  if (m_Report.bEnergyBlock) {
    SYSTEMTIME times[2];
    std::vector<PARAM_DESCRIPTION> descriptions[2];
    std::vector<PARAM_VALUE> values[2];
    // Without control records the block shows the no-data text.
    if (archive.ReadControlArchive(nodeIndex, &m_Report.Range, times, descriptions, values)) {
      for (int point = 0; point < 2; ++point) {
        REPORT_CONTROL_POINT& out = m_ControlValues[point];
        out.stTime = times[point];
        for (std::size_t i = 0; i < descriptions[point].size() && i < values[point].size(); ++i) {
          const PARAM_DESCRIPTION& d = descriptions[point][i];
          const float value = values[point][i].fValue;
          // Picks the values the report keeps out of all those the control record holds. Each has
          // its own flag because a record may lack some of them; if one occurs twice, the later
          // entry wins.
          if (d.wKind == PARAM_KIND_NODE && d.wIndex == nodeIndex && d.wCode == PC_Wt) {
            out.fEnergy = value;
            out.bEnergy = 1;
          } else if (d.wKind == PARAM_KIND_NODE && d.wIndex == nodeIndex && d.wCode == PC_M) {
            out.fNodeMass = value;
            out.bNodeMass = 1;
          } else if (d.wKind == PARAM_KIND_CHANNEL && d.wIndex < REPORT_CONTROL_CHANNELS && d.wCode == PC_M) {
            // Indexed by the channel's own number, not its place in the node, since DrawBlock
            // looks it up by the mass column's wIndex.
            out.fChannelMass[d.wIndex] = value;
            out.bChannelMass[d.wIndex] = 1;
          }
        }
      }
    }
  }
  // On failure bRead stays false and the time block shows the no-data text in all its cells.
  if (m_Report.bTimeBlock)
    m_DailyTimes.bRead = archive.ReadDailyTimes(nodeIndex, &m_Report.Range, m_DailyTimes.Counters);
}
