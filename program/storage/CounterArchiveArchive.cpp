// The archive writer: hourly, daily, monthly and control archives, the monthly archive of abnormal
// situations, and the daily time counters of the nodes.
#include <array>
#include <vector>

#include "platform/calendar/CalendarMath.h"
#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"
#include "program/storage/CounterArchive.h"
#include "program/storage/detail/ArchiveColumns.h"
#include "program/storage/detail/ArchiveLiterals.h"

using archivesql::Float;
using archivesql::Midnight;
using archivesql::Timestamp;

namespace {

// The control time of a record: bytes 0, 1, 2 of its value are seconds, minutes and hours. A field out
// of range is clamped, so one bad record cannot make the row's timestamp invalid and end the span.
void ApplyControlTime(SYSTEMTIME& t, DWORD value) {
  const WORD seconds = value & 0xFF, minutes = (value >> 8) & 0xFF, hours = (value >> 16) & 0xFF;
  if (hours >= 24) {
    t.wHour = 23;
    t.wMinute = 59;
    t.wSecond = 59;
  } else {
    t.wHour = hours;
    t.wMinute = minutes >= 60 ? 59 : minutes;
    t.wSecond = seconds >= 60 ? 59 : seconds;
  }
}

// Abnormal-situation codes of a list as the bit mask NSF: bit (w AND 31) for every item.
int SituationMask(const PARAM_VALUE& v) {
  DWORD mask = 0;
  if (v.pList)
    for (DWORD i = 0; i < v.dwListLength / 2; ++i) mask |= 1u << (v.pList[i] & 31);
  return static_cast<int>(mask);
}

std::string ValueLiteral(WORD code, const PARAM_VALUE& v) {
  if (code == PC_PP || (code >= PC_DAILY_TIME_FIRST && code <= PC_DAILY_TIME_LAST))
    return cnum::Format("%d", static_cast<int>(v.dwValue));
  if (code == PC_NSF) return cnum::Format("%d", SituationMask(v));
  return Float(v.fValue);
}

const char* SituationCodeColumn(WORD kind) {
  switch (kind) {
    case PARAM_KIND_DEVICE: return "NScode_Sys";
    case PARAM_KIND_CHANNEL: return "NScode_CH";
    case PARAM_KIND_NODE: return "NScode_ND";
    default: return nullptr;
  }
}

// The control time: the position of the first parameter of code 9, taken out of the list (code and
// status 0) so that it gets neither a column nor a value; -1 when the list has none.
int TakeOutControlTime(std::vector<PARAM_DESCRIPTION>& params, std::vector<WORD>& statuses) {
  for (std::size_t i = 0; i < params.size(); ++i)
    if (params[i].wCode == PC_CTRL_TIME) {
      params[i].wCode = 0;
      statuses[i] = 0;
      return static_cast<int>(i);
    }
  return -1;
}

// The rows of one month of abnormal situations: event e takes item e of every list (8-byte items:
// code, value). False when a parameter is of a kind that has no code column.
bool BuildNsMonthRows(const std::string& stamp, const PARAM_VALUE* record, const std::vector<DWORD>& good,
                      const std::vector<PARAM_DESCRIPTION>& params, std::vector<std::vector<std::string>>* rows) {
  for (DWORD e = 0;; ++e) {
    std::vector<std::string> row{stamp, "NULL", "NULL", "NULL"};
    bool anyItem = false;
    for (DWORD i : good) {
      const PARAM_VALUE& v = record[i];
      if (v.pList && e < v.dwListLength / sizeof(NS_DURATION)) {
        const auto* items = reinterpret_cast<const NS_DURATION*>(v.pList);
        if (!SituationCodeColumn(params[i].wKind)) return false;
        row.push_back(cnum::Format("%d", static_cast<int>(items[e].dwDuration)));
        row[1 + params[i].wKind] = cnum::Format("%d", items[e].wNumber);
        anyItem = true;
      } else {
        row.push_back("NULL");
      }
    }
    if (!anyItem) return true;
    rows->push_back(std::move(row));
  }
}

}  // namespace

// Daily time counters: per node (0..15) and counter, the position of its value in a record.
struct CCounterArchive::TimeCounterPositions {
  std::array<std::array<int, kDailyTimeCounters>, MAX_TIME_COUNTER_NODES> at;
  std::array<bool, MAX_TIME_COUNTER_NODES> node{};

  TimeCounterPositions() {
    for (auto& n : at) n.fill(-1);
  }

  // Takes the node counters of good status out of the list (code and status 0): they are columns of
  // DAILY_TIME_ARCHIVE, not of DAY. False for a node beyond the table, which no device has.
  bool TakeOut(std::vector<PARAM_DESCRIPTION>& params, std::vector<WORD>& statuses) {
    for (std::size_t i = 0; i < params.size(); ++i) {
      PARAM_DESCRIPTION& p = params[i];
      if (p.wCode < PC_DAILY_TIME_FIRST || p.wCode > PC_DAILY_TIME_LAST) continue;
      if (p.wKind == PARAM_KIND_NODE && statuses[i] == VALUE_STATUS_GOOD) {
        if (p.wIndex >= MAX_TIME_COUNTER_NODES) return false;
        at[p.wIndex][p.wCode - PC_DAILY_TIME_FIRST] = static_cast<int>(i);
        node[p.wIndex] = true;
      }
      p.wCode = 0;
      statuses[i] = 0;
    }
    return true;
  }
};

BOOL CCounterArchive::WriteArchive(WORD kind, const TIME_SPAN* span, DWORD count, PARAM_DESCRIPTION* paramsIn,
                                   WORD* statusesIn, const WORD* recordStatuses, const PARAM_VALUE* values,
                                   TABLE_LAYOUT layout) {
  if (count == 0 || !span || !paramsIn || !statusesIn || !recordStatuses || !values)
    return Fail("Аргументы функции WriteArchive() некорректны !"_cp);
  const bool nsMonth = kind == ARCHIVE_MONTHLY && layout == TABLE_LAYOUT_NS_MONTH;
  const bool control = kind == ARCHIVE_CONTROL;
  const char* keyColumn = control ? nullptr : "Time_Stamp";

  // The caller's list stays as it was: the counters and the control time are taken out of a copy.
  std::vector<PARAM_DESCRIPTION> params(paramsIn, paramsIn + count);
  std::vector<WORD> statuses(statusesIn, statusesIn + count);

  if (!nsMonth)
    for (auto& p : params)
      if (p.wCode == PC_NS) p.wCode = PC_NSF;

  TimeCounterPositions counters;
  if (kind == ARCHIVE_DAILY && !counters.TakeOut(params, statuses))
    return Fail("Аргументы функции WriteArchive() некорректны !"_cp);
  const int controlAt = control ? TakeOutControlTime(params, statuses) : -1;

  SYSTEMTIME start = span->stBegin, end = span->stEnd;
  long periods;
  int (*step)(SYSTEMTIME*);
  switch (kind) {
    case ARCHIVE_HOURLY:
      SetTableName("HOUR");
      periods = GetHourDelta(&start, &end);
      step = IncrementHour;
      break;
    case ARCHIVE_DAILY:
    case ARCHIVE_CONTROL:
      SetTableName(control ? "CTRL" : "DAY");
      periods = GetDayDelta(&start, &end, 0);
      step = IncrementDay;
      // Day rows are keyed by their midnight, so a start at another time of day is moved there.
      start = Midnight(start);
      break;
    case ARCHIVE_MONTHLY:
      SetTableName(nsMonth ? "NS_MONTH" : "MONTH");
      periods = GetMonthDelta(&start, &end, 0, 1);
      step = IncrementMonth;
      start = Midnight(start);
      break;
    default: return Fail("Некорректный тип архива!"_cp);
  }

  std::vector<std::string> names;
  if (!EnsureTable(count, params.data(), statuses.data(), nsMonth ? TABLE_LAYOUT_NS_MONTH : TABLE_LAYOUT_ARCHIVE,
                   &names))
    return FALSE;

  std::vector<DWORD> good;  // positions of the parameters that get a value
  for (DWORD i = 0; i < count; ++i)
    if (statuses[i] == VALUE_STATUS_GOOD && !names[i].empty()) good.push_back(i);
  std::vector<std::string> columns{"Time_Stamp"};
  if (nsMonth) columns.insert(columns.end(), {"NScode_Sys", "NScode_CH", "NScode_ND"});
  for (DWORD i : good) columns.push_back(names[i]);

  SYSTEMTIME t = start;
  for (long r = 0; r <= periods; ++r, step(&t)) {
    const PARAM_VALUE* record = values + static_cast<std::size_t>(r) * count;
    SYSTEMTIME rowTime = t;
    std::string key, condition;
    if (control) {
      condition = FormatDayCondition("Time_Stamp", &t);
      if (controlAt >= 0) ApplyControlTime(rowTime, record[controlAt].dwValue);
    }
    const std::string stamp = Timestamp(&rowTime);
    if (!control) key = stamp;

    if (!nsMonth) {
      if (recordStatuses[r] != VALUE_STATUS_GOOD) continue;
      m_RowColumns = columns;
      m_RowValues = {stamp};
      for (DWORD i : good) m_RowValues.push_back(ValueLiteral(params[i].wCode, record[i]));
      if (!WriteRow(keyColumn, control ? condition.c_str() : key.c_str())) return FALSE;
      continue;
    }

    // All rows are built before the month's old rows go, so a bad parameter leaves them in place.
    std::vector<std::vector<std::string>> rows;
    if (!BuildNsMonthRows(stamp, record, good, params, &rows)) return Fail("Некорректный тип параметра!"_cp);
    if (rows.empty()) continue;
    if (!m_pDatabase->DeleteRows(m_strTableName.c_str(), ("Time_Stamp=" + stamp).c_str()))
      return FailWithDatabaseError();
    m_RowColumns = columns;
    for (auto& row : rows) {
      m_RowValues = std::move(row);
      if (!WriteRow(nullptr, nullptr)) return FALSE;
    }
  }

  if (kind == ARCHIVE_DAILY) return WriteDailyTimes(start, periods, count, recordStatuses, values, counters);
  return TRUE;
}

// One DAILY_TIME_ARCHIVE row per good day and node with time counters.
BOOL CCounterArchive::WriteDailyTimes(const SYSTEMTIME& start, long periods, DWORD count, const WORD* recordStatuses,
                                      const PARAM_VALUE* values, const TimeCounterPositions& counters) {
  m_strTableName = "DAILY_TIME_ARCHIVE";
  m_RowColumns = {"Counter_ID", "Node_Number", "Time_Stamp"};
  for (const char* c : kDailyTimeColumns) m_RowColumns.push_back(c);
  SYSTEMTIME day = start;
  for (long r = 0; r <= periods; ++r, IncrementDay(&day)) {
    if (recordStatuses[r] != VALUE_STATUS_GOOD) continue;
    const PARAM_VALUE* record = values + static_cast<std::size_t>(r) * count;
    const std::string stamp = Timestamp(&day);
    for (int node = 0; node < MAX_TIME_COUNTER_NODES; ++node) {
      if (!counters.node[node]) continue;
      m_RowValues = {cnum::Format("%d", m_wCounterId), cnum::Format("%d", node + 1), stamp};
      for (int c = 0; c < kDailyTimeCounters; ++c) {
        const int at = counters.at[node][c];
        m_RowValues.push_back(at < 0 ? std::string("NULL") : cnum::Format("%d", static_cast<int>(record[at].dwValue)));
      }
      const std::string condition =
          cnum::Format("Counter_ID=%d AND Node_Number=%d AND Time_Stamp=%s", m_wCounterId, node + 1, stamp.c_str());
      if (!WriteRow(nullptr, condition.c_str())) return FALSE;
    }
  }
  return TRUE;
}
