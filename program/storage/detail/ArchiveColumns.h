#pragma once
// Column naming of the per-calculator archive tables: the stem and SQL type of every quantity code,
// and the suffix of what a quantity belongs to (_Sys, _CH<n>, _ND<n>).
#include <string>

#include "include/DriverRecords.h"

enum COLUMN_TYPE : WORD {
  COLUMN_NONE = 0,  // the code has no column
  COLUMN_INTEGER,
  COLUMN_REAL,
  COLUMN_DATETIME,
  COLUMN_TEXT,  // varchar of ColumnTextLength
};

// Longest abnormal-situation text (code 90) its column holds.
inline constexpr int NS_TEXT_COLUMN_LENGTH = 64;

// The columns of DAILY_TIME_ARCHIVE that hold the daily time counters (codes 50 to 57), in code order.
inline constexpr int kDailyTimeCounters = PC_DAILY_TIME_LAST - PC_DAILY_TIME_FIRST + 1;
inline constexpr const char* kDailyTimeColumns[kDailyTimeCounters] = {"T_cnt", "T_std", "T_ns", "T_min",
                                                                      "T_max", "T_dt",  "T_f",  "T_ep"};

// Stem of the code's column, or nullptr when the code has none.
const char* GetColumnStem(WORD code);
COLUMN_TYPE GetColumnType(WORD code);

// The column of one quantity without its type: PP_Sys, T_CH1, M_ND2, Time_Stamp; empty for a code
// without column. A kind other than 0, 1, 2 gets the stem alone.
std::string GetParamColumnName(const PARAM_DESCRIPTION& param);
