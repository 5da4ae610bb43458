// The archive grids of one node: one row per period with "нд" where nothing is stored, the daily
// totals row, and for the newer revision the control values and the sums of the daily time counters.
#include <algorithm>
#include <cstring>

#include "platform/calendar/CalendarMath.h"
#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"
#include "program/storage/ArchiveGridPeriods.h"
#include "program/storage/CommonFunctions.h"
#include "program/storage/CounterArchive.h"
#include "program/storage/SqlLiterals.h"
#include "program/storage/StoredNumber.h"
#include "program/storage/detail/ArchiveColumns.h"
#include "texts/ValueTextRenderer.h"

namespace {

// The index i is the one AppendTimeCounterRows also uses for the sums read through
// kDailyTimeColumns, so the names must stay in the order of those columns. No range check is made:
// i has to lie in 0 to kDailyTimeCounters - 1.
const char* TimeCounterName(int i) {
  static const char* const names[kDailyTimeCounters] = {"Tсч"_cp,  "Tраб"_cp, "Tнш"_cp, "Tmin"_cp,
                                                        "Tmax"_cp, "Tdt"_cp,  "Tф"_cp,  "Tэп"_cp};
  return names[i];
}

// The phrases are inflected to fit into the "Нет данных %s узла учета" message of ReadArchive and
// do not stand alone. nsMonth matters just for the kinds that fall to the default branch.
const char* ArchiveName(WORD kind, bool nsMonth) {
  switch (kind) {
    case GRID_HOURLY: return "о часовом архиве"_cp;
    case GRID_DAILY: return "о суточном архиве"_cp;
    default: return nsMonth ? "о месячном архиве НС"_cp : "о месячном архиве"_cp;
  }
}

// Identity of a quantity is kind, index and code together: the same code occurs for the node and
// for several channels.
bool SameDescription(const PARAM_DESCRIPTION& a, const PARAM_DESCRIPTION& b) {
  return a.wKind == b.wKind && a.wIndex == b.wIndex && a.wCode == b.wCode;
}

// One grid row as wide as the header, with its first cells given.
std::vector<std::string> GridRow(std::size_t width, std::initializer_list<std::string> first = {}) {
  std::vector<std::string> row(width);
  std::size_t i = 0;
  for (const auto& text : first) {
    // Texts beyond the width are dropped, so a row stays exactly as wide as asked: width 1 with a
    // date and a time keeps the date alone.
    if (i >= width) break;
    row[i++] = text;
  }
  return row;
}

// The grid is one flat list of cells read row by row, so a row of any other width than the header
// would shift all cells after it.
void AppendRow(std::vector<std::string>* cells, const std::vector<std::string>& row) {
  cells->insert(cells->end(), row.begin(), row.end());
}

// The buffer starts as an empty string, so a value for which nothing is written gives an empty
// cell.
std::string ValueText(const PARAM_VALUE& value, WORD code, WORD variant, WORD accountingType, WORD flags) {
  char text[kParamValueTextSize] = "";
  FormatParamValue(&value, code, variant, 0, accountingType, flags, text, sizeof text);
  return text;
}

}  // namespace

// The steps share m_Recordset, m_strTableName and the column lists, so their order is fixed:
// structure first, then the archive table, then the columns found in it, the rows, the header, and
// last the blocks that open other tables. The return value covers the grid itself; a control or
// time counter block that cannot be read is left out and the result is still TRUE.
BOOL CCounterArchive::ReadArchive(WORD kind, WORD nodeIndex, DWORD flags, const TIME_SPAN* range, TIME_SPAN* dataRange,
                                  std::vector<std::string>* header, std::vector<std::string>* cells) {
  if (!range || !dataRange || !header || !cells) return Fail("Аргументы функции ReadArchive() некорректны !"_cp);
  header->clear();
  cells->clear();
  std::memset(dataRange, 0, sizeof *dataRange);
  m_pColumnTypes.reset();
  const bool daily = kind == GRID_DAILY;
  // Sets m_wDeviceType and m_Units, which BuildNodeParameters needs further down.
  TakeCounterContext();
  // This reads the serial number through the same m_Recordset and changes the table name, so it
  // has to be done before the archive table is opened.
  const BOOL newer = daily ? IsNewerRevision() : FALSE;
  if (!ReadStructure(nodeIndex, &m_NodeStruct, &m_Channels)) return FALSE;
  const bool gasComposition = (flags & ARCHIVE_READ_GAS_COMPOSITION) != 0;
  if (gasComposition && m_NodeStruct.wKind != ACCOUNTING_GAS)
    return Fail(cnum::Format("Узел учета №%d не является узлом учета газа."_cp, nodeIndex + 1).c_str());

  // The flag has an effect with the monthly kind alone; with the other kinds it is ignored.
  const bool nsMonth = kind == GRID_MONTHLY && (flags & ARCHIVE_READ_NS_MONTH);
  TIME_SPAN window;
  // This is the index of the last period, not a count: the row loop runs from 0 up to and
  // including it, so 23 gives 24 rows.
  long lastPeriod = -1;
  if (!GetGridWindow(kind, nsMonth, GetGridContractHour(m_NodeStruct), *range, &window, &lastPeriod))
    return Fail("Некорректный тип архива!"_cp);
  std::vector<std::string> leading;
  switch (kind) {
    case GRID_HOURLY:
      SetTableName("HOUR");
      leading = {"Дата"_cp, "Час"_cp};
      break;
    case GRID_DAILY:
      SetTableName("DAY");
      leading = {"Дата"_cp};
      break;
    default:
      SetTableName(nsMonth ? "NS_MONTH" : "MONTH");
      leading = {nsMonth ? "Код НС"_cp : "Месяц"_cp};
      break;
  }

  // The filter takes the window worked out for the grid, not the caller's range, so that the rows
  // fetched belong to the periods shown.
  const std::string filter = FormatTimeCondition("Time_Stamp", &window.stBegin, &window.stEnd);
  if (!m_Recordset.Open(m_strTableName.c_str(), filter.c_str(), nsMonth ? "NScode_CH" : "Time_Stamp"))
    return Fail(cnum::Format("Нет данных %s узла учета №%d"_cp, ArchiveName(kind, nsMonth), nodeIndex + 1).c_str());
  // An interval with no rows at all is reported as an error instead of giving a grid full of "нд".
  // It also guarantees ReadPeriodRows a first row to take the start of the data range from.
  if (m_Recordset.IsEOF())
    return Fail(nsMonth ? "Нет данных за заданный месяц."_cp : "Нет данных за заданный интервал времени."_cp);
  // Has to follow Open, because the columns are chosen from the fields of the open result. No text
  // is passed on failure: BuildNodeParameters has already put its message into m_strLastError.
  if (!BuildNodeParameters(nodeIndex, flags, m_wDeviceType, m_Units)) return Fail(nullptr);
  if (!m_Recordset.CacheColumnInfo()) return FailWithRecordsetError();

  // The rows of this grid are situations, not periods, so there is no period to fill in and the
  // data range is simply the one asked for.
  if (nsMonth) {
    if (!ReadNsMonthRows(cells)) return FALSE;
    *dataRange = *range;
  } else {
    // Must come before the rows are read: GetFieldText adds to m_TotalSums as it formats each
    // cell, and the arrays have to match the current m_Columns.
    if (daily) StartTotals();
    if (!ReadPeriodRows(kind, window, lastPeriod, daily, dataRange, cells)) return FALSE;
    // A gas composition grid gets no totals row, although its sums were gathered on the way.
    if (daily && !gasComposition) AppendTotalsRow(leading.size(), cells);
  }
  SetGridHeader(kind, leading, header);
  // The helpers below open other tables on the same recordset.
  m_Recordset.Close();

  // The period passed is that of the rows actually read, which can be shorter than the range
  // requested.
  if (daily && newer) AppendControlRows(nodeIndex, flags, *dataRange, leading.size(), cells);
  if (daily && newer && (flags & ARCHIVE_READ_PERIOD_SUMMARY))
    AppendTimeCounterRows(nodeIndex, *dataRange, header->size(), cells);
  m_Recordset.Close();
  return TRUE;
}

// Formats the row the recordset stands on. The result of GetFieldText is not checked, since a cell
// is pushed either way and the row keeps its width.
void CCounterArchive::AppendStoredRow(std::vector<std::string>* cells, BOOL addToTotals) {
  for (DWORD k = 0; k < m_Columns.size(); ++k) {
    std::string text;
    GetFieldText(k, &text, addToTotals);
    cells->push_back(std::move(text));
  }
}

BOOL CCounterArchive::ReadNsMonthRows(std::vector<std::string>* cells) {
  // The first grid row is a row of units: an empty cell under the code column, then the time
  // format of each column according to its unit variant.
  cells->emplace_back();
  for (std::size_t k = 0; k < m_Columns.size(); ++k)
    cells->push_back(m_UnitVariants[k] == 1 ? "ч-мин"_cp : "ч:мин:с"_cp);
  const DbDialect dialect = m_pDatabase->GetDialect();
  // Events without a channel code come after the others on every database (they do not agree
  // where NULL sorts).
  std::vector<std::string> withoutCode;
  while (!m_Recordset.IsEOF()) {
    if (!m_Recordset.ReadRow()) return FailWithRecordsetError();
    // An event of the calculator or of a node has no channel code: its cell stays empty rather
    // than showing a code 0 that no situation has.
    const STORED_NUMBER code = ReadStoredNumber(m_Recordset, dialect, "NScode_CH");
    long number = 0;
    // A stored code that is not a whole number is treated like a missing one.
    const bool hasCode = code.bPresent && cnum::ToWhole(code.dValue, number);
    // Both lists receive complete rows of the same width, so they can be joined at the end, and
    // each keeps the order in which the database returned its rows.
    std::vector<std::string>* target = hasCode ? cells : &withoutCode;
    target->push_back(hasCode ? cnum::Format("%ld", number) : std::string());
    AppendStoredRow(target, FALSE);
    if (!m_Recordset.MoveNext()) return FailWithRecordsetError();
  }
  cells->insert(cells->end(), withoutCode.begin(), withoutCode.end());
  return TRUE;
}

// Merges two ascending sequences, the periods of the window and the stored rows. With days 1, 2
// and 3 in the window and rows for 1 and 3, day 1 takes its row, day 2 finds the row of day 3
// waiting and gets "нд", and day 3 then takes it.
BOOL CCounterArchive::ReadPeriodRows(WORD kind, const TIME_SPAN& window, long lastPeriod, bool totals,
                                     TIME_SPAN* dataRange, std::vector<std::string>* cells) {
  // The stored rows come in time order; each waits until its period comes up. A row whose hour has
  // already passed can match no later period and is passed over, so that one row stored at an odd
  // time does not hide every period after it.
  bool haveRow = false;
  SYSTEMTIME rowTime{};
  // Reaching the end is not an error: the result is true with haveRow false, and the remaining
  // periods are filled with "нд". False means that reading failed.
  auto readRow = [&]() -> bool {
    haveRow = false;
    if (m_Recordset.IsEOF()) return true;
    if (!m_Recordset.ReadRow()) return false;
    m_Recordset.GetDateTime("Time_Stamp", &rowTime);
    // Overwritten with each row read, so it ends up as the time of the last one, whether or not
    // that row was shown.
    dataRange->stEnd = rowTime;
    haveRow = true;
    return true;
  };
  if (!readRow()) return FailWithRecordsetError();
  dataRange->stBegin = rowTime;
  SYSTEMTIME p = window.stBegin;
  for (long r = 0; r <= lastPeriod; ++r, AdvancePeriod(kind, &p)) {
    AppendPeriodCells(kind, p, cells);
    while (haveRow && ComparePeriodHour(rowTime, p) < 0) {
      if (!m_Recordset.MoveNext() || !readRow()) return FailWithRecordsetError();
    }
    // The row is used up at once. A second row for the same period then lies before the next
    // period and is skipped, so the first stored one is what the grid shows.
    if (haveRow && ComparePeriodHour(rowTime, p) == 0) {
      AppendStoredRow(cells, totals ? TRUE : FALSE);
      if (!m_Recordset.MoveNext() || !readRow()) return FailWithRecordsetError();
    } else {
      // AppendPeriodCells has already written the leading cells, so just the value columns are
      // filled here.
      cells->insert(cells->end(), m_Columns.size(), std::string("нд"_cp));
    }
  }
  return TRUE;
}

// The three arrays run parallel to m_Columns and are zeroed, so nothing of an earlier grid gets
// into the sums.
void CCounterArchive::StartTotals() {
  const std::size_t columns = m_Columns.size();
  m_Totals.assign(columns, PARAM_VALUE{});
  m_TotalSums.assign(columns, ARCHIVE_TOTAL{});
  m_TotalOps.assign(columns, TOTAL_NONE);
  // The mass columns are looked up by channel index, not by grid column, because GetFieldText
  // needs the mass of a channel as the weight for that channel's mean values.
  for (WORD j = 0; j < std::size(m_strMassColumns); ++j) {
    const PARAM_DESCRIPTION mass{PARAM_KIND_CHANNEL, j, PC_M};
    m_strMassColumns[j] = GetColumnName(&mass, kColumnNameOnly);
  }
  for (std::size_t k = 0; k < columns; ++k) m_TotalOps[k] = GetTotalOp(m_Columns[k], m_NodeStruct, m_Channels);
}

void CCounterArchive::AppendTotalsRow(std::size_t leading, std::vector<std::string>* cells) {
  const std::size_t columns = m_Columns.size();
  std::vector<std::string> row = GridRow(leading + columns, {"Итого:"_cp});
  for (std::size_t k = 0; k < columns; ++k) {
    const PARAM_DESCRIPTION& c = m_Columns[k];
    const WORD op = m_TotalOps[k];
    double massTotal = 0;
    // A weighted mean is given when the grid has a mass column for the same channel; otherwise the
    // search ends at columns and the cell stays blank.
    if (op == TOTAL_WEIGHTED_MEAN) {
      std::size_t m = 0;
      while (m < columns && !(m_Columns[m].wCode == PC_M && m_Columns[m].wKind == PARAM_KIND_CHANNEL &&
                              m_Columns[m].wIndex == c.wIndex))
        ++m;
      if (m == columns) continue;
      // Only the masses of the days whose value was weighed: a day without a value (or with
      // one that is no number) still counts in the channel's mass total, not in this mean.
      massTotal = m_TotalSums[k].dWeight;
    }
    // Columns that have no meaningful total keep the empty cell made by GridRow.
    if (op == TOTAL_NONE) continue;
    m_Totals[k] = GetTotalValue(op, c.wCode, m_TotalSums[k], massTotal);
    row[leading + k] = ValueText(m_Totals[k], c.wCode, m_UnitVariants[k], m_NodeStruct.wKind, m_wFormatFlags);
  }
  AppendRow(cells, row);
}

void CCounterArchive::SetGridHeader(WORD kind, const std::vector<std::string>& leading,
                                    std::vector<std::string>* header) {
  const std::size_t columns = m_Columns.size();
  *header = leading;
  for (std::size_t k = 0; k < columns; ++k) {
    char title[kColumnHeaderTextSize] = "";
    FormatColumnHeader(&m_Columns[k], m_UnitVariants[k], 0, title);
    header->push_back(title);
  }
  // One type for each header cell, the leading ones first, so the array is as long as the header.
  m_pColumnTypes = std::make_unique<DWORD[]>(leading.size() + columns);
  for (std::size_t i = 0; i < leading.size(); ++i) m_pColumnTypes[i] = DBVT_STRING;
  // Cell 1 is the hour; the hourly grid has two leading columns, so the index is within them.
  if (kind == GRID_HOURLY) m_pColumnTypes[1] = DBVT_LONG;
  for (std::size_t k = 0; k < columns; ++k) {
    const WORD code = m_Columns[k].wCode;
    m_pColumnTypes[leading.size() + k] = (code == PC_PP || code == PC_NST) ? DBVT_STRING : DBVT_SINGLE;
  }
}

// The control values at the period's start and end; a period without them keeps the grid without
// the block.
void CCounterArchive::AppendControlRows(WORD nodeIndex, DWORD flags, const TIME_SPAN& period, std::size_t leading,
                                        std::vector<std::string>* cells) {
  SYSTEMTIME times[2];
  std::vector<PARAM_DESCRIPTION> descriptions[2];
  std::vector<PARAM_VALUE> values[2];
  // Nothing has been appended yet, so returning here leaves the grid as it was.
  if (!ReadControlArchive(nodeIndex, &period, times, descriptions, values)) return;
  const std::size_t width = leading + m_Columns.size();
  // An empty row sets the block apart from the totals.
  AppendRow(cells, GridRow(width));
  if (flags & ARCHIVE_READ_PERIOD_SUMMARY)
    AppendRow(cells,
              GridRow(width, {"Энергия и масса на начало и окончание отчетного периода (нарастающим итогом):"_cp}));
  AppendRow(cells, GridRow(width, {"Дата"_cp, "Время"_cp}));
  // With the summary flag the block has a title above one heading row; without it the heading
  // takes two rows. Either way it comes to five rows: one empty, two of text and two of values.
  if (!(flags & ARCHIVE_READ_PERIOD_SUMMARY)) AppendRow(cells, GridRow(width, {"контроля"_cp, "контроля"_cp}));
  for (int point = 0; point < 2; ++point) {
    std::string date, time;
    FormatDate(&times[point], &date, 4, 0);
    FormatTime(&times[point], &time);
    std::vector<std::string> row = GridRow(width, {date, time});
    // Starts at 1 because the daily grid has one leading column: the date is in cell 0 and the
    // time in cell 1, which is where column 0 would go. Column 1 lands in cell 2.
    for (std::size_t k = 1; k < m_Columns.size(); ++k)
      for (std::size_t i = 0; i < descriptions[point].size(); ++i)
        if (SameDescription(descriptions[point][i], m_Columns[k])) {
          // The values are matched by description, not by position, since ReadControlArchive
          // leaves out quantities that were not stored. Unmatched columns stay blank.
          row[leading + k] =
              ValueText(values[point][i], m_Columns[k].wCode, m_UnitVariants[k], m_NodeStruct.wKind, m_wFormatFlags);
          break;
        }
    AppendRow(cells, row);
  }
}

// The sums of the daily time counters over the period; a period with a day or a counter missing
// keeps the grid without the block.
void CCounterArchive::AppendTimeCounterRows(WORD nodeIndex, const TIME_SPAN& period, std::size_t width,
                                            std::vector<std::string>* cells) {
  PARAM_VALUE sums[kDailyTimeCounters];
  if (!ReadDailyTimes(nodeIndex, &period, sums)) return;
  AppendRow(cells, GridRow(width));
  AppendRow(cells,
            GridRow(width,
                    {"Время счета, а также работы в штатном и нештатном режимах за отчетный период, ч:мин:с:"_cp}));
  std::string first, second;
  for (int i = 0; i < kDailyTimeCounters; ++i) {
    // The first three counters go on one line and the other five on the next.
    std::string& line = i < 3 ? first : second;
    line += cnum::Format("%s=%s   ", TimeCounterName(i), ValueText(sums[i], PC_NST, 0, 1, 0).c_str());
  }
  // Each line of text goes whole into the first cell; the other cells just keep the row width.
  AppendRow(cells, GridRow(width, {first}));
  AppendRow(cells, GridRow(width, {second}));
}

// Finds the first and the last usable control row around the period and returns their times and
// values, with index 0 for the start and 1 for the end. If one row alone is usable, it serves as
// both points. On FALSE the outputs may be partly filled.
BOOL CCounterArchive::ReadControlArchive(WORD nodeIndex, const TIME_SPAN* period, SYSTEMTIME times[2],
                                         std::vector<PARAM_DESCRIPTION> descriptions[2],
                                         std::vector<PARAM_VALUE> values[2]) {
  const char* const missing = "Отсутствуют контрольные значения в базе данных"_cp;
  if (!period || !times || !descriptions || !values) return Fail(missing);
  for (int i = 0; i < 2; ++i) {
    std::memset(&times[i], 0, sizeof times[i]);
    descriptions[i].clear();
    values[i].clear();
  }
  SYSTEMTIME start = period->stBegin, end = period->stEnd;
  // The search reaches to the end of the day after the period, so a period ending on 30 March also
  // takes in control rows stamped up to 31 March 23:59:59.
  IncrementDay(&end);
  end.wHour = 23;
  end.wMinute = 59;
  end.wSecond = 59;
  end.wMilliseconds = 0;

  std::vector<PARAM_DESCRIPTION> wanted{{PARAM_KIND_NODE, nodeIndex, PC_Wt}, {PARAM_KIND_NODE, nodeIndex, PC_M}};
  // The masses of all channels with a mass column are asked for, not just those of this node; the
  // caller picks out the ones its grid shows.
  for (WORD j = 0; j < std::size(m_strMassColumns); ++j) wanted.push_back({PARAM_KIND_CHANNEL, j, PC_M});
  std::vector<std::string> names;
  for (const auto& w : wanted) names.push_back(GetColumnName(&w, kColumnNameOnly));

  SetTableName("CTRL");
  const std::string filter = FormatTimeCondition("Time_Stamp", &start, &end);
  const DbDialect dialect = m_pDatabase->GetDialect();
  // The start point is found from the first row forward, the end point from the last row backward.
  for (int point = 0; point < 2; ++point) {
    if (!m_Recordset.Open(m_strTableName.c_str(), filter.c_str(), point == 0 ? "Time_Stamp" : "Time_Stamp DESC") ||
        m_Recordset.IsEOF() || !m_Recordset.CacheColumnInfo())
      return Fail(missing);
    bool found = false;
    while (!found && !m_Recordset.IsEOF()) {
      if (!m_Recordset.ReadRow()) return Fail(missing);
      SYSTEMTIME t{};
      m_Recordset.GetDateTime("Time_Stamp", &t);
      // 23:59:59 marks a day whose control time the device did not give.
      if (!(t.wHour == 23 && t.wMinute == 59 && t.wSecond == 59)) {
        for (std::size_t i = 0; i < wanted.size(); ++i) {
          const STORED_NUMBER v = ReadStoredNumber(m_Recordset, dialect, names[i]);
          // A quantity that is not stored is left out of both lists, which stay parallel to each
          // other but may be shorter than wanted.
          if (!v.bPresent) continue;
          descriptions[point].push_back(wanted[i]);
          values[point].push_back(ToParamValue(v, PC_M));
        }
        // A row that holds none of the wanted values does not count as a control point, and the
        // search goes on.
        found = !values[point].empty();
        if (found) times[point] = t;
      }
      if (!found && !m_Recordset.MoveNext()) return Fail(missing);
    }
    // The second pass opens the table again in the opposite order.
    m_Recordset.Close();
    if (!found) return Fail(missing);
  }
  return TRUE;
}

// Adds up each counter over all days of the period. One absent value or day makes the whole call
// fail, so an incomplete sum is not shown as a complete one.
BOOL CCounterArchive::ReadDailyTimes(WORD nodeIndex, const TIME_SPAN* period, PARAM_VALUE sums[8]) {
  const char* const missing = "Отсутствует одно или несколько значений интервалов времени в базе данных"_cp;
  if (!period || !sums) return Fail(missing);
  std::memset(sums, 0, sizeof(PARAM_VALUE) * kDailyTimeCounters);
  // The table name is set directly, so the counter and the node are selected by the condition
  // instead; Node_Number counts from 1.
  m_strTableName = "DAILY_TIME_ARCHIVE";
  const std::string condition =
      cnum::Format("Counter_ID=%d AND Node_Number=%d AND %s", m_wCounterId, nodeIndex + 1,
                   FormatTimeCondition("Time_Stamp", &period->stBegin, &period->stEnd).c_str());
  if (!m_Recordset.Open(m_strTableName.c_str(), condition.c_str(), "Time_Stamp")) return Fail(missing);
  // An empty result passes here and is refused by the row count check below.
  if (!m_Recordset.IsEOF() && !m_Recordset.CacheColumnInfo()) return Fail(missing);
  DWORD totals[kDailyTimeCounters] = {};
  long rows = 0;
  const DbDialect dialect = m_pDatabase->GetDialect();
  while (!m_Recordset.IsEOF()) {
    if (!m_Recordset.ReadRow()) return Fail(missing);
    for (int i = 0; i < kDailyTimeCounters; ++i) {
      const STORED_NUMBER v = ReadStoredNumber(m_Recordset, dialect, kDailyTimeColumns[i]);
      if (!v.bPresent) return Fail(missing);
      totals[i] += ToParamValue(v, PC_NST).dwValue;
    }
    ++rows;
    if (!m_Recordset.MoveNext()) return Fail(missing);
  }
  m_Recordset.Close();
  // Both end days count: from the 1st to the 3rd the difference is 2, so three rows are required.
  if (rows != GetDayDelta(&period->stBegin, &period->stEnd, 0) + 1) return Fail(missing);
  // The sums are handed over after all checks; until then the caller's array holds zeros.
  for (int i = 0; i < kDailyTimeCounters; ++i) sums[i].dwValue = totals[i];
  return TRUE;
}
