/*
 * Keeps the choices of a dialog that asks for a node and a range of days. The constructor takes
 * its two days from a range shared by all instances in file-level variables, and fills that range
 * from the clock when it is unset. Ok checks the user's choice, then writes it to the caller's
 * record and back to the shared range, where the next instance finds it. The record is held by
 * pointer and must outlive the model.
 */
#include "program/reports/ReportParamsModel.h"

#include "platform/calendar/CalendarMath.h"
#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"
#include "program/reports/ReportBuilder.h"

namespace {

// The last range of the program run.
TIME_SPAN g_LastReportRange{};
bool g_bLastReportRange = false;

// A picked day as a report day: the date only.
SYSTEMTIME DateOnly(const SYSTEMTIME& day) {
  SYSTEMTIME d{};
  d.wYear = day.wYear;
  d.wMonth = day.wMonth;
  d.wDay = day.wDay;
  return d;
}

}  // namespace

CReportParamsModel::CReportParamsModel(REPORT_PROP* prop, const osfs::LocalClock& clock) : m_pProp(prop) {
  if (!g_bLastReportRange) {
    SYSTEMTIME month{};
    osfs::ReadLocalClock(clock, &month);
    month = DateOnly(month);
    // The day becomes 1 before the month steps back, so a day the earlier month lacks cannot
    // arise: 31 March gives 1 March, then 1 February, and the end becomes 28 or 29 February.
    month.wDay = 1;
    DecrementMonth(&month);
    g_LastReportRange.stBegin = month;
    month.wDay = GetDaysInMonth(month.wMonth, month.wYear);
    g_LastReportRange.stEnd = month;
    g_bLastReportRange = true;
  }
  m_First = g_LastReportRange.stBegin;
  m_Last = g_LastReportRange.stEnd;
}

int CReportParamsModel::NodeItem() const {
  return m_pProp->wNode >= 1 && m_pProp->wNode <= REPORT_MAX_NODE ? m_pProp->wNode - 1 : -1;
}

bool CReportParamsModel::Ok(int nodeItem, const SYSTEMTIME& first, const SYSTEMTIME& last, DIALOG_MESSAGE* message) {
  const int node = nodeItem + 1;
  // A fixed node skips this check and nodeItem is ignored. With no item chosen, -1 becomes node 0
  // and is refused.
  if (!IsNodeFixed() && (node < 1 || node > REPORT_MAX_NODE)) {
    if (message)
      *message = {cnum::Format("%s %d !", "Номер узла учета должен быть от 1 до"_cp, REPORT_MAX_NODE),
                  MB_OK | MB_ICONERROR};
    return false;
  }
  const SYSTEMTIME begin = DateOnly(first);
  const SYSTEMTIME end = DateOnly(last);
  // The difference is one less than the number of days: equal dates give 0 and count as one day,
  // hence the limit of REPORT_MAX_DAYS - 1. An end before the beginning is negative.
  const long delta = GetDayDelta(&begin, &end, 0);
  if (delta < 0 || delta > REPORT_MAX_DAYS - 1) {
    if (message)
      *message = {cnum::Format("%s %d %s", "Отчетный диапазон должен быть от 1 до"_cp, REPORT_MAX_DAYS, "суток!"_cp),
                  MB_OK | MB_ICONERROR};
    return false;
  }
  // Nothing is stored until both checks have passed, so a refusal leaves the record and the
  // remembered range as they were.
  if (!IsNodeFixed()) m_pProp->wNode = static_cast<WORD>(node);
  m_pProp->Range.stBegin = begin;
  m_pProp->Range.stEnd = end;
  g_LastReportRange = m_pProp->Range;
  g_bLastReportRange = true;
  return true;
}

void CReportParamsModel::ForgetLastRange() {
  g_LastReportRange = TIME_SPAN{};
  g_bLastReportRange = false;
}
