#pragma once
// Dialog 211, the ranges the data view shows after the program starts: current values, hourly and
// daily archives (ranges of days) and the monthly archive (a range of months). Each row is edited
// by the range editor; OK makes the four ranges the configured display ranges and saves the row.
#include <string>

#include "program/shell/settings/SettingsHost.h"
#include "program/storage/ProgramSettings.h"

class CDisplayRangeModel {
public:
  enum ROW { ROW_CURRENT, ROW_HOURLY, ROW_DAILY, ROW_MONTHLY, ROW_COUNT };
  // The display range record of each row.
  static constexpr int kRecords[ROW_COUNT] = {5, 4, 3, 2};
  // Record 1 follows the daily row.
  static constexpr int kDailyCopyRecord = 1;

  explicit CDisplayRangeModel(const PROGRAM_SETTINGS& settings);

  const ARCHIVE_RANGE& Range(ROW row) const { return m_Ranges[row]; }
  // The row's read-only text (CP1251): a blank, then the text of its range.
  std::string RowText(ROW row) const;

  // "Настроить...": the range editor on the row's range. A range switched to the last entered one
  // starts from the dates the earlier setting meant at this moment.
  void Configure(ROW row, ISettingsHost& host);

  // True: the ranges are in force and the dialog closes.
  bool Ok(ISettingsHost& host);

private:
  ARCHIVE_RANGE m_Ranges[ROW_COUNT];
};
