#pragma once
// The periods of an archive grid: the working range of each archive kind, the leading cells of a
// period row and how a stored row is matched to a period.
#include <string>
#include <vector>

#include "include/DriverRecords.h"

enum GRID_ARCHIVE_KIND : WORD { GRID_HOURLY = 1, GRID_DAILY = 2, GRID_MONTHLY = 3 };

// The node's contract hour as the hourly window uses it; a stored hour outside 0..23 counts as 0.
WORD GetGridContractHour(const NODE_STRUCT& node);

// The range a grid of `kind` covers and its period count minus one (negative: no period). Hourly:
// from the contract hour of the first day to the contract hour of the day after the last, less one
// hour; daily and monthly: the asked range; the abnormal-situation month (`nsMonth`): its start only.
// False for another kind.
bool GetGridWindow(WORD kind, bool nsMonth, WORD contractHour, const TIME_SPAN& asked, TIME_SPAN* window,
                   long* lastPeriod);

// Leading cells of one period row: hourly the date and the hour's end "01".."24", daily the date,
// monthly the month and year "03.2008".
void AppendPeriodCells(WORD kind, const SYSTEMTIME& period, std::vector<std::string>* cells);

// Moves a period time to the next period of the kind.
void AdvancePeriod(WORD kind, SYSTEMTIME* period);

// Orders a stored row's time against a period by year, month, day and hour (minutes do not count):
// negative when the row lies in an earlier hour, 0 in the same hour, positive in a later one.
int ComparePeriodHour(const SYSTEMTIME& row, const SYSTEMTIME& period);
