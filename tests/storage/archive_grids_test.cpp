// The archive grids read back what the writers stored, on SQLite and PostgreSQL: one row per period
// with "нд" where nothing is stored, the contract-hour window, the daily totals row with its sums and
// mass-weighted means, the control values and the daily time counters of the newer revision, the
// abnormal-situation month and the gas composition archive.
#include <cmath>
#include <limits>

#include "program/storage/Configuration.h"
#include "tests/storage/ReaderTestSupport.h"

namespace readertest {
namespace {

using archivetest::ArchiveDatabase;
using archivetest::Backend;

const NODE_UNIT_SETTINGS kUnits{0, 0, 0};
const char* const kNoData = "нд"_cp;

class ArchiveGrids : public ArchiveDatabase {
protected:
  // Heat node 0 with channels 0 and 1: channel 0 mass-weights its temperature, channel 1 its pressure.
  void WriteHeatStructure(CCounterArchive& a) {
    WriteStructure(a, 0, Node(1, 0, {0, 1}), {{0, Channel(1, 1, 1, 0, 1, 0)}, {1, Channel(1, 1, 1, 0, 0, 1)}});
  }

  // The daily archive of March 2008 of the heat node; day 11 is a bad record and is not stored.
  void WriteHeatDays(CCounterArchive& a, bool withTimeCounters, bool everyDay = false) {
    std::vector<PARAM_DESCRIPTION> params{{0, 0, 1},  {2, 0, 33}, {2, 0, 27}, {1, 0, 27}, {1, 0, 25}, {1, 0, 12},
                                          {1, 0, 11}, {1, 1, 27}, {1, 1, 25}, {1, 1, 12}, {1, 1, 11}, {0, 0, 3}};
    const DWORD counters[] = {86400, 86000, 400, 60, 120, 0, 30, 10};
    if (withTimeCounters)
      for (WORD c = 50; c <= 57; ++c) params.push_back({2, 0, c});
    WriteArchive(
        a, ARCHIVE_DAILY, {Time(2008, 3, 1), Time(2008, 3, 31)}, params, 31,
        [&](long r, std::size_t i) {
          const float d = static_cast<float>(r + 1);
          switch (i) {
            case 0: return WholeValue(3600 * ((r + 1) % 3));
            case 1: return FloatValue(1.5f * d);
            case 2: return FloatValue(10 * d);
            case 3: return FloatValue(100 + d);
            case 4: return FloatValue(d);
            case 5: return FloatValue(60 + 0.5f * d);
            case 6: return FloatValue(0.5f);
            case 7: return FloatValue(50);
            case 8: return FloatValue(2 * d);
            case 9: return FloatValue(40);
            case 10: return FloatValue(0.25f + 0.25f * static_cast<float>((r + 1) % 4));
            case 11: return FloatValue(-5);
            default: return WholeValue(counters[i - 12]);
          }
        },
        [&](long r) { return everyDay || r != 10; });
  }

  Grid ReadDaily(CCounterArchive& a, DWORD flags = 0,
                 TIME_SPAN range = {Time(2008, 3, 1), Time(2008, 3, 31, 23, 59, 59)}) {
    Grid g;
    TIME_SPAN data;
    EXPECT_EQ(a.ReadArchive(ARCHIVE_DAILY, 0, flags, &range, &data, &g.header, &g.cells), 1) << a.m_strLastError;
    m_data = data;
    return g;
  }

  // Control records of 1 March to 1 April: 1 March carries no valid control time (stored at 23:59:59).
  void WriteControlDays(CCounterArchive& a) {
    WriteArchive(
        a, ARCHIVE_CONTROL, {Time(2008, 3, 1), Time(2008, 4, 1)}, {{0, 0, 9}, {2, 0, 33}, {2, 0, 27}, {1, 0, 27}}, 32,
        [](long r, std::size_t i) {
          if (i == 0) return WholeValue(r == 0 ? 0x1E0000u : (r == 31 ? 0x080A05u : 0x0A0000u));
          return FloatValue(static_cast<float>(1000 * i + r));
        },
        [](long) { return true; });
  }

  TIME_SPAN m_data{};
};

TEST_P(ArchiveGrids, HourlyGridRunsFromTheContractHourWithHourEndLabels) {
  CCounterArchive a(7, &db, 0);
  a.SetCounterContext(3, kUnits);
  WriteStructure(a, 0, Node(1, 10, {0}), {{0, Channel(1, 1, 1, 0, 0, 0)}});
  // Two days of hours; the hour 15:00 of 5 March is a bad record.
  WriteArchive(
      a, ARCHIVE_HOURLY, {Time(2008, 3, 5), Time(2008, 3, 6, 23)}, {{1, 0, 12}}, 48,
      [](long r, std::size_t) { return FloatValue(static_cast<float>(r)); }, [](long r) { return r != 15; });
  Grid g;
  TIME_SPAN range{Time(2008, 3, 5), Time(2008, 3, 5, 23, 59, 59)}, data;
  ASSERT_EQ(a.ReadArchive(ARCHIVE_HOURLY, 0, 0, &range, &data, &g.header, &g.cells), 1) << a.m_strLastError;
  ASSERT_EQ(g.Width(), 3u);
  EXPECT_EQ(g.header[0], "Дата"_cp);
  EXPECT_EQ(g.header[1], "Час"_cp);
  ASSERT_EQ(g.Rows(), 24u);
  for (std::size_t r = 0; r < 24; ++r) {
    SCOPED_TRACE(r);
    const int hour = static_cast<int>((10 + r) % 24 + 1);
    EXPECT_EQ(g.At(r, 0), r < 14 ? "05.03.2008" : "06.03.2008");
    EXPECT_EQ(g.At(r, 1), cnum::Format("%02d", hour));
    EXPECT_EQ(g.At(r, 2), r == 5 ? std::string(kNoData) : cnum::Format("%d.0", static_cast<int>(10 + r)));
  }
  EXPECT_EQ(data.stBegin.wHour, 10);
  EXPECT_EQ(data.stEnd.wDay, 6);
  EXPECT_EQ(data.stEnd.wHour, 9);
  EXPECT_EQ(a.m_pColumnTypes[0], 8u);
  EXPECT_EQ(a.m_pColumnTypes[1], 4u);
  EXPECT_EQ(a.m_pColumnTypes[2], 5u);
}

TEST_P(ArchiveGrids, DailyGridShowsAMissingDayAsNoDataAndTotalsTheRest) {
  CCounterArchive a(7, &db, 0);
  a.SetCounterContext(3, kUnits);
  WriteHeatStructure(a);
  WriteHeatDays(a, false);
  const Grid g = ReadDaily(a);

  // Code by code, channel by channel: what the node's set-up lets the grid show.
  const std::vector<PARAM_DESCRIPTION> order{{0, 0, 1},  {2, 0, 33}, {2, 0, 27}, {1, 0, 27}, {1, 1, 27}, {1, 0, 25},
                                             {1, 1, 25}, {1, 0, 12}, {1, 1, 12}, {1, 0, 11}, {1, 1, 11}, {0, 0, 3}};
  ASSERT_EQ(a.m_Columns.size(), order.size());
  for (std::size_t k = 0; k < order.size(); ++k) EXPECT_EQ(ColumnOf(a, order[k]), static_cast<int>(k)) << k;
  ASSERT_EQ(g.Width(), 13u);
  ASSERT_EQ(g.Rows(), 32u);  // 31 days and the totals row, no control block for this device type

  EXPECT_EQ(g.Row(0), (Cells{"01.03.2008", "01:00:00", "1.500", "10.000", "101.000", "50.000", "1.000", "2.000", "60.5",
                             "40.0", "0.500", "0.500", "-5.0"}));
  EXPECT_EQ(g.Row(10), (Cells{"11.03.2008", kNoData, kNoData, kNoData, kNoData, kNoData, kNoData, kNoData, kNoData,
                              kNoData, kNoData, kNoData, kNoData}));
  EXPECT_EQ(g.Row(11)[0], "12.03.2008");
  EXPECT_EQ(g.Row(11)[4], "112.000");
  EXPECT_EQ(g.Row(30)[0], "31.03.2008");
  EXPECT_EQ(g.Row(30)[8], "75.5");
  // Sums of the 30 stored days; T of channel 0 is sum(T x M) / sum(M) = 68.435..., P of channel 1
  // weighted by its constant mass is the plain mean 0.625; P of channel 0, T of channel 1 and Tx have
  // no total.
  EXPECT_EQ(g.Row(31), (Cells{"Итого:"_cp, "29:00:00", "727.500", "4850.000", "3485.000", "1500.000", "485.000",
                              "970.000", "68.4", "", "", "0.625", ""}));
  EXPECT_EQ(m_data.stBegin.wDay, 1);
  EXPECT_EQ(m_data.stEnd.wDay, 31);
  EXPECT_EQ(m_data.stEnd.wMonth, 3);
}

TEST_P(ArchiveGrids, WeightedMeansWithoutMassOrWithZeroMassAndOutOfRangeValues) {
  CCounterArchive a(7, &db, 0);
  a.SetCounterContext(3, kUnits);
  // Channel 0: masses that sum to 0; channel 2: no mass column at all (no flow meter), T still weighted.
  WriteStructure(a, 0, Node(1, 0, {0, 2}), {{0, Channel(1, 0, 1, 0, 1, 0)}, {2, Channel(0, 0, 1, 0, 1, 0)}});
  const float inf = std::numeric_limits<float>::infinity();
  WriteArchive(
      a, ARCHIVE_DAILY, {Time(2008, 3, 1), Time(2008, 3, 3)}, {{1, 0, 27}, {1, 0, 12}, {1, 2, 12}, {2, 0, 27}}, 3,
      [&](long r, std::size_t i) {
        switch (i) {
          case 0: return FloatValue(0);
          case 1: return FloatValue(50 + static_cast<float>(r));
          case 2: return FloatValue(30);
          default: return FloatValue(r == 1 ? inf : 20);  // the writer stores 99999999 for it
        }
      },
      [](long) { return true; });
  const Grid g = ReadDaily(a, 0, {Time(2008, 3, 1), Time(2008, 3, 3)});
  const int mass = ColumnOf(a, {2, 0, 27}) + 1, t0 = ColumnOf(a, {1, 0, 12}) + 1, t2 = ColumnOf(a, {1, 2, 12}) + 1;
  ASSERT_GT(mass, 0);
  ASSERT_GT(t0, 0);
  ASSERT_GT(t2, 0);
  ASSERT_EQ(g.Rows(), 4u);
  EXPECT_EQ(g.At(1, mass), "99999999");  // shown as stored
  EXPECT_EQ(g.At(3, mass), "40.000");    // and never summed
  EXPECT_EQ(g.At(3, t0), "0");
  EXPECT_EQ(g.At(3, t2), "");
}

TEST_P(ArchiveGrids, WeightedMeanDividesByTheMassOfTheDaysItWeighs) {
  CCounterArchive a(7, &db, 0);
  a.SetCounterContext(3, kUnits);
  WriteStructure(a, 0, Node(1, 0, {0}), {{0, Channel(1, 0, 1, 0, 1, 0)}});
  // Four days of 100 t at 60 degrees; the device gave no number for the temperature of day 2 (the
  // writer stores 99999999) and day 3 was stored without a temperature at all.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  WriteArchive(
      a, ARCHIVE_DAILY, {Time(2008, 3, 1), Time(2008, 3, 4)}, {{1, 0, 27}, {1, 0, 12}}, 4,
      [&](long r, std::size_t i) { return FloatValue(i == 0 ? 100.f : (r == 1 ? nan : 60.f)); },
      [](long r) { return r != 2; });
  ASSERT_TRUE(db.Execute("INSERT INTO ID0007_DAY (Time_Stamp,M_CH1) VALUES ({ts'2008-03-03 00:00:00'},100.0)"))
      << db.m_strLastError;
  const Grid g = ReadDaily(a, 0, {Time(2008, 3, 1), Time(2008, 3, 4)});
  const int mass = ColumnOf(a, {1, 0, 27}) + 1, t = ColumnOf(a, {1, 0, 12}) + 1;
  ASSERT_GT(mass, 0);
  ASSERT_GT(t, 0);
  ASSERT_EQ(g.Rows(), 5u);
  EXPECT_EQ(g.At(1, t), "99999999");
  EXPECT_EQ(g.At(2, t), kNoData);
  // The mass still totals all four days; the mean temperature is that of the days it has.
  EXPECT_EQ(g.At(4, mass), "400.000");
  EXPECT_EQ(g.At(4, t), "60.0");
}

TEST_P(ArchiveGrids, ARowAtAnOddHourHidesOnlyItsOwnDay) {
  CCounterArchive a(7, &db, 0);
  a.SetCounterContext(3, kUnits);
  WriteStructure(a, 0, Node(1, 0, {0}), {{0, Channel(1, 0, 0, 0, 0, 0)}});
  WriteArchive(
      a, ARCHIVE_DAILY, {Time(2008, 3, 1), Time(2008, 3, 10)}, {{1, 0, 27}}, 10,
      [](long r, std::size_t) { return FloatValue(static_cast<float>(r + 1)); },
      [](long r) { return r != 4 && r != 6; });
  // Day 5 stored at 01:00 never matches its day; day 7 stored at 00:30 shows in its day.
  ASSERT_TRUE(db.Execute("INSERT INTO ID0007_DAY (Time_Stamp,M_CH1) VALUES ({ts'2008-03-05 01:00:00'},55.0)"))
      << db.m_strLastError;
  ASSERT_TRUE(db.Execute("INSERT INTO ID0007_DAY (Time_Stamp,M_CH1) VALUES ({ts'2008-03-07 00:30:00'},77.0)"))
      << db.m_strLastError;
  const Grid g = ReadDaily(a, 0, {Time(2008, 3, 1), Time(2008, 3, 10)});
  ASSERT_EQ(g.Rows(), 11u);
  const std::vector<std::string> want{"1.000", "2.000",  "3.000", "4.000", kNoData,
                                      "6.000", "77.000", "8.000", "9.000", "10.000"};
  for (std::size_t r = 0; r < want.size(); ++r) EXPECT_EQ(g.At(r, 1), want[r]) << r;
  EXPECT_EQ(g.At(10, 1), "120.000");
}

TEST_P(ArchiveGrids, ControlBlockFollowsTheDailyGridOfTheNewerRevision) {
  CCounterArchive a(7, &db, 0);
  a.SetCounterContext(5, kUnits);
  const SYSTEMTIME t = Time(2008, 3, 1);
  ASSERT_EQ(a.WriteSerialNumber("AB120001", &t), 1) << a.m_strLastError;
  WriteHeatStructure(a);
  WriteHeatDays(a, false);

  // Without any control rows the grid is shown without the block.
  Grid g = ReadDaily(a);
  EXPECT_EQ(g.Rows(), 32u);
  EXPECT_EQ(a.m_strLastError, "Отсутствуют контрольные значения в базе данных"_cp);

  WriteControlDays(a);
  g = ReadDaily(a);
  ASSERT_EQ(g.Rows(), 32u + 5u);
  const std::size_t w = g.Width();
  EXPECT_EQ(g.Row(32), Cells(w));
  Cells row = Cells(w);
  row[0] = "Дата"_cp;
  row[1] = "Время"_cp;
  EXPECT_EQ(g.Row(33), row);
  row[0] = row[1] = "контроля"_cp;
  EXPECT_EQ(g.Row(34), row);
  // Start: 2 March (1 March has no valid control time); end: 1 April, the day after the period.
  Cells start(w), end(w);
  start[0] = "02.03.2008";
  start[1] = "10:00:00";
  start[2] = "1001.000";
  start[3] = "2001.000";
  start[4] = "3001.000";
  end[0] = "01.04.2008";
  end[1] = "08:10:05";
  end[2] = "1031.000";
  end[3] = "2031.000";
  end[4] = "3031.000";
  EXPECT_EQ(g.Row(35), start);
  EXPECT_EQ(g.Row(36), end);

  // The export's form carries its heading instead of the second title row.
  g = ReadDaily(a, ARCHIVE_READ_PERIOD_SUMMARY);
  ASSERT_EQ(g.Rows(), 32u + 5u);
  EXPECT_EQ(g.At(33, 0), "Энергия и масса на начало и окончание отчетного периода (нарастающим итогом):"_cp);
  EXPECT_EQ(g.At(34, 0), "Дата"_cp);
  EXPECT_EQ(g.Row(35), start);

  // The same calculator as an older revision shows no block.
  CCounterArchive older(7, &db, 0);
  older.SetCounterContext(5, kUnits);
  const SYSTEMTIME t2 = Time(2008, 3, 2);
  ASSERT_EQ(older.WriteSerialNumber("AB090001", &t2), 1);
  EXPECT_EQ(ReadDaily(older).Rows(), 32u);
}

TEST_P(ArchiveGrids, DailyTimeSumsNeedEveryDayAndEveryCounter) {
  CCounterArchive a(7, &db, 0);
  a.SetCounterContext(5, kUnits);
  const SYSTEMTIME t = Time(2008, 3, 1);
  ASSERT_EQ(a.WriteSerialNumber("AB120001", &t), 1) << a.m_strLastError;
  WriteHeatStructure(a);
  WriteHeatDays(a, true, true);
  WriteControlDays(a);

  Grid g = ReadDaily(a, ARCHIVE_READ_PERIOD_SUMMARY);
  ASSERT_EQ(g.Rows(), 32u + 5u + 4u);
  EXPECT_EQ(g.Row(37), Cells(g.Width()));
  EXPECT_EQ(g.At(38, 0), "Время счета, а также работы в штатном и нештатном режимах за отчетный период, ч:мин:с:"_cp);
  EXPECT_EQ(g.At(39, 0), "Tсч=744:00:00   Tраб=740:33:20   Tнш=003:26:40   "_cp);
  EXPECT_EQ(g.At(40, 0), "Tmin=000:31:00   Tmax=001:02:00   Tdt=000:00:00   Tф=000:15:30   Tэп=000:05:10   "_cp);
  for (std::size_t c = 1; c < g.Width(); ++c) EXPECT_EQ(g.At(40, c), "");
  // The list view's form has no time block.
  EXPECT_EQ(ReadDaily(a).Rows(), 32u + 5u);

  PARAM_VALUE sums[8];
  TIME_SPAN march{Time(2008, 3, 1), Time(2008, 3, 31)};
  ASSERT_EQ(a.ReadDailyTimes(0, &march, sums), 1) << a.m_strLastError;
  EXPECT_EQ(sums[0].dwValue, 31u * 86400u);

  // One NULL counter, or one day missing: no time block, the grid is still shown.
  ASSERT_TRUE(db.Execute("UPDATE DAILY_TIME_ARCHIVE SET T_f=NULL WHERE Time_Stamp={ts'2008-03-20 00:00:00'}"));
  EXPECT_EQ(ReadDaily(a, ARCHIVE_READ_PERIOD_SUMMARY).Rows(), 32u + 5u);
  EXPECT_EQ(a.m_strLastError, "Отсутствует одно или несколько значений интервалов времени в базе данных"_cp);
  ASSERT_TRUE(db.DeleteRows("DAILY_TIME_ARCHIVE", "Time_Stamp={ts'2008-03-20 00:00:00'}"));
  EXPECT_EQ(ReadDaily(a, ARCHIVE_READ_PERIOD_SUMMARY).Rows(), 32u + 5u);
  EXPECT_EQ(a.ReadDailyTimes(0, &march, sums), 0);
  // Another calculator's rows do not fill the gap.
  ASSERT_TRUE(
      db.Execute("INSERT INTO DAILY_TIME_ARCHIVE (Counter_ID,Node_Number,Time_Stamp,T_cnt,T_std,T_ns,T_min,"
                 "T_max,T_dt,T_f,T_ep) VALUES (8,1,{ts'2008-03-20 00:00:00'},1,1,1,1,1,1,1,1)"));
  EXPECT_EQ(a.ReadDailyTimes(0, &march, sums), 0);
}

TEST_P(ArchiveGrids, MonthlyAndGasCompositionGrids) {
  CCounterArchive a(7, &db, 0);
  a.SetCounterContext(3, kUnits);
  WriteStructure(a, 0, Node(2, 0, {0}), {{0, Channel(1, 1, 1, 0, 0, 0)}});
  WriteStructure(a, 1, Node(1, 0, {0}), {});
  WriteArchive(
      a, ARCHIVE_MONTHLY, {Time(2008, 1, 1), Time(2008, 3, 1)}, {{1, 0, 25}, {1, 0, 61}}, 3,
      [](long r, std::size_t i) { return FloatValue(i == 0 ? 100.0f * static_cast<float>(r + 1) : 0.5f); },
      [](long) { return true; });
  Grid g;
  TIME_SPAN range{Time(2008, 1, 1), Time(2008, 4, 1)}, data;
  ASSERT_EQ(a.ReadArchive(ARCHIVE_MONTHLY, 0, 0, &range, &data, &g.header, &g.cells), 1) << a.m_strLastError;
  EXPECT_EQ(g.header[0], "Месяц"_cp);
  ASSERT_EQ(g.Rows(), 4u);
  EXPECT_EQ(g.Row(0), (Cells{"01.2008", "100.000"}));
  EXPECT_EQ(g.Row(2), (Cells{"03.2008", "300.000"}));
  EXPECT_EQ(g.Row(3), (Cells{"04.2008", kNoData}));

  // Gas composition of the gas node: only its composition columns and no totals row, even daily.
  WriteArchive(
      a, ARCHIVE_DAILY, {Time(2008, 3, 1), Time(2008, 3, 2)}, {{1, 0, 61}, {1, 0, 25}}, 2,
      [](long, std::size_t) { return FloatValue(0.75f); }, [](long) { return true; });
  TIME_SPAN days{Time(2008, 3, 1), Time(2008, 3, 2)};
  ASSERT_EQ(a.ReadArchive(ARCHIVE_DAILY, 0, ARCHIVE_READ_GAS_COMPOSITION, &days, &data, &g.header, &g.cells), 1)
      << a.m_strLastError;
  ASSERT_EQ(g.Width(), 2u);
  EXPECT_EQ(g.Rows(), 2u);
  EXPECT_EQ(g.At(1, 1), "0.7500000");
  // ... and of a heat node it is refused.
  EXPECT_EQ(a.ReadArchive(ARCHIVE_DAILY, 1, ARCHIVE_READ_GAS_COMPOSITION, &days, &data, &g.header, &g.cells), 0);
  EXPECT_EQ(a.m_strLastError, "Узел учета №2 не является узлом учета газа."_cp);
}

TEST_P(ArchiveGrids, AbnormalSituationMonthShowsOneRowPerEventByChannelCode) {
  CCounterArchive a(7, &db, 0);
  a.SetCounterContext(4, kUnits);
  WriteStructure(a, 0, Node(1, 0, {0}), {{0, Channel(1, 1, 1, 0, 0, 0)}});
  NS_DURATION channel[] = {{9, 0, 60}, {2, 0, 120}, {5, 0, 180}};
  // The node has one event more than the channel: that row has no channel code.
  NS_DURATION node[] = {{4, 0, 600}, {6, 0, 30}, {8, 0, 45}, {1, 0, 10}};
  PARAM_DESCRIPTION params[] = {{2, 0, 91}, {1, 0, 91}};
  WORD statuses[] = {VALUE_STATUS_GOOD, VALUE_STATUS_GOOD};
  const WORD records[] = {VALUE_STATUS_GOOD};
  PARAM_VALUE values[2] = {};
  values[0].pList = reinterpret_cast<WORD*>(node);
  values[0].dwListLength = sizeof node;
  values[1].pList = reinterpret_cast<WORD*>(channel);
  values[1].dwListLength = sizeof channel;
  TIME_SPAN month{Time(2008, 3, 1), Time(2008, 3, 1)};
  ASSERT_EQ(a.WriteArchive(ARCHIVE_MONTHLY, &month, 2, params, statuses, records, values, TABLE_LAYOUT_NS_MONTH), 1)
      << a.m_strLastError;

  Grid g;
  TIME_SPAN range{Time(2008, 3, 1), Time(2008, 3, 31)}, data;
  ASSERT_EQ(a.ReadArchive(ARCHIVE_MONTHLY, 0, ARCHIVE_READ_NS_MONTH, &range, &data, &g.header, &g.cells), 1)
      << a.m_strLastError;
  EXPECT_EQ(g.header[0], "Код НС"_cp);
  ASSERT_EQ(g.Rows(), 5u);
  EXPECT_EQ(g.Row(0), (Cells{"", "ч:мин:с"_cp, "ч:мин:с"_cp}));
  EXPECT_EQ(g.Row(1), (Cells{"2", "000:00:30", "000:02:00"}));
  EXPECT_EQ(g.Row(2), (Cells{"5", "000:00:45", "000:03:00"}));
  EXPECT_EQ(g.Row(3), (Cells{"9", "000:10:00", "000:01:00"}));
  EXPECT_EQ(g.Row(4), (Cells{"", "000:00:10", "---------"}));
  EXPECT_EQ(0, std::memcmp(&data, &range, sizeof data));

  TIME_SPAN april{Time(2008, 4, 1), Time(2008, 4, 30)};
  EXPECT_EQ(a.ReadArchive(ARCHIVE_MONTHLY, 0, ARCHIVE_READ_NS_MONTH, &april, &data, &g.header, &g.cells), 0);
  EXPECT_EQ(a.m_strLastError, "Нет данных за заданный месяц."_cp);
}

TEST_P(ArchiveGrids, ColumnsOfAnyNumericTypeReadAsValues) {
  CCounterArchive a(7, &db, 0);
  a.SetCounterContext(3, kUnits);
  WriteStructure(a, 0, Node(1, 0, {0}), {{0, Channel(1, 1, 1, 0, 1, 0)}});
  // Tables of an older version or another tool: whole numbers as BIGINT, floats as DOUBLE PRECISION
  // and NUMERIC, which drivers hand over as doubles or as texts.
  ASSERT_TRUE(
      db.Execute(("CREATE TABLE ID0007_DAY (Time_Stamp" + db.m_strDateTimeType +
                  " NOT NULL,PP_Sys BIGINT,M_CH1 NUMERIC(12,3),T_CH1 DOUBLE PRECISION,P_CH1" + db.m_strRealType + ")")
                     .c_str()))
      << db.m_strLastError;
  ASSERT_TRUE(
      db.Execute("INSERT INTO ID0007_DAY (Time_Stamp,PP_Sys,M_CH1,T_CH1,P_CH1) VALUES "
                 "({ts'2008-03-01 00:00:00'},3600,100.5,70.25,0.5)"));
  ASSERT_TRUE(
      db.Execute("INSERT INTO ID0007_DAY (Time_Stamp,PP_Sys,M_CH1,T_CH1,P_CH1) VALUES "
                 "({ts'2008-03-02 00:00:00'},7200,99.5,60.25,99999999)"));
  const Grid g = ReadDaily(a, 0, {Time(2008, 3, 1), Time(2008, 3, 2)});
  ASSERT_EQ(g.Width(), 5u);
  EXPECT_EQ(g.Row(0), (Cells{"01.03.2008", "01:00:00", "100.500", "70.3", "0.500"}));
  EXPECT_EQ(g.Row(1), (Cells{"02.03.2008", "02:00:00", "99.500", "60.3", "99999999"}));
  // (70.25 x 100.5 + 60.25 x 99.5) / 200 = 65.275
  EXPECT_EQ(g.Row(2), (Cells{"Итого:"_cp, "03:00:00", "200.000", "65.3", ""}));
}

TEST_P(ArchiveGrids, MissingDataAndWrongKindsAreReportedInTheReadersWords) {
  CCounterArchive a(7, &db, 0);
  a.SetCounterContext(3, kUnits);
  Grid g;
  TIME_SPAN range{Time(2008, 3, 1), Time(2008, 3, 31)}, data;
  EXPECT_EQ(a.ReadArchive(ARCHIVE_DAILY, 0, 0, &range, &data, &g.header, &g.cells), 0);
  EXPECT_EQ(a.m_strLastError, "Нет данных о структуре узла учета №1"_cp);
  WriteStructure(a, 0, Node(1, 0, {}), {});
  struct Case {
    WORD kind;
    const char* message;
  };
  const Case cases[] = {
      {ARCHIVE_HOURLY, "Нет данных о часовом архиве узла учета №1"_cp},
      {ARCHIVE_DAILY, "Нет данных о суточном архиве узла учета №1"_cp},
      {ARCHIVE_MONTHLY, "Нет данных о месячном архиве узла учета №1"_cp},
      {ARCHIVE_CONTROL, "Некорректный тип архива!"_cp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(a.ReadArchive(c.kind, 0, 0, &range, &data, &g.header, &g.cells), 0);
    EXPECT_EQ(a.m_strLastError, c.message);
  }
  // A node of an accounting type the grids do not know.
  WriteStructure(a, 1, Node(4, 0, {}), {});
  WriteArchive(
      a, ARCHIVE_MONTHLY, {Time(2008, 3, 1), Time(2008, 3, 1)}, {{0, 0, 1}}, 1,
      [](long, std::size_t) { return WholeValue(1); }, [](long) { return true; });
  EXPECT_EQ(a.ReadArchive(ARCHIVE_MONTHLY, 1, 0, &range, &data, &g.header, &g.cells), 0);
  EXPECT_EQ(a.m_strLastError, "Неизвестный тип учета в узле учета №2"_cp);
  WriteArchive(
      a, ARCHIVE_DAILY, {Time(2008, 2, 1), Time(2008, 2, 2)}, {{0, 0, 1}}, 2,
      [](long, std::size_t) { return WholeValue(1); }, [](long) { return true; });
  EXPECT_EQ(a.ReadArchive(ARCHIVE_DAILY, 0, 0, &range, &data, &g.header, &g.cells), 0);
  EXPECT_EQ(a.m_strLastError, "Нет данных за заданный интервал времени."_cp);
}

// The configuration's calculators and settings as they stood, back at the end of a test.
class ConfigurationGuard {
public:
  ConfigurationGuard() : m_counters(theConfiguration.m_Counters), m_settings(theConfiguration.m_Settings) {}
  ~ConfigurationGuard() {
    theConfiguration.m_Counters = m_counters;
    theConfiguration.m_Settings = m_settings;
  }

private:
  std::vector<COUNTER_RECORD> m_counters;
  PROGRAM_SETTINGS m_settings;
};

TEST_P(ArchiveGrids, ReadersTakeTheDeviceTypeAndUnitsFromTheConfiguration) {
  ConfigurationGuard guard;
  CCounterArchive a(7, &db, 0);
  WriteStructure(a, 0, Node(1, 0, {0}), {{0, Channel(1, 0, 0, 0, 0, 0)}});
  WriteArchive(
      a, ARCHIVE_DAILY, {Time(2008, 3, 1), Time(2008, 3, 1)}, {{0, 0, 1}, {2, 0, 33}}, 1,
      [](long, std::size_t i) { return i == 0 ? WholeValue(3600) : FloatValue(4.1868f); }, [](long) { return true; });
  COUNTER_RECORD counter{};
  counter.wCounterId = 7;
  counter.DeviceProp.wDeviceType = 6;
  theConfiguration.m_Counters.push_back(counter);
  theConfiguration.m_Settings.wHeatUnit = 1;
  // Device type 6 shows durations as hours and minutes; heat unit 1 shows the stored GJ in Gcal.
  EXPECT_EQ(ReadDaily(a, 0, {Time(2008, 3, 1), Time(2008, 3, 1)}).Row(0), (Cells{"01.03.2008", "01:00", "1.000"}));
  // A change of the settings shows in the next grid of the same object.
  theConfiguration.m_Settings.wHeatUnit = 0;
  EXPECT_EQ(ReadDaily(a, 0, {Time(2008, 3, 1), Time(2008, 3, 1)}).Row(0), (Cells{"01.03.2008", "01:00", "4.187"}));
  // A calculator missing from the configuration counts as device type 0.
  theConfiguration.m_Counters.pop_back();
  EXPECT_EQ(ReadDaily(a, 0, {Time(2008, 3, 1), Time(2008, 3, 1)}).Row(0), (Cells{"01.03.2008", "01:00:00", "4.187"}));
}

INSTANTIATE_TEST_SUITE_P(Db, ArchiveGrids, ::testing::Values(Backend::Sqlite, Backend::Postgres), dbtest::ParamName);

}  // namespace
}  // namespace readertest
