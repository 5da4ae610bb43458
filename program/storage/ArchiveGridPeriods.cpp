/*
 * Works out which periods an archive grid shows and steps through them. GetGridWindow gives the
 * adjusted range; from its begin a period time is moved on with AdvancePeriod, labelled with
 * AppendPeriodCells and matched to rows with ComparePeriodHour. The functions share no state.
 */
#include "program/storage/ArchiveGridPeriods.h"

#include "platform/calendar/CalendarMath.h"
#include "platform/text/CNumber.h"
#include "program/storage/CommonFunctions.h"

WORD GetGridContractHour(const NODE_STRUCT& node) { return node.wContractHour < 24 ? node.wContractHour : 0; }

bool GetGridWindow(WORD kind, bool nsMonth, WORD contractHour, const TIME_SPAN& asked, TIME_SPAN* window,
                   long* lastPeriod) {
  TIME_SPAN w = asked;
  long n = -1;
  switch (kind) {
    case GRID_HOURLY:
      w.stBegin.wHour = contractHour < 24 ? contractHour : 0;
      w.stEnd.wHour = 23;
      // Stepping by hours carries the end over midnight and month ends. With contract hour 10 and
      // 1 to 2 March asked, the end moves from 23:00 on the 2nd to 09:00 on the 3rd: 48 periods,
      // so n is 47.
      for (WORD i = 0; i < w.stBegin.wHour; ++i) IncrementHour(&w.stEnd);
      n = GetHourDelta(&w.stBegin, &w.stEnd);
      break;
    case GRID_DAILY: n = GetDayDelta(&w.stBegin, &w.stEnd, 0); break;
    case GRID_MONTHLY:
      if (nsMonth) w.stEnd = w.stBegin;
      n = GetMonthDelta(&w.stBegin, &w.stEnd, 0, 1);
      break;
    default: return false;
  }
  if (window) *window = w;
  if (lastPeriod) *lastPeriod = n;
  return true;
}

void AppendPeriodCells(WORD kind, const SYSTEMTIME& period, std::vector<std::string>* cells) {
  std::string date;
  FormatDate(&period, &date, 4, 0);
  switch (kind) {
    case GRID_HOURLY:
      cells->push_back(date);
      cells->push_back(cnum::Format("%02d", period.wHour + 1));
      break;
    // Drops the day and its dot: "15.03.2008" becomes "03.2008".
    case GRID_MONTHLY: cells->push_back(date.size() > 3 ? date.substr(3) : std::string()); break;
    default: cells->push_back(date); break;
  }
}

// A kind that is neither hourly nor daily moves by a month, whereas GetGridWindow refuses an
// unknown kind.
void AdvancePeriod(WORD kind, SYSTEMTIME* period) {
  if (kind == GRID_HOURLY)
    IncrementHour(period);
  else if (kind == GRID_DAILY)
    IncrementDay(period);
  else
    IncrementMonth(period);
}

int ComparePeriodHour(const SYSTEMTIME& row, const SYSTEMTIME& period) {
  const WORD a[] = {row.wYear, row.wMonth, row.wDay, row.wHour};
  const WORD b[] = {period.wYear, period.wMonth, period.wDay, period.wHour};
  for (int i = 0; i < 4; ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}
