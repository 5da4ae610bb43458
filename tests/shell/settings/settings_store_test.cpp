// Every dialog that owns a settings row against a real SQLite configuration: OK writes the row that
// the next start reads back and the engine takes; a database that refuses the row leaves all as it
// was and keeps the dialog open.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "program/shell/settings/AutoPollModel.h"
#include "program/shell/settings/CommParamsModel.h"
#include "program/shell/settings/DisplayRangeModel.h"
#include "program/shell/settings/ExportOptionsModel.h"
#include "program/shell/settings/MonitoringModel.h"
#include "program/shell/settings/UnitsModel.h"
#include "tests/shell/settings/SettingsTestSupport.h"

using settingstest::SettingsFixture;

namespace {

// The rows a set of settings writes: what the database keeps of them.
std::vector<std::string> RowTexts(const PROGRAM_SETTINGS& s, std::initializer_list<DWORD> rows) {
  // A separate configuration object does the formatting, so the fixture's own settings are not
  // touched. Comparing row texts limits the comparison to what a row can hold; a field that no
  // listed row carries is not compared.
  CConfiguration config;
  config.m_Settings = s;
  std::vector<std::string> texts;
  for (DWORD row : rows) {
    std::string text;
    EXPECT_TRUE(config.FormatSettingsText(row, &text)) << row;
    texts.push_back(cp1251::ToUtf8(text));
  }
  return texts;
}

// The tests compare all of these rows after each dialog, so a dialog that disturbs another
// dialog's row is noticed too.
constexpr std::initializer_list<DWORD> kStoredRows = {
    PROP_ID_COMMUNICATION, PROP_ID_AUTO_QUERY,       PROP_ID_MONITOR,           PROP_ID_UNITS,
    PROP_ID_VIEW,          PROP_ID_EXPORT_QUERY_DIR, PROP_ID_EXPORT_MONITOR_DIR};
// The view and export folder rows are left out: for them only the stored values are checked, not
// the engine's.
constexpr std::initializer_list<DWORD> kEngineRows = {PROP_ID_COMMUNICATION, PROP_ID_AUTO_QUERY, PROP_ID_MONITOR,
                                                      PROP_ID_UNITS};

// One dialog's OK after a change of its own: true when the dialog closes.
struct DIALOG_CASE {
  const char* name;
  DWORD row;
  // Must leave the row different from what it was, since the tests check that its text has
  // changed.
  std::function<bool(settingstest::CFakeHost&)> changeAndOk;
};

// Each function builds its model from the current settings when called, so it can run twice: once
// against a refusing database and again after the refusal. The names only label the trace.
std::vector<DIALOG_CASE> Dialogs() {
  return {
      {"7006", PROP_ID_AUTO_QUERY,
       [](settingstest::CFakeHost& h) {
         CAutoPollModel m(h.Configuration().m_Settings);
         m.SetEnabled(true);
         m.SetPeriod(CAutoPollModel::PERIOD_MONTHLY);
         m.SetDay(14);
         m.SetHour(6);
         m.SetMinute(45);
         m.SetMaximize(false);
         return m.Ok(h);
       }},
      {"168", PROP_ID_MONITOR,
       [](settingstest::CFakeHost& h) {
         // 5:30 makes a period of 330 seconds.
         CMonitoringModel m(0, h.Configuration().m_Settings);
         m.SetMinutes(5);
         m.SetSeconds(30);
         m.SetBreakConnections(true);
         m.SetAutostart(true);
         return m.Ok(h);
       }},
      {"178", PROP_ID_COMMUNICATION,
       [](settingstest::CFakeHost& h) {
         CCommParamsModel m(h.Configuration().m_Settings);
         m.SetEntry(CCommParamsModel::POLL_ATTEMPTS, 4);
         m.SetEntry(CCommParamsModel::POLL_TIMEOUT, 5);
         m.SetEntry(CCommParamsModel::MONITOR_TIMEOUT, 0);
         m.SetEntry(CCommParamsModel::POLL_PARALLEL, 49);
         m.SetEntry(CCommParamsModel::MONITOR_PARALLEL, 2);
         return m.Ok(h);
       }},
      {"211", PROP_ID_VIEW,
       [](settingstest::CFakeHost& h) {
         CDisplayRangeModel m(h.Configuration().m_Settings);
         // Stands in for the range editor. The month flag selects MonthlyRange and any other flag
         // DailyRange, with different values for each, so the two edits leave distinct traces.
         // TRUE reports the edit as confirmed.
         h.editRange = [](QUERY_PROP* prop, DWORD flags) {
           ARCHIVE_RANGE& r = flags == kEditMonthRange ? prop->MonthlyRange : prop->DailyRange;
           r.wKind = flags == kEditMonthRange ? 6 : 5;
           r.stBegin.wDay = 3;
           r.stBegin.wMonth = flags == kEditMonthRange ? 24 : 0;
           return TRUE;
         };
         // Configure changes the ranges held by the model; the row is written by the Ok that
         // follows.
         m.Configure(CDisplayRangeModel::ROW_HOURLY, h);
         m.Configure(CDisplayRangeModel::ROW_MONTHLY, h);
         return m.Ok(h);
       }},
      {"180", PROP_ID_UNITS,
       [](settingstest::CFakeHost& h) {
         CUnitsModel m(h.Configuration().m_Settings);
         m.SetUnit(CUnitsModel::HEAT, 0);
         m.SetUnit(CUnitsModel::STD_GAS_VOLUME, 1);
         return m.Ok(h);
       }},
      {"182 folder", PROP_ID_EXPORT_MONITOR_DIR,
       [](settingstest::CFakeHost& h) {
         CExportOptionsModel m(h.Configuration().m_Settings, CExportOptionsModel::SOURCE_MONITOR);
         h.chosenFolder = std::filesystem::path(u8"/srv/данные мониторинга");
         // There is no Ok in this case: choosing the folder writes the row at once. Success is
         // read from Folder(), which must keep the old folder when the database refuses the row.
         m.ChooseFolder(h);
         return m.Folder() == "/srv/данные мониторинга"_cp;
       }},
  };
}

}  // namespace

class SettingsStore : public SettingsFixture {};

TEST_F(SettingsStore, OkInEachDialogWritesItsRowForTheNextStartAndTheEngine) {
  for (const DIALOG_CASE& c : Dialogs()) {
    SCOPED_TRACE(c.name);
    // Taken on each pass, because the dialogs run one after another on the same settings and
    // earlier changes stay in force.
    const std::vector<std::string> before = RowTexts(Settings(), {c.row});
    ASSERT_TRUE(c.changeAndOk(host));
    EXPECT_TRUE(host.shown.empty());
    // Guards against an empty success: without a real change the two comparisons below would pass
    // even if nothing had been written.
    EXPECT_NE(RowTexts(Settings(), {c.row}), before);
    // Reloaded() stands for the next start, so memory and database must agree on all stored rows,
    // not just on this dialog's.
    EXPECT_EQ(RowTexts(Reloaded(), kStoredRows), RowTexts(Settings(), kStoredRows));
    EXPECT_EQ(RowTexts(EngineSettings(), kEngineRows), RowTexts(Settings(), kEngineRows));
  }
}

TEST_F(SettingsStore, ARefusedRowShowsTheDatabaseTextKeepsTheDialogOpenAndChangesNothing) {
  for (const DIALOG_CASE& c : Dialogs()) {
    SCOPED_TRACE(c.name);
    // Brings the database level with memory for all rows before the refusal, so that the later
    // reload can be compared with the texts taken from memory.
    for (DWORD row : kStoredRows) ASSERT_TRUE(Config().SaveSettings(row)) << Config().m_strLastError;
    const std::vector<std::string> stored = RowTexts(Settings(), kStoredRows);
    const std::vector<std::string> engine = RowTexts(EngineSettings(), kEngineRows);
    // Declared inside the loop so that its count starts afresh for each dialog. It has to be
    // detached before the pass ends, as the database was given its address.
    settingstest::CConfigWriteRefusal refusal;
    Config().m_ConfigDb.SetStatementHook(&refusal);
    host.trayCalls.clear();
    EXPECT_FALSE(c.changeAndOk(host));
    Config().m_ConfigDb.SetStatementHook(nullptr);
    // Exactly one statement may be refused: the dialog neither tries again nor goes on to write
    // another row.
    EXPECT_EQ(refusal.refused, 1);
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].text, "database is locked");
    EXPECT_EQ(host.shown[0].caption, "Orvisto");
    EXPECT_EQ(host.shown[0].type, MB_OK | MB_ICONERROR);
    host.shown.clear();
    // The list was cleared just before the attempt, so an entry here would mean that the tray icon
    // was touched despite the refusal.
    EXPECT_TRUE(host.trayCalls.empty());
    // A Cancel now leaves everything as it was before the dialog opened.
    EXPECT_EQ(RowTexts(Settings(), kStoredRows), stored);
    EXPECT_EQ(RowTexts(EngineSettings(), kEngineRows), engine);
    // The memory check alone would miss a row that reached the database in spite of the refusal.
    EXPECT_EQ(RowTexts(Reloaded(), kStoredRows), stored);
    // The dialog is still open: OK again, once the database takes the row, puts the values in force.
    EXPECT_TRUE(c.changeAndOk(host));
    // The second call enters the same values in a new model. The difference from the stored texts
    // shows that the earlier refusal was what kept them out.
    EXPECT_NE(RowTexts(Settings(), kStoredRows), stored);
    EXPECT_EQ(RowTexts(Reloaded(), kStoredRows), RowTexts(Settings(), kStoredRows));
  }
}

TEST_F(SettingsStore, AClosedConfigurationDatabaseIsRefusedWithItsText) {
  ASSERT_TRUE(Config().CloseDatabase(DB_CONFIG));
  CUnitsModel m(Settings());
  // The unit in force is 1, as the checks below confirm, so 0 is a real change that a refused Ok
  // must not let through.
  m.SetUnit(CUnitsModel::HEAT, 0);
  EXPECT_FALSE(m.Ok(host));
  // With the database closed the text differs from that of a refused statement, and it must be the
  // only box shown.
  EXPECT_EQ(host.TakeTexts(), std::vector<std::string>{"База данных конфигурации должна быть открыта!"});
  EXPECT_EQ(Settings().wHeatUnit, 1);
  EXPECT_EQ(EngineSettings().wHeatUnit, 1);
}
