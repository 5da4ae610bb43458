/*
 * Works out the dates of the display ranges and the layout of a grid, on plain values alone.
 * InitDisplayRanges settles the ranges at the start, and TakeBarRange later changes one of them
 * from picked dates. Configured is what the settings hold; Shown has the concrete dates in use.
 * ListColumns and ListRows turn flat headers and cells into a grid and must get the same
 * configuration flag.
 */
#include "program/shell/control/DataListRules.h"

#include "platform/calendar/CalendarMath.h"
#include "platform/text/Cp1251.h"
#include "program/engine/MonitorDisplay.h"
#include "program/storage/CommonFunctions.h"

namespace shell {
namespace {

using Align = engine::IDataListView::Align;

SYSTEMTIME DayOf(WORD year, WORD month, WORD day) {
  SYSTEMTIME t{};
  t.wYear = year;
  t.wMonth = month;
  t.wDay = day;
  return t;
}

SYSTEMTIME Today(const SYSTEMTIME& now) { return DayOf(now.wYear, now.wMonth, now.wDay); }

SYSTEMTIME FirstOfPreviousMonth(const SYSTEMTIME& now) {
  // Day 1 is set before stepping back, as a day such as 31 need not exist in the month before. 15
  // January 2024 gives 1 December 2023.
  SYSTEMTIME t = DayOf(now.wYear, now.wMonth, 1);
  DecrementMonth(&t);
  return t;
}

// Zeroing leaves kind 0, which TakeBarRange treats as fixed dates.
ARCHIVE_RANGE Fixed(const SYSTEMTIME& begin, const SYSTEMTIME& end) {
  ARCHIVE_RANGE r;
  ZeroRecord(r);
  r.stBegin = begin;
  r.stEnd = end;
  return r;
}

// The shown dates of a record from its configured range; false when the range gives no valid dates.
bool ShowSpan(DISPLAY_RANGE& range, const SYSTEMTIME& now) {
  TIME_SPAN span{};
  // On failure the shown dates are left as they were, and the caller supplies the fall-back.
  if (!GetArchiveTimeSpan(&range.Configured, &now, &span, TRUE)) return false;
  range.Shown.stBegin = span.stBegin;
  range.Shown.stEnd = span.stEnd;
  return true;
}

void ReplaceDate(SYSTEMTIME& time, const SYSTEMTIME& date) {
  time.wYear = date.wYear;
  time.wMonth = date.wMonth;
  time.wDay = date.wDay;
}

}  // namespace

void InitDisplayRanges(DISPLAY_RANGE (&ranges)[kDisplayRangeCount], const SYSTEMTIME& now) {
  for (DISPLAY_RANGE& r : ranges) r.Shown = r.Configured;
  const SYSTEMTIME today = Today(now);

  DISPLAY_RANGE& current = ranges[RANGE_CURRENT];
  if (!ShowSpan(current, now)) {
    SYSTEMTIME yesterday = today;
    DecrementDay(&yesterday);
    current.Configured = Fixed(yesterday, today);
    current.Shown = current.Configured;
  }
  // The shown end reaches to the last second of its day, so that the whole end day is covered. The
  // configured end keeps its own time.
  current.Shown.stEnd.wHour = 23;
  current.Shown.stEnd.wMinute = 59;
  current.Shown.stEnd.wSecond = 59;

  DISPLAY_RANGE& daily = ranges[RANGE_DAILY];
  if (!ShowSpan(daily, now)) {
    // On 15 March 2024 the fall-back is 1 to 29 February 2024.
    const SYSTEMTIME first = FirstOfPreviousMonth(now);
    daily.Configured = Fixed(first, DayOf(first.wYear, first.wMonth, GetDaysInMonth(first.wMonth, first.wYear)));
    daily.Shown = daily.Configured;
  }

  // The hourly range falls back on the daily one. Its shown dates are the daily range's shown dates:
  // those of a relative daily range are counts, not dates.
  for (WORD index : {RANGE_HOURLY, RANGE_DAILY_COPY}) {
    DISPLAY_RANGE& r = ranges[index];
    if (ShowSpan(r, now)) continue;
    r.Configured = daily.Configured;
    r.Shown.stBegin = daily.Shown.stBegin;
    r.Shown.stEnd = daily.Shown.stEnd;
    r.Shown.wKind = daily.Configured.wKind;
  }

  DISPLAY_RANGE& monthly = ranges[RANGE_MONTHLY];
  if (!ShowSpan(monthly, now)) {
    // On 15 March 2024 this gives 1 January to 1 March 2024.
    monthly.Configured = Fixed(DayOf(now.wYear, 1, 1), DayOf(now.wYear, now.wMonth, 1));
    monthly.Shown = monthly.Configured;
  }

  DISPLAY_RANGE& ns = ranges[RANGE_NS_MONTH];
  // One bad end is enough to reset both, as the range stands for a single month.
  if (!IsValidDate(&ns.Configured.stBegin) || !IsValidDate(&ns.Configured.stEnd))
    ns.Configured.stBegin = ns.Configured.stEnd = FirstOfPreviousMonth(now);
  ns.Shown = ns.Configured;

  // Comes last, when the daily range is settled, and replaces what the loop gave this record.
  ranges[RANGE_DAILY_COPY] = daily;
}

bool TakeBarRange(WORD archiveKind, DISPLAY_RANGE& range, const SYSTEMTIME& begin, const SYSTEMTIME& end) {
  SYSTEMTIME from = begin, to = end;
  if (archiveKind == ARCHIVE_MONTHLY) from.wDay = to.wDay = 1;
  // The time of day stays, so an end of 23:59:59 set at the start survives a new date.
  ReplaceDate(range.Shown.stBegin, from);
  ReplaceDate(range.Shown.stEnd, to);
  if (range.Configured.wKind != 0) return false;
  range.Configured = range.Shown;
  return true;
}

std::vector<LIST_COLUMN> ListColumns(const std::vector<std::string>& headers, BOOL configurationLayout, BOOL wideFirst,
                                     BOOL intervalLayout) {
  std::vector<LIST_COLUMN> columns;
  const std::size_t n = headers.size();
  for (std::size_t i = 0; i < n; ++i) {
    LIST_COLUMN c{headers[i], Align::ALIGN_RIGHT, 80};
    // The first matching branch wins: the configuration layout goes before the interval one, and
    // the title tests are reached by other grids alone. What no branch changes stays right-aligned
    // and 80 wide.
    if (configurationLayout && n == 2) {
      c.align = Align::ALIGN_LEFT;
      c.width = i == 0 ? 630 : 300;
    } else if (configurationLayout) {
      c.align = i % 2 == 0 ? Align::ALIGN_CENTER : Align::ALIGN_RIGHT;
      c.width = 115;
    } else if (intervalLayout) {
      c.align = Align::ALIGN_CENTER;
      c.width = 150;
    } else if (i == 0) {
      c.align = Align::ALIGN_CENTER;
      c.width = wideFirst ? 140 : 80;
    } else if (i == 1 && headers[i] == "Час"_cp) {
      c.align = Align::ALIGN_CENTER;
      c.width = 30;
    } else if (i == 1 && headers[i].find("ПП,"_cp) != std::string::npos) {
      c.align = Align::ALIGN_CENTER;
    } else if (headers[0] == "Код НС"_cp) {
      c.align = Align::ALIGN_CENTER;
    }
    columns.push_back(std::move(c));
  }
  return columns;
}

std::vector<std::vector<std::string>> ListRows(std::vector<std::string> cells, std::size_t columns,
                                               BOOL configurationLayout) {
  std::vector<std::vector<std::string>> rows;
  // Zero columns would divide by zero below and keep the loop from advancing.
  if (columns == 0) return rows;
  // Rounded up for a short last row: 7 cells in 3 columns give (7 + 2) / 3 = 3 rows.
  rows.reserve((cells.size() + columns - 1) / columns);
  for (std::size_t at = 0; at < cells.size(); at += columns) {
    std::vector<std::string>& row = rows.emplace_back();
    row.reserve(columns);
    for (std::size_t c = 0; c < columns; ++c) {
      std::string text = at + c < cells.size() ? std::move(cells[at + c]) : std::string();
      if (configurationLayout && c % 2 == 0 && !text.empty()) text += ':';
      row.push_back(std::move(text));
    }
  }
  return rows;
}

}  // namespace shell
