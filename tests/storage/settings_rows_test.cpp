/*
 * Checks the program settings that a configuration turns into one text per row id and back:
 * FormatSettingsText writes a row and ApplySettingsText reads it. Fixed texts show the reading
 * rules of single rows, and a round trip from one configuration to another shows what the texts
 * preserve and what they round off. The last tests cover a view row that ends early and requests
 * that are refused. No database is opened here.
 */
#include <gtest/gtest.h>

#include <string>

#include "RecordFill.h"
#include "program/storage/Configuration.h"

TEST(SettingsRows, RowsReadAsTheirOwnRulesSay) {
  // The lambdas capture nothing, so they convert to plain function pointers and each row can bring
  // its own checks.
  struct Case {
    DWORD id;
    const char* text;
    void (*check)(const CConfiguration&);
  };
  const Case cases[] = {
      {PROP_ID_COMMUNICATION, "5,2,45,50,20,30",
       [](const CConfiguration& c) {
         EXPECT_EQ(c.m_Settings.m_nPollAttempts, 5u);
         EXPECT_EQ(c.m_Settings.m_nMonitorAttempts, 2u);
         EXPECT_EQ(c.m_Settings.m_nPollTimeout, 45u);
         EXPECT_EQ(c.m_Settings.m_nMonitorTimeout, 50u);
         EXPECT_EQ(c.m_Settings.m_nPollParallel, 20u);
         EXPECT_EQ(c.m_Settings.m_nMonitorParallel, 30u);
       }},
      {PROP_ID_COMMUNICATION, "7",
       [](const CConfiguration& c) {
         EXPECT_EQ(c.m_Settings.m_nPollAttempts, 7u);
         EXPECT_EQ(c.m_Settings.m_nMonitorAttempts, 1u) << "a field the text does not reach keeps its value";
       }},
      {PROP_ID_AUTO_QUERY, "1,00,00,02,30",
       [](const CConfiguration& c) {
         EXPECT_EQ(c.m_Settings.m_bAutoPollEnabled, 1);
         EXPECT_EQ(c.m_Settings.m_AutoPollTime.wDay, 0);
         EXPECT_EQ(c.m_Settings.m_AutoPollTime.wHour, 2);
         EXPECT_EQ(c.m_Settings.m_AutoPollTime.wMinute, 30);
         // This text has no sixth field, and the option comes out as on; the next row turns it off
         // with an explicit 0.
         EXPECT_EQ(c.m_Settings.m_bAutoPollMaximize, 1);
       }},
      {PROP_ID_AUTO_QUERY, "1,15,00,23,05,0",
       [](const CConfiguration& c) {
         EXPECT_EQ(c.m_Settings.m_AutoPollTime.wDay, 15);
         EXPECT_EQ(c.m_Settings.m_AutoPollTime.wMinute, 5);
         EXPECT_EQ(c.m_Settings.m_bAutoPollMaximize, 0);
       }},
      {PROP_ID_MONITOR, "120,2",
       [](const CConfiguration& c) {
         EXPECT_EQ(c.m_Settings.m_nMonitorPeriod, 120u);
         // The second field holds two switches as bits: 2 has the lowest bit clear, so connections
         // are not kept, and the next one set, so autostart is on.
         EXPECT_EQ(c.m_Settings.m_bKeepMonitorConnections, 0);
         EXPECT_EQ(c.m_Settings.m_bMonitorAutostart, 1);
       }},
      {PROP_ID_UNITS, "2,1,3",
       [](const CConfiguration& c) {
         EXPECT_EQ(c.m_Settings.wHeatUnit, 2);
         EXPECT_EQ(c.m_Settings.wGasVolumeUnit, 1);
         EXPECT_EQ(c.m_Settings.wStdGasVolumeUnit, 3);
       }},
      {PROP_ID_EXPORT_QUERY, "1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0",
       [](const CConfiguration& c) {
         EXPECT_EQ(c.m_ExportQueryProp.bNodes[0], 1);
         // The options travel behind the property fields as a suffix starting with F=. The next
         // row reads 6 from "F=6" although only two fields stand before it.
         EXPECT_EQ(c.m_Settings.dwExportQueryOptions, 1u) << "no suffix keeps the option";
       }},
      {PROP_ID_EXPORT_MONITOR, "0,0,F=6",
       [](const CConfiguration& c) { EXPECT_EQ(c.m_Settings.dwExportMonitorOptions, 6u); }},
      {PROP_ID_EXPORT_QUERY_DIR, "",
       [](const CConfiguration& c) { EXPECT_EQ(c.m_Settings.strExportQueryDir, "/start/up"); }},
      {PROP_ID_EXPORT_MONITOR_DIR, "/home/o'neil/Мониторинг",
       [](const CConfiguration& c) { EXPECT_EQ(c.m_Settings.strExportMonitorDir, "/home/o'neil/Мониторинг"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CConfiguration config;
    // Set before the row is applied, to show that an empty folder text leaves the present folder
    // in place.
    config.m_Settings.strExportQueryDir = "/start/up";
    config.ApplySettingsText(c.id, c.text);
    c.check(config);
  }
}

TEST(SettingsRows, EveryRowSurvivesItsTextAfterTheStoredPrecision) {
  recordfill::Filler fill(17);
  CConfiguration from;
  PROGRAM_SETTINGS& s = from.m_Settings;
  s.m_nPollAttempts = 9;
  s.m_nMonitorAttempts = 4;
  s.m_nPollTimeout = 120;
  s.m_nMonitorTimeout = 90;
  s.m_nPollParallel = 100;
  s.m_nMonitorParallel = 1;
  s.m_bAutoPollEnabled = TRUE;
  s.m_AutoPollTime.wDay = 28;
  s.m_AutoPollTime.wMonth = 0;
  s.m_AutoPollTime.wHour = 23;
  s.m_AutoPollTime.wMinute = 59;
  // A row without this field reads as on, so only FALSE proves that the value was written and
  // read.
  s.m_bAutoPollMaximize = FALSE;
  s.m_nMonitorPeriod = 3600;
  s.m_bKeepMonitorConnections = FALSE;
  s.m_bMonitorAutostart = TRUE;
  s.wHeatUnit = 3;
  s.wGasVolumeUnit = 2;
  s.wStdGasVolumeUnit = 1;
  s.nDataSource = 1;
  for (auto& r : s.DisplayRanges) {
    // Keeps the kind between 0 and 6, while the dates take whatever the filler gives.
    r.Configured.wKind = static_cast<WORD>(fill.Word() % 7);
    fill.Fill(r.Configured.stBegin);
    fill.Fill(r.Configured.stEnd);
  }
  // With all 32 bits set, the value would not survive a conversion through a signed 32-bit number.
  s.dwExportQueryOptions = 0xFFFFFFFF;
  s.dwExportMonitorOptions = 5;
  s.strExportQueryDir = "/var/export/Отчеты";
  // The apostrophes must come back as they are: this text is not yet an SQL literal, so nothing in
  // it is doubled.
  s.strExportMonitorDir = "/var/export/'quoted'";
  fill.Fill(from.m_QueryProp);
  fill.Fill(from.m_ExportQueryProp);
  fill.Fill(from.m_ExportMonitorProp);

  CConfiguration to;
  // All rows go into the same target and are checked only after the loop, so a row that overwrites
  // the values of another is noticed too.
  for (DWORD id = 0; id < PROP_ID_COUNT; ++id) {
    std::string text;
    ASSERT_TRUE(from.FormatSettingsText(id, &text));
    to.ApplySettingsText(id, text);
  }
  const PROGRAM_SETTINGS& t = to.m_Settings;
  EXPECT_EQ(t.m_nPollAttempts, 9u);
  EXPECT_EQ(t.m_nMonitorAttempts, 4u);
  EXPECT_EQ(t.m_nPollTimeout, 120u);
  EXPECT_EQ(t.m_nMonitorTimeout, 90u);
  EXPECT_EQ(t.m_nPollParallel, 100u);
  EXPECT_EQ(t.m_nMonitorParallel, 1u);
  EXPECT_EQ(t.m_bAutoPollEnabled, TRUE);
  EXPECT_EQ(t.m_AutoPollTime.wDay, 28);
  EXPECT_EQ(t.m_AutoPollTime.wHour, 23);
  EXPECT_EQ(t.m_AutoPollTime.wMinute, 59);
  EXPECT_EQ(t.m_bAutoPollMaximize, FALSE);
  EXPECT_EQ(t.m_nMonitorPeriod, 3600u);
  EXPECT_EQ(t.m_bKeepMonitorConnections, FALSE);
  EXPECT_EQ(t.m_bMonitorAutostart, TRUE);
  EXPECT_EQ(t.wHeatUnit, 3);
  EXPECT_EQ(t.wGasVolumeUnit, 2);
  EXPECT_EQ(t.wStdGasVolumeUnit, 1);
  EXPECT_EQ(t.nDataSource, 1u);
  // The six ranges are stored with different precision: 0 and 2 to the month, 1 and 3 to the day,
  // 4 and 5 to the hour. A day that is not stored reads back as 1 and an hour as 0, so a begin of
  // day 17, hour 5 in range 0 returns as day 1, hour 0.
  const bool day[6] = {false, true, false, true, true, true};
  const bool hour[6] = {false, false, false, false, true, true};
  for (int i = 0; i < kDisplayRangeCount; ++i) {
    SCOPED_TRACE(i);
    ARCHIVE_RANGE want;
    // Fields that no view text carries, such as the minutes, are expected to be zero.
    ZeroRecord(want);
    const ARCHIVE_RANGE& in = s.DisplayRanges[i].Configured;
    want.wKind = in.wKind;
    want.stBegin.wYear = in.stBegin.wYear;
    want.stBegin.wMonth = in.stBegin.wMonth;
    want.stBegin.wDay = day[i] ? in.stBegin.wDay : 1;
    want.stBegin.wHour = hour[i] ? in.stBegin.wHour : 0;
    want.stEnd.wYear = in.stEnd.wYear;
    want.stEnd.wMonth = in.stEnd.wMonth;
    want.stEnd.wDay = day[i] ? in.stEnd.wDay : 1;
    want.stEnd.wHour = hour[i] ? in.stEnd.wHour : 0;
    EXPECT_TRUE(SameRecord(t.DisplayRanges[i].Configured, want));
  }
  EXPECT_EQ(t.dwExportQueryOptions, 0xFFFFFFFFu);
  EXPECT_EQ(t.dwExportMonitorOptions, 5u);
  EXPECT_EQ(t.strExportQueryDir, s.strExportQueryDir);
  EXPECT_EQ(t.strExportMonitorDir, s.strExportMonitorDir);
  EXPECT_TRUE(SameRecord(to.m_QueryProp, recordfill::AsStored(from.m_QueryProp)));
  EXPECT_TRUE(SameRecord(to.m_ExportQueryProp, recordfill::AsStored(from.m_ExportQueryProp)));
  EXPECT_TRUE(SameRecord(to.m_ExportMonitorProp, recordfill::AsStored(from.m_ExportMonitorProp)));
}

TEST(SettingsRows, AViewRowThatEndsAfterTheRangesKeepsTheKindsAtZero) {
  CConfiguration from;
  for (auto& r : from.m_Settings.DisplayRanges) {
    // The same one-digit kind in all six ranges makes the end of the text known, so it can be cut
    // off by length below.
    r.Configured.wKind = 3;
    r.Configured.stBegin.wYear = 2024;
  }
  std::string text;
  ASSERT_TRUE(from.FormatSettingsText(PROP_ID_VIEW, &text));
  // The six kinds stand together after all the dates. Removing these 12 characters leaves a row
  // with complete ranges and no kinds, from which the years must still be read.
  text.resize(text.size() - std::string(",3,3,3,3,3,3").size());
  CConfiguration to;
  to.ApplySettingsText(PROP_ID_VIEW, text);
  for (const auto& r : to.m_Settings.DisplayRanges) {
    EXPECT_EQ(r.Configured.wKind, 0);
    EXPECT_EQ(r.Configured.stBegin.wYear, 2024);
  }
}

TEST(SettingsRows, AFolderLongerThanItsColumnIsRefusedNotCut) {
  CConfiguration config;
  // The slash and 255 letters make 256 characters, one more than the column takes.
  config.m_Settings.strExportQueryDir = "/" + std::string(255, 'a');
  std::string text;
  EXPECT_FALSE(config.FormatSettingsText(PROP_ID_EXPORT_QUERY_DIR, &text));
  EXPECT_FALSE(config.m_strLastError.empty());
  // Cut to exactly 255, the longest folder that fits, the same setting is accepted and written
  // whole.
  config.m_Settings.strExportQueryDir.resize(255);
  EXPECT_TRUE(config.FormatSettingsText(PROP_ID_EXPORT_QUERY_DIR, &text));
  EXPECT_EQ(text.size(), 255u);
  // An id that belongs to no row is refused as well.
  EXPECT_FALSE(config.FormatSettingsText(11, &text));
}
