/*
 * Drives ExportToExcel through fakes for the dialogs, messages, exporter, frame and file opener,
 * over a configuration and SQLite databases on disk. An export runs the options and parameters
 * dialogs, opens a connection, hands the calculators to the exporter one after another, reports
 * the result and opens a folder. The fixture collects what the ports saw, and the tests compare
 * texts, flags, opened paths and the number of closed connections. State stays in the fixture
 * between two exports of one test, so a test that exports twice clears or indexes it.
 */
#include <gtest/gtest.h>

#include <set>

#include "program/shell/control/ExcelExportCommand.h"
#include "tests/shell/ShellFakes.h"

using namespace shell;
using namespace shelltest;

namespace {

// What one ExportData call received, copied so that it can be checked after the export has ended.
struct EXPORT_CALL {
  WORD id;
  BOOL monitoring, checkNodes;
  QUERY_PROP query;
  bool connectionOpen;
};

class FakeExporter final : public IExcelExporter {
public:
  BOOL ExportData(CDatabaseConnection* db, BOOL monitoring, BOOL checkNodes, const COUNTER_RECORD& record,
                  const QUERY_PROP& query, std::string* error, std::string* folder) override {
    // Recorded before the hook and the failure check, so a failing export counts as a call too.
    calls.push_back({record.wCounterId, monitoring, checkNodes, query, db && db->IsOpen()});
    // Runs in the middle of the export, which lets a test change the configuration while the
    // caller is still going through its list.
    if (onExport) onExport();
    if (failing.count(record.wCounterId)) {
      *error = Cp("Ошибка экспорта ") + std::to_string(record.wCounterId);
      return FALSE;
    }
    *folder = datedFolder;
    return TRUE;
  }
  std::vector<EXPORT_CALL> calls;
  std::set<WORD> failing;
  std::string datedFolder;
  std::function<void()> onExport;
};

// A connection that notes when it is closed.
class WatchedConnection final : public CDatabaseConnection {
public:
  // The count lives in the fixture because the export owns the connection and destroys it before
  // the test can look.
  explicit WatchedConnection(int* closes) : m_closes(closes) {}
  void Close() override {
    // A Close() on a connection that is not open is not counted, so closes == 1 means one open
    // connection was closed, however often Close() was called.
    if (IsOpen()) ++*m_closes;
    CDatabaseConnection::Close();
  }

private:
  int* m_closes;
};

// Three calculators of type 4 that get the ids 1, 2 and 3, with export folders that really exist:
// a path that is not a folder is not opened.
class ExcelExportTest : public ::testing::Test {
protected:
  ExcelExportTest() {
    engine.archiveConnect = disk.connect;
    engine.monitorConnect = SqliteConnect(disk.folder.path() / "Monitoring.sqlite");
    std::filesystem::create_directories(disk.folder.path() / "Отчеты" / "К 2024");
    std::filesystem::create_directories(disk.folder.path() / "Мониторинг");
    config.m_Settings.strExportQueryDir = Cp((disk.folder.path() / "Отчеты").string());
    config.m_Settings.strExportMonitorDir = Cp((disk.folder.path() / "Мониторинг").string());
    // The dated folder is what the fake exporter reports, so a test can tell it from the root
    // above it.
    exporter.datedFolder = Cp((disk.folder.path() / "Отчеты" / "К 2024").string());
    for (const char* name : {"А", "Б", "В"}) ids.push_back(disk.Add(Counter(name, 4)));
  }
  BOOL Export(std::vector<WORD> list, DWORD scope) {
    // The ports are built anew for each call but refer to the fixture's members, so changes to a
    // fake between calls take effect.
    EXPORT_PORTS ports{config,   engine, messages, dialogs,
                       exporter, frame,  files,    [this] { return std::make_unique<WatchedConnection>(&closes); }};
    return ExportToExcel(ports, static_cast<WORD>(list.size()), list.data(), scope);
  }
  ConfigOnDisk disk;
  CConfiguration& config = disk.config;
  FakeEngine engine;
  FakeMessages messages;
  FakeDialogs dialogs;
  FakeExporter exporter;
  FakeFrame frame;
  FakeFiles files;
  std::vector<WORD> ids;
  int closes = 0;
};

TEST_F(ExcelExportTest, AGroupWithOneFailureReportsItThenThePartialSuccessAndOpensTheRoot) {
  // ids[1] is 2, so the error text ends in 2 and the summary counts 2 of 3. The error is shown
  // first, with the icon, and the partial success after it without one.
  exporter.failing = {ids[1]};
  EXPECT_TRUE(Export(ids, 2));
  ASSERT_EQ(exporter.calls.size(), 3u);
  for (const EXPORT_CALL& c : exporter.calls) {
    EXPECT_FALSE(c.monitoring);
    EXPECT_TRUE(c.checkNodes);
    EXPECT_TRUE(c.connectionOpen);
  }
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Ошибка экспорта 2",
                                                        "Экспорт данных 2-и вычислителей из 3-и успешно завершен!"}));
  EXPECT_EQ(messages.shown[0].type, MB_OK | MB_ICONERROR);
  EXPECT_EQ(messages.shown[1].type, MB_OK);
  // The exporter reported the dated folder, yet a group opens the root above it.
  EXPECT_EQ(files.opened, (std::vector<std::filesystem::path>{disk.folder.path() / "Отчеты"}));
  EXPECT_EQ(closes, 1);
  ASSERT_EQ(dialogs.pollDialogs.size(), 1u);
  // The flags are the scope passed in, 2, plus 0x1000. The device type is 0 because the list is
  // not a single calculator; with one calculator it is that calculator's type, 4.
  EXPECT_EQ(dialogs.pollDialogs[0].flags, 0x1002u);
  EXPECT_EQ(dialogs.pollDialogs[0].deviceType, 0);
}

TEST_F(ExcelExportTest, OneCalculatorOpensItsDatedFolderAndMonitoringDataTheirOwnRoot) {
  EXPECT_TRUE(Export({ids[0]}, 1));
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Экспорт данных успешно завершен!"});
  EXPECT_EQ(files.opened, (std::vector<std::filesystem::path>{disk.folder.path() / "Отчеты" / "К 2024"}));
  EXPECT_FALSE(exporter.calls[0].checkNodes);
  EXPECT_EQ(dialogs.pollDialogs[0].flags, 0x1001u);
  EXPECT_EQ(dialogs.pollDialogs[0].deviceType, 4);
  // Switches the source to the monitoring data, which adds 0x2000 to the flags: 8 + 0x1000 +
  // 0x2000 = 0x3008.
  dialogs.exportSource = 1;
  files.opened.clear();
  EXPECT_TRUE(Export(ids, 8));
  EXPECT_EQ(dialogs.pollDialogs[1].flags, 0x3008u);
  // The calls of both exports are kept, one and then three, so the second export is read from the
  // end.
  EXPECT_TRUE(exporter.calls.back().monitoring);
  EXPECT_EQ(files.opened, (std::vector<std::filesystem::path>{disk.folder.path() / "Мониторинг"}));
}

TEST_F(ExcelExportTest, TheParametersAreSavedAndCurrentValuesRunToTheEndOfTheirLastDay) {
  dialogs.edit = [](QUERY_PROP& q) {
    q.bCurrent = TRUE;
    // The user picks 7 March 2024, 10:00; the export must receive 23:59:59 of that day, or the
    // values after ten o'clock would be left out.
    q.CurrentRange.stEnd = {2024, 3, 0, 7, 10, 0, 0, 0};
  };
  EXPECT_TRUE(Export({ids[0]}, 1));
  const SYSTEMTIME& end = exporter.calls[0].query.CurrentRange.stEnd;
  EXPECT_EQ(end.wDay, 7);
  EXPECT_EQ(end.wHour, 23);
  EXPECT_EQ(end.wMinute, 59);
  EXPECT_EQ(end.wSecond, 59);
  // Read back from disk, so this shows the parameters were saved and not just changed in memory.
  const auto again = disk.Reloaded();
  EXPECT_TRUE(again->m_ExportQueryProp.bCurrent);
  EXPECT_EQ(again->m_ExportQueryProp.CurrentRange.stEnd.wDay, 7);
}

TEST_F(ExcelExportTest, NoCalculatorRunsTheDialogsAndSavesButSaysNothing) {
  // With a count of 0 both dialogs still run and the connection is opened and closed, but the
  // result is FALSE and no success is claimed.
  EXPECT_FALSE(Export({}, 8));
  EXPECT_EQ(dialogs.Runs("ExportOptions"), 1);
  EXPECT_EQ(dialogs.pollDialogs.size(), 1u);
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_TRUE(files.opened.empty());
  EXPECT_EQ(closes, 1);
}

TEST_F(ExcelExportTest, EveryWayOutClosesTheConnectionAndOnlyAFolderIsOpened) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::vector<std::string> texts;
    // 0 where a dialog was cancelled, as no open connection was closed; 1 where the export got as
    // far as the connection.
    int closes;
  };
  const Case cases[] = {
      {"options cancelled", [&] { dialogs.exportOk = false; }, {}, 0},
      {"parameters cancelled", [&] { dialogs.pollOk = false; }, {}, 0},
      {"every export fails",
       [&] {
         // With no success at all the summary is left out, and just the three errors are shown.
         exporter.failing = {ids[0], ids[1], ids[2]};
       },
       {"Ошибка экспорта 1", "Ошибка экспорта 2", "Ошибка экспорта 3"},
       1},
      {"the root is a file",
       [&] { config.m_Settings.strExportQueryDir = Cp((disk.folder.path() / "Database.sqlite").string()); },
       {"Экспорт данных успешно завершен!"},
       1},
      // Last: the calculator stays deleted.
      {"a calculator deleted meanwhile",
       [&] { exporter.onExport = [&] { config.DeleteCounter(ids[2], FALSE); }; },
       {"Не найден вычислитель с заданным идентификатором!"},
       1},
  };
  // The cases share one fixture, so the end of the loop puts back the dialogs' answers, the
  // exporter, the messages and the count. The configuration is not put back.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    Export(ids, 8);
    EXPECT_EQ(messages.Texts(), c.texts);
    EXPECT_EQ(closes, c.closes);
    EXPECT_TRUE(files.opened.empty());
    dialogs.exportOk = true;
    dialogs.pollOk = true;
    exporter = FakeExporter();
    messages.shown.clear();
    closes = 0;
  }
}

TEST_F(ExcelExportTest, AConnectionThatCannotBeOpenedShowsItsError) {
  // SQLite creates a missing file but not a missing directory, so this connection fails to open.
  engine.archiveConnect = "DRIVER={SQLite3};Database=/nonexistent/dir/x.sqlite;";
  EXPECT_FALSE(Export(ids, 8));
  EXPECT_TRUE(exporter.calls.empty());
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].type, MB_OK | MB_ICONERROR);
  EXPECT_FALSE(messages.shown[0].text.empty());
}

}  // namespace
