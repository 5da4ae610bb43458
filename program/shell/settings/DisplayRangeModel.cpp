/*
 * Works on copies of the four configured ranges: the constructor takes them from the settings,
 * Configure replaces one row's copy, and Ok writes them all into a copy of the settings that
 * CommitSettings saves. The configuration is untouched until then, so dropping the model drops the
 * edits.
 */
#include "program/shell/settings/DisplayRangeModel.h"

#include "platform/text/Cp1251.h"
#include "program/shell/settings/SettingsCommit.h"
#include "program/storage/CommonFunctions.h"
#include "program/storage/Configuration.h"
#include "texts/ArchiveRangeText.h"

namespace {

// Kind 0 fits neither sort of row, so RowText has to deal with it before this test.
bool Fits(WORD kind, bool months) { return months ? kind == 6 : kind >= 1 && kind <= 5; }

}  // namespace

CDisplayRangeModel::CDisplayRangeModel(const PROGRAM_SETTINGS& s) {
  for (int row = 0; row < ROW_COUNT; ++row) m_Ranges[row] = s.DisplayRanges[kRecords[row]].Configured;
}

std::string CDisplayRangeModel::RowText(ROW row) const {
  const ARCHIVE_RANGE& range = m_Ranges[row];
  const bool months = row == ROW_MONTHLY;
  if (range.wKind == 0)
    return months ? " Последний введенный диапазон месяцев"_cp : " Последний введенный диапазон дат"_cp;
  if (!Fits(range.wKind, months)) return " Диапазон времени задан некорректно!"_cp;
  return " " + FormatArchiveRangeText(range);
}

void CDisplayRangeModel::Configure(ROW row, ISettingsHost& host) {
  ARCHIVE_RANGE& range = m_Ranges[row];
  const bool months = row == ROW_MONTHLY;
  SYSTEMTIME now{};
  host.GetLocalTime(&now);
  TIME_SPAN span{};
  // The span has to be taken before the editor runs, because the edited range later overwrites the
  // setting it comes from.
  const BOOL dated = GetArchiveTimeSpan(&range, &now, &span, TRUE);
  QUERY_PROP prop;
  ZeroRecord(prop);
  ARCHIVE_RANGE& edited = months ? prop.MonthlyRange : prop.DailyRange;
  edited = range;
  if (!host.EditRange(&prop, months ? kEditMonthRange : kEditDayRange)) return;
  range = edited;
  // Without a span from the earlier setting the dates stay as the editor left them.
  if (range.wKind != 0 || !dated) return;
  range.stBegin = span.stBegin;
  range.stEnd = span.stEnd;
  // An explicit range of months names its months by day 1, and the row keeps no day of them.
  if (months) range.stBegin.wDay = range.stEnd.wDay = 1;
}

bool CDisplayRangeModel::Ok(ISettingsHost& host) {
  PROGRAM_SETTINGS s = host.Configuration().m_Settings;
  for (int row = 0; row < ROW_COUNT; ++row) s.DisplayRanges[kRecords[row]].Configured = m_Ranges[row];
  // The constructor does not read this record, so OK replaces its range even when no row was
  // edited.
  s.DisplayRanges[kDailyCopyRecord].Configured = m_Ranges[ROW_DAILY];
  return CommitSettings(host, s, PROP_ID_VIEW);
}
