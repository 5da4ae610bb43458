/*
 * Fixture for tests that export archived readings to workbooks. SetUp opens the database, points
 * the process-wide settings at two roots inside the test folder and picks default options; a test
 * then fills archives through the Write helpers, calls Export and inspects the folders and
 * workbooks it produced. Hourly, daily and monthly values follow from the record and parameter
 * position, so an expected cell can be worked out by hand. The settings object is global, so
 * TearDown puts the saved copy back for later tests.
 */
#pragma once
// The export tests' world: a SQLite archive database filled by the archive writers, the two export
// roots in a temporary folder, the export settings, a fixed local time, and the workbooks of an
// export read back by openpyxl.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/text/Cp1251.h"
#include "program/reports/ExcelExport.h"
#include "program/storage/Configuration.h"
#include "tests/reports/XlsxReadBack.h"
#include "tests/storage/ReaderTestSupport.h"

namespace exporttest {

namespace fs = std::filesystem;
using archivetest::Time;
using readertest::Channel;
using readertest::FloatValue;
using readertest::Interval;
using readertest::Node;
using readertest::WholeValue;

// The local time of every export in these tests.
inline SYSTEMTIME ExportTime() { return Time(2024, 6, 3, 10, 20, 30); }
// The export folder name for ExportTime, with two spaces between date and time; the two must
// change together.
inline const char* const kDatedFolder = "2024_06_03  10_20_30";

inline ARCHIVE_RANGE Explicit(SYSTEMTIME begin, SYSTEMTIME end) {
  ARCHIVE_RANGE r{};
  r.stBegin = begin;
  r.stEnd = end;
  return r;
}

class ExportTest : public ::testing::Test {
protected:
  // A failed ASSERT here makes GoogleTest skip the test body, so tests and helpers may take an
  // open database for granted.
  void SetUp() override {
    ASSERT_TRUE(m_db.available());
    ASSERT_TRUE(db.Open(m_db.connection().c_str())) << db.m_strLastError;
    archivetest::CreateSharedTables(db);
    setenv("ORVISTO_HOME", (m_db.folder() / "home").c_str(), 1);
    // Saved before SetRoots overwrites the directories in the same settings object.
    m_savedSettings = theConfiguration.m_Settings;
    queryRoot = m_db.folder() / "Экспорт опросов";
    monitorRoot = m_db.folder() / "Экспорт мониторинга";
    SetRoots(queryRoot, monitorRoot);
    theConfiguration.m_Settings.dwExportQueryOptions = EXPORT_OPTION_FORMATTED | EXPORT_OPTION_REQUISITES |
                                                       EXPORT_OPTION_LABELS;
    theConfiguration.m_Settings.dwExportMonitorOptions = 0;
  }
  void TearDown() override {
    theConfiguration.m_Settings = m_savedSettings;
    // m_db is declared after db and is therefore destroyed before it, so the connection has to be
    // closed here, while the database still exists.
    db.Close();
  }

  static void SetRoots(const fs::path& query, const fs::path& monitor) {
    // The settings keep directories in CP1251, whereas the paths hold UTF-8 here, so the Cyrillic
    // names need converting.
    ASSERT_TRUE(cp1251::FromUtf8(query.string(), theConfiguration.m_Settings.strExportQueryDir));
    ASSERT_TRUE(cp1251::FromUtf8(monitor.string(), theConfiguration.m_Settings.strExportMonitorDir));
  }

  static COUNTER_RECORD Calculator(WORD id, WORD deviceType) {
    COUNTER_RECORD c;
    ZeroRecord(c);
    c.wCounterId = id;
    c.wGroupId = 1;
    c.DeviceProp.wDeviceType = deviceType;
    CopyText(c.DeviceProp.szDescription, "Котельная №1"_cp);
    return c;
  }

  // Every kind asked for nodes 1 and 2, over the spans the fixture's archives cover.
  static QUERY_PROP EveryKind() {
    QUERY_PROP q;
    ZeroRecord(q);
    q.bNodes[0] = q.bNodes[1] = 1;
    q.bNodeConfig = q.bCurrent = q.bHourly = q.bDaily = q.bMonthly = q.bNsMonthly = 1;
    q.bPowerIntervals = q.bNsIntervals = 1;
    // Current and hourly ranges run to the last second of the day; daily and monthly ones end on
    // the last record's own start, so 1 to 10 May takes in ten days and January to April four
    // months.
    q.CurrentRange = Explicit(Time(2024, 6, 3), Time(2024, 6, 3, 23, 59, 59));
    q.HourlyRange = Explicit(Time(2024, 6, 1), Time(2024, 6, 1, 23, 59, 59));
    q.DailyRange = Explicit(Time(2024, 5, 1), Time(2024, 5, 10));
    q.MonthlyRange = Explicit(Time(2024, 1, 1), Time(2024, 4, 1));
    q.NsMonthlyRange = Explicit(Time(2024, 3, 1), Time(2024, 5, 1));
    return q;
  }

  BOOL Export(const COUNTER_RECORD& calculator, const QUERY_PROP& parameters, BOOL monitoring = 0,
              BOOL fromStructure = 0) {
    // The clock is passed in, so the dated folder name is known beforehand.
    CExcelExport e(&db, monitoring, fromStructure, [](SYSTEMTIME* t) { *t = ExportTime(); });
    const BOOL done = e.ExportData(&calculator, &parameters);
    // Copied out because the exporter, and its error text, end with this call.
    lastError = e.m_strLastError;
    return done;
  }

  static fs::path DatedFolder(const fs::path& root, const std::string& serialFolder) {
    return root / ("Тавлин N " + serialFolder) / kDatedFolder;
  }

  // The names in a folder, sorted; hidden names too (a temporary workbook left behind must show).
  static std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // With an error code, a missing folder gives an empty list instead of an exception, so a test
    // can show that nothing was exported. Sorting is needed because directory order is
    // unspecified.
    for (const auto& entry : fs::directory_iterator(folder, ec)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  static xlsxtest::Workbook Read(const fs::path& folder, const std::string& name) {
    return xlsxtest::ReadWorkbook(folder / (name + ".xlsx"));
  }

  // A heat node 1 (channels 1 and 2) and a gas node 2 (channel 3).
  static void WriteStructure(CCounterArchive& a, const char* serial) {
    const SYSTEMTIME t = Time(2024, 1, 1);
    ASSERT_EQ(a.WriteSerialNumber(serial, &t), 1) << a.m_strLastError;
    readertest::WriteStructure(a, 0, Node(1, 0, {0, 1}),
                               {{0, Channel(1, 1, 1, 0, 1, 0)}, {1, Channel(1, 1, 1, 0, 0, 0)}});
    readertest::WriteStructure(a, 1, Node(2, 0, {2}), {{2, Channel(1, 1, 1, 0, 0, 0)}});
  }

  static void WriteConfig(CCounterArchive& a) {
    const SYSTEMTIME t = Time(2024, 6, 1, 9);
    // CONFIG_PARAM takes pointers to writable text, so the strings live in a local array that
    // outlasts both writes.
    std::string texts[] = {"Т у"_cp, "1 2 3", "Сч"_cp, "17", "Кан"_cp, "ВЗЛЕТ ЭР"_cp};
    CONFIG_PARAM sys[] = {{texts[0].data(), texts[1].data()}, {texts[2].data(), texts[3].data()}};
    CONFIG_PARAM channel[] = {{texts[4].data(), texts[5].data()}};
    ASSERT_EQ(a.WriteConfig(0, 0, 2, sys, &t), 1) << a.m_strLastError;
    ASSERT_EQ(a.WriteConfig(1, 0, 1, channel, &t), 1) << a.m_strLastError;
  }

  // Two readings on 3 June; the second lacks the heat energy.
  static void WriteCurrentValues(CCounterArchive& a) {
    const PARAM_DESCRIPTION params[] = {{2, 0, 33}, {1, 0, 12}, {0, 0, 90}, {2, 1, 26}};
    WORD situations[] = {3, 17};
    CURRENT_VALUE values[4] = {};
    values[0].fValue = 12.5f;
    values[1].fValue = 54.25f;
    values[2].pList = situations;
    // Length in bytes, not items: two WORDs make 4.
    values[2].dwListLength = sizeof situations;
    values[3].fValue = 1234.5f;
    for (int hour : {8, 9}) {
      for (auto& v : values) {
        v.wStatus = VALUE_STATUS_GOOD;
        v.stTime = Time(2024, 6, 3, static_cast<WORD>(hour));
      }
      // The loop above has just set every status to good, so the gap applies to the 09:00 reading
      // alone.
      if (hour == 9) values[0].wStatus = 0;
      ASSERT_EQ(a.WriteCurrentValues(4, params, values, nullptr, 0, 0), 1) << a.m_strLastError;
    }
  }

  // 1 June hour by hour; the hour from 05:00 is a bad record.
  static void WriteHours(CCounterArchive& a) {
    readertest::WriteArchive(
        a, ARCHIVE_HOURLY, {Time(2024, 6, 1), Time(2024, 6, 1, 23)}, {{0, 0, 1}, {2, 0, 33}, {1, 0, 12}, {2, 1, 26}},
        24,
        [](long r, std::size_t i) {
          // The first parameter is a whole number growing by 60 a record, so record 3 holds 180.
          // The others add half a unit per position: record 3 holds 3.5, 4.0 and 4.5.
          if (i == 0) return WholeValue(60 * static_cast<DWORD>(r));
          return FloatValue(static_cast<float>(r) + 0.5f * static_cast<float>(i));
        },
        [](long r) { return r != 5; });
  }

  // 1 to 10 May; 3 May is a bad record. Channel 3 carries the gas composition.
  static void WriteDays(CCounterArchive& a) {
    readertest::WriteArchive(
        a, ARCHIVE_DAILY, {Time(2024, 5, 1), Time(2024, 5, 10)},
        {{2, 0, 33}, {2, 0, 27}, {1, 0, 27}, {1, 0, 12}, {2, 1, 26}, {1, 2, 61}, {1, 2, 62}}, 10,
        [](long r, std::size_t i) {
          // r counts from zero, so d is the day of the month: 4 May is r = 3 and gives 6, 40, 40,
          // 60, 400, 0.75 and 0.68 in parameter order. The bad record, r = 2, is 3 May.
          const float d = static_cast<float>(r + 1);
          switch (i) {
            case 0: return FloatValue(1.5f * d);
            case 1: return FloatValue(10 * d);
            case 2: return FloatValue(10 * d);
            case 3: return FloatValue(60);
            case 4: return FloatValue(100 * d);
            case 5: return FloatValue(0.75f);
            default: return FloatValue(0.68f);
          }
        },
        [](long r) { return r != 2; });
  }

  static void WriteMonths(CCounterArchive& a) {
    // Record and parameter can be read off the value: January holds 100 and 101, April 400 and
    // 401.
    readertest::WriteArchive(
        a, ARCHIVE_MONTHLY, {Time(2024, 1, 1), Time(2024, 4, 1)}, {{2, 0, 33}, {2, 1, 26}}, 4,
        [](long r, std::size_t i) { return FloatValue(static_cast<float>(100 * (r + 1) + i)); },
        [](long) { return true; });
  }

  // The month's abnormal situations of the calculator, node 1 and its channel 1: `events` of each,
  // situation numbers from `first`.
  static void WriteNsMonth(CCounterArchive& a, WORD month, WORD first, int events) {
    // Durations grow with position and month: month 3, first 2 and two events give situation 2
    // with 180 and situation 3 with 360.
    std::vector<NS_DURATION> items;
    for (int e = 0; e < events; ++e)
      items.push_back({static_cast<WORD>(first + e), 0, static_cast<DWORD>(60 * (e + 1) * month)});
    PARAM_DESCRIPTION params[] = {{0, 0, 91}, {2, 0, 91}, {1, 0, 91}};
    WORD statuses[] = {VALUE_STATUS_GOOD, VALUE_STATUS_GOOD, VALUE_STATUS_GOOD};
    const WORD records[] = {VALUE_STATUS_GOOD};
    PARAM_VALUE values[3] = {};
    for (auto& v : values) {
      // The three values share one list, passed as WORDs with its length in bytes. The vector must
      // be complete by now, since growing it could invalidate the pointer.
      v.pList = reinterpret_cast<WORD*>(items.data());
      v.dwListLength = static_cast<DWORD>(items.size() * sizeof(NS_DURATION));
    }
    const TIME_SPAN span{Time(2024, month, 1), Time(2024, month, 1)};
    ASSERT_EQ(a.WriteArchive(ARCHIVE_MONTHLY, &span, 3, params, statuses, records, values, TABLE_LAYOUT_NS_MONTH), 1)
        << a.m_strLastError;
  }

  static void WriteIntervals(CCounterArchive& a) {
    const SYSTEMTIME t = Time(2024, 6, 2, 9);
    const INTARCHIVE_VALUE power[] = {Interval(0, 0, 0, Time(2024, 5, 2, 1), Time(2024, 5, 2, 3)),
                                      Interval(0, 0, 0, Time(2024, 5, 20, 14, 5), Time(2024, 5, 20, 14, 45))};
    ASSERT_EQ(a.WriteIntervalArchive(INTARCHIVE_POWER, 2, power, &t), 1) << a.m_strLastError;
    // The entries cover the calculator, node 1 and node 2; the last one has an all-zero end time,
    // unlike the others.
    const INTARCHIVE_VALUE abnormal[] = {Interval(0, 0, 1, Time(2024, 5, 3, 1), Time(2024, 5, 3, 2)),
                                         Interval(2, 0, 7, Time(2024, 5, 4, 1), Time(2024, 5, 4, 2)),
                                         Interval(2, 1, 8, Time(2024, 5, 5, 1), SYSTEMTIME{})};
    ASSERT_EQ(a.WriteIntervalArchive(INTARCHIVE_ABNORMAL, 3, abnormal, &t), 1) << a.m_strLastError;
  }

  // Everything a type-4 calculator's poll stores, for its nodes 1 and 2.
  void WriteEveryKind(WORD id, const char* serial) {
    CCounterArchive a(id, &db, 0);
    WriteStructure(a, serial);
    WriteConfig(a);
    WriteCurrentValues(a);
    WriteHours(a);
    WriteDays(a);
    WriteMonths(a);
    // Months 3 to 5 match NsMonthlyRange in EveryKind. Their situation numbers are 2 and 3, then
    // 5, then 9 to 11, so no number occurs in two months.
    WriteNsMonth(a, 3, 2, 2);
    WriteNsMonth(a, 4, 5, 1);
    WriteNsMonth(a, 5, 9, 3);
    WriteIntervals(a);
  }

  CDatabaseConnection db;
  fs::path queryRoot, monitorRoot;
  std::string lastError;

private:
  dbtest::TestDatabase m_db{dbtest::Backend::Sqlite};
  PROGRAM_SETTINGS m_savedSettings;
};

}  // namespace exporttest
