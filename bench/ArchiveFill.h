#pragma once
// What the archive benchmarks share: days, a heat node of two channels (channel 1 weighs its
// temperature, channel 2 its pressure) with the twelve quantities of its rows, and archive tables
// filled fast with the table, columns and index that the writer makes.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/calendar/CalendarMath.h"
#include "program/storage/CounterArchive.h"
#include "program/storage/SqlLiterals.h"
#include "tests/support/SystemTime.h"

namespace bench {

using testsupport::Time;

inline constexpr PARAM_DESCRIPTION kHeatNodeParams[] = {{0, 0, 1},  {2, 0, 33}, {2, 0, 27}, {1, 0, 27},
                                                        {1, 0, 25}, {1, 0, 12}, {1, 0, 11}, {1, 1, 27},
                                                        {1, 1, 25}, {1, 1, 12}, {1, 1, 11}, {0, 0, 3}};

inline bool WriteHeatStructure(CCounterArchive& a) {
  const SYSTEMTIME t = Time(2008, 1, 1);
  NODE_STRUCT node{};
  node.wKind = 1;
  node.wType = 1;
  node.wChannelCount = 2;
  node.wChannels[1] = 1;
  const CHANNEL_STRUCT c0{1, 7, 1, 1, 1, 0, 1, 0}, c1{1, 7, 1, 1, 1, 0, 0, 1};
  return a.WriteNodeStructure(0, &node, &t) && a.WriteChannelStructure(0, &c0, &t) &&
         a.WriteChannelStructure(1, &c1, &t);
}

// Fills one hourly, daily or monthly table with `periods` rows from `first`: the writer stores the
// first row (and makes the table), multi-row statements the rest.
inline bool FillArchive(CDatabaseConnection& db, CCounterArchive& a, WORD kind, std::vector<PARAM_DESCRIPTION> params,
                        const SYSTEMTIME& first, long periods) {
  const auto advance = [kind](SYSTEMTIME* t) {
    if (kind == ARCHIVE_HOURLY)
      IncrementHour(t);
    else if (kind == ARCHIVE_DAILY)
      IncrementDay(t);
    else
      IncrementMonth(t);
  };
  std::vector<WORD> statuses(params.size(), VALUE_STATUS_GOOD);
  std::vector<PARAM_VALUE> one(params.size());
  const WORD record = VALUE_STATUS_GOOD;
  const TIME_SPAN span{first, first};
  if (!a.WriteArchive(kind, &span, static_cast<DWORD>(params.size()), params.data(), statuses.data(), &record,
                      one.data(), TABLE_LAYOUT_ARCHIVE))
    return false;
  a.SetTableName(kind == ARCHIVE_HOURLY ? "HOUR" : kind == ARCHIVE_DAILY ? "DAY" : "MONTH");
  std::string columns = "Time_Stamp";
  for (const auto& p : params) columns += "," + a.GetColumnName(&p, kColumnNameOnly);
  SYSTEMTIME t = first;
  advance(&t);
  std::string sql;
  for (long r = 1; r < periods; ++r) {
    if (sql.empty())
      sql = "INSERT INTO " + a.GetTableName() + " (" + columns + ") VALUES ";
    else
      sql += ",";
    std::string stamp, value;
    FormatTimestamp(&t, &stamp);
    sql += "(" + stamp;
    for (const auto& p : params) {
      if (p.wCode == PC_PP) {
        value = "3600";
      } else {
        const float f = 10.0f + static_cast<float>(r % 97) * 0.5f;
        FormatFloatValue(&f, &value);
      }
      sql += "," + value;
    }
    sql += ")";
    if (r % 500 == 0 || r + 1 == periods) {
      if (!db.Execute(sql.c_str())) {
        std::fprintf(stderr, "fill: %s\n", db.m_strLastError.c_str());
        return false;
      }
      sql.clear();
    }
    advance(&t);
  }
  return true;
}

}  // namespace bench
