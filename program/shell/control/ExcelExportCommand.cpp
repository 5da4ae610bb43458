/*
 * Takes a spreadsheet export from the user's choices to the opened result folder. The options
 * dialog picks the data source, which decides the parameter record, the dialog flags, the
 * connection string and the folder used later. The parameters are saved before the database is
 * opened, and then the calculators are exported one after another over that single connection.
 */
#include "program/shell/control/ExcelExportCommand.h"

#include <system_error>
#include <thread>

#include "platform/text/Cp1251.h"

namespace shell {
namespace {

constexpr DWORD kExportFlag = 0x1000;
constexpr DWORD kMonitoringExportFlags = 0x3000;

// Closes the export's connection on every way out.
class ConnectionGuard {
public:
  // Takes ownership of the connection, which must not be null: the destructor uses it unchecked.
  // Close also runs here after the explicit Close of a finished export, so it has to tolerate a
  // second call.
  explicit ConnectionGuard(std::unique_ptr<CDatabaseConnection> db) : m_db(std::move(db)) {}
  ~ConnectionGuard() { m_db->Close(); }
  ConnectionGuard(const ConnectionGuard&) = delete;
  ConnectionGuard& operator=(const ConnectionGuard&) = delete;
  CDatabaseConnection* get() const { return m_db.get(); }

private:
  std::unique_ptr<CDatabaseConnection> m_db;
};

// Opens the folder only when it is one: a text of a settings row or of the exporter never makes
// the desktop run a file.
void OpenFolder(IFileOpener& files, const std::string& folder) {
  const std::filesystem::path path(cp1251::ToUtf8(folder));
  std::error_code error;
  // The error_code overload does not throw: a missing or unreadable folder just gives false and
  // nothing is opened.
  if (!folder.empty() && std::filesystem::is_directory(path, error)) files.Open(path);
}

// With 3 of 5 exported the text names both numbers; with 5 of 5 it is the plain success message.
std::string ResultText(int succeeded, WORD total) {
  if (succeeded == total) return "Экспорт данных успешно завершен!"_cp;
  return "Экспорт данных "_cp + std::to_string(succeeded) + "-и вычислителей из "_cp + std::to_string(total) +
         "-и успешно завершен!"_cp;
}

}  // namespace

BOOL ExportToExcel(const EXPORT_PORTS& p, WORD count, const WORD* ids, DWORD scope) {
  DWORD source = 0;
  if (!p.dialogs.ExportOptions(&source)) return FALSE;
  const BOOL monitoring = source == 1 ? TRUE : FALSE;
  // A reference into the configuration: the dialog edits the stored record in place, and
  // SaveSettings then persists that same record.
  QUERY_PROP& query = monitoring ? p.config.m_ExportMonitorProp : p.config.m_ExportQueryProp;
  WORD deviceType = 0;
  if (scope == 1) {
    // Only a single calculator has one device type to offer the dialog; a group or all calculators
    // keep 0.
    COUNTER_RECORD record{};
    if (count == 0 || !p.config.GetCounter(ids[0], &record)) {
      ShowErrorMessage(p.messages, p.config.m_strLastError.c_str());
      return FALSE;
    }
    deviceType = record.DeviceProp.wDeviceType;
  }
  int changed = 0;
  // The scope bits are joined with the source's flags: one calculator's poll data gives 0x1001, a
  // group's monitoring data 0x3002.
  const DWORD flags = scope | (monitoring ? kMonitoringExportFlags : kExportFlag);
  if (!p.dialogs.PollParameters(&query, deviceType, "Orvisto", flags, &changed)) return FALSE;
  if (!p.config.SaveSettings(monitoring ? PROP_ID_EXPORT_MONITOR : PROP_ID_EXPORT_QUERY)) {
    ShowErrorMessage(p.messages, p.config.m_strLastError.c_str());
    return FALSE;
  }
  // Current values are exported to the end of the range's last day. The stored record keeps its
  // range as entered.
  QUERY_PROP exported;
  CopyRecord(exported, query);
  if (exported.bCurrent) {
    exported.CurrentRange.stEnd.wHour = 23;
    exported.CurrentRange.stEnd.wMinute = 59;
    exported.CurrentRange.stEnd.wSecond = 59;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ConnectionGuard db(p.makeConnection ? p.makeConnection() : std::make_unique<CDatabaseConnection>());
  if (!db.get()->Open(p.engine.ConnectionString(monitoring).c_str())) {
    ShowErrorMessage(p.messages, db.get()->m_strLastError.c_str());
    return FALSE;
  }
  int succeeded = 0;
  std::string lastFolder;
  for (WORD i = 0; i < count; ++i) {
    COUNTER_RECORD record{};
    if (!p.config.GetCounter(ids[i], &record)) {
      ShowErrorMessage(p.messages, p.config.m_strLastError.c_str());
      return FALSE;
    }
    std::string error, folder;
    p.frame.SetWaitCursor(true);
    const BOOL done = p.exporter.ExportData(db.get(), monitoring, scope != 1, record, exported, &error, &folder);
    p.frame.SetWaitCursor(false);
    if (!done) {
      ShowErrorMessage(p.messages, error.c_str());
      // One calculator's failure does not stop the rest; it only lowers the count in the final
      // message.
      continue;
    }
    ++succeeded;
    lastFolder = folder;
  }
  db.get()->Close();
  if (succeeded == 0) return FALSE;
  p.messages.Show(ResultText(succeeded, count).c_str(), "Orvisto", MB_OK);
  const PROGRAM_SETTINGS& s = p.config.m_Settings;
  // A single export opens the folder the exporter reported, several open the configured export
  // directory for the chosen source.
  OpenFolder(p.files, scope == 1 ? lastFolder : monitoring ? s.strExportMonitorDir : s.strExportQueryDir);
  return TRUE;
}

}  // namespace shell
