#pragma once
// The data list's rules without a window: the display ranges the list starts with, the exchange of
// a range with the top bar's pickers, and the columns and rows a grid of the archive readers gives.
#include <string>
#include <vector>

#include "include/ConfigRecords.h"
#include "program/storage/ProgramSettings.h"

namespace shell {

// The records of the display ranges, by the data they are for.
enum DISPLAY_RANGE_INDEX : WORD {
  RANGE_NS_MONTH = 0,    // the monthly archive of abnormal situations: one month
  RANGE_DAILY_COPY = 1,  // a copy of the daily range, not used by the list
  RANGE_MONTHLY = 2,
  RANGE_DAILY = 3,  // the daily archive and the daily archive of gas parameters
  RANGE_HOURLY = 4,
  RANGE_CURRENT = 5,
};

// The shown halves of the ranges at the list's construction, from the configured halves and the
// local time: each index's span, or its fall-back (which then becomes the configured range too).
void InitDisplayRanges(DISPLAY_RANGE (&ranges)[kDisplayRangeCount], const SYSTEMTIME& now);

// A range taken from the bar's two pickers: for archive kind 3 (months) the months on day 1,
// otherwise the dates. Year, month and day replace those of the shown begin and end; their times
// stay. A configured range of fixed dates (kind 0) becomes a copy of the shown one: true then, and
// the settings row is to be saved.
bool TakeBarRange(WORD archiveKind, DISPLAY_RANGE& range, const SYSTEMTIME& begin, const SYSTEMTIME& end);

// One column of a grid in the list: title (CP1251), alignment (engine::IDataListView::Align) and
// width in pixels.
struct LIST_COLUMN {
  std::string title;
  int align = 0;
  int width = 0;
  bool operator==(const LIST_COLUMN&) const = default;
};

// The columns of a grid: the configuration layout (two columns name and value 630 and 300 wide, or
// pairs of 115), the interval layout (centred, 150), or that of archives and current values.
std::vector<LIST_COLUMN> ListColumns(const std::vector<std::string>& headers, BOOL configurationLayout, BOOL wideFirst,
                                     BOOL intervalLayout);

// The rows of a grid: its cells one row per header's worth, a short last row padded with empty
// cells; in the configuration layout every non-empty cell of an even column (a parameter's name)
// ends with ":". No column gives no row.
std::vector<std::vector<std::string>> ListRows(std::vector<std::string> cells, std::size_t columns,
                                               BOOL configurationLayout);

}  // namespace shell
