#pragma once
// A settings host around the real parts: a configuration on a fresh SQLite file in a temporary data
// folder and a real engine; message boxes, the clock, the range editor, the folder browser and the
// two callbacks are recorded or scripted.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/text/Cp1251.h"
#include "program/engine/PollEngine.h"
#include "program/shell/settings/SettingsHost.h"
#include "program/storage/Configuration.h"
#include "tests/storage/DbTestSupport.h"
#include "tests/support/SystemTime.h"

namespace settingstest {

struct SHOWN_MESSAGE {
  std::string text;     // UTF-8
  std::string caption;  // UTF-8; the product name for a null caption
  UINT type = 0;
};

struct RANGE_EDIT {
  QUERY_PROP prop;  // as given to the editor
  DWORD flags;
};

class CFakeHost : public ISettingsHost {
public:
  CFakeHost() : m_Engine(ENGINE_SERVICES{}) {}

  CConfiguration& Configuration() override { return m_Config; }
  CPollEngine& Engine() override { return m_Engine; }
  int ShowMessage(const char* text, const char* caption, UINT type) override {
    shown.push_back({cp1251::ToUtf8(text), caption ? cp1251::ToUtf8(caption) : "Orvisto", type});
    return IDOK;
  }
  void GetLocalTime(SYSTEMTIME* time) override { *time = now; }
  BOOL EditRange(QUERY_PROP* prop, DWORD flags) override {
    edits.push_back({*prop, flags});
    return editRange ? editRange(prop, flags) : FALSE;
  }
  bool ChooseFolder(const char* title, std::filesystem::path* folder) override {
    folderTitles.push_back(cp1251::ToUtf8(title));
    if (!chosenFolder) return false;
    *folder = *chosenFolder;
    return true;
  }
  void SetTrayIcon(BOOL on) override { trayCalls.push_back(on); }
  void SetReportMenuStale() override { ++staleCalls; }

  // The texts of the boxes shown so far, and forgets them.
  std::vector<std::string> TakeTexts() {
    std::vector<std::string> texts;
    for (const auto& m : shown) texts.push_back(m.text);
    shown.clear();
    return texts;
  }

  std::vector<SHOWN_MESSAGE> shown;
  SYSTEMTIME now{2024, 3, 0, 15, 10, 30, 0, 0};
  std::function<BOOL(QUERY_PROP*, DWORD)> editRange;
  std::vector<RANGE_EDIT> edits;
  std::optional<std::filesystem::path> chosenFolder;
  std::vector<std::string> folderTitles;
  std::vector<BOOL> trayCalls;
  int staleCalls = 0;

private:
  CConfiguration m_Config;
  CPollEngine m_Engine;
};

// A data folder of its own with a configuration database in it; a second configuration loads the
// same file as the next start of the program does.
class CSettingsDatabase {
public:
  CSettingsDatabase() : m_strConnection(dbtest::SqliteConnectionString(m_Folder.path() / "Database.sqlite")) {
    setenv("ORVISTO_HOME", m_Folder.path().c_str(), 1);
  }
  ~CSettingsDatabase() { unsetenv("ORVISTO_HOME"); }
  CSettingsDatabase(const CSettingsDatabase&) = delete;
  CSettingsDatabase& operator=(const CSettingsDatabase&) = delete;

  void Open(CConfiguration& config) const {
    ASSERT_TRUE(config.OpenDatabase(m_strConnection.c_str(), DB_CONFIG)) << config.m_strLastError;
  }
  PROGRAM_SETTINGS Reloaded() const {
    CConfiguration other;
    EXPECT_TRUE(other.OpenDatabase(m_strConnection.c_str(), DB_CONFIG)) << other.m_strLastError;
    EXPECT_TRUE(other.LoadConfiguration()) << other.m_strLastError;
    return other.m_Settings;
  }

private:
  dbtest::TempFolder m_Folder;
  std::string m_strConnection;
};

inline PROGRAM_SETTINGS EngineSettingsOf(const CPollEngine& engine) {
  PROGRAM_SETTINGS s;
  engine.CopySettingsTo(&s);
  return s;
}

// The model tests' fixture: the fake host on a configuration database of its own.
class SettingsFixture : public ::testing::Test {
protected:
  void SetUp() override { m_Database.Open(host.Configuration()); }

  CConfiguration& Config() { return host.Configuration(); }
  PROGRAM_SETTINGS& Settings() { return host.Configuration().m_Settings; }
  PROGRAM_SETTINGS EngineSettings() { return EngineSettingsOf(host.Engine()); }
  PROGRAM_SETTINGS Reloaded() { return m_Database.Reloaded(); }
  // A calculator in memory, as the dialogs read the configuration's array.
  void AddCounter(const COUNTER_RECORD& record) {
    Config().m_Counters.push_back(record);
    Config().m_wCounterCount = static_cast<WORD>(Config().m_Counters.size());
  }

  CSettingsDatabase m_Database;
  CFakeHost host;
};

// Refuses every statement that writes the CONFIG table, as a database that cannot take the row.
class CConfigWriteRefusal : public IStatementHook {
public:
  bool BeforeStatement(const std::string& statement, std::string& error) override {
    const bool write = statement.find("CONFIG") != std::string::npos &&
                       (statement.rfind("UPDATE", 0) == 0 || statement.rfind("INSERT", 0) == 0);
    if (!write) return true;
    ++refused;
    error = "database is locked";
    return false;
  }
  int refused = 0;
};

inline std::string Utf8(const std::string& cp1251Text) { return cp1251::ToUtf8(cp1251Text); }

using testsupport::Schedule;

}  // namespace settingstest
