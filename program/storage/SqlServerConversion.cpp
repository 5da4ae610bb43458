/*
 * Moves the configuration tables into a server database and switches the program to it by
 * rewriting its connection file. Convert runs the steps in a fixed order: check both strings,
 * connect, back up, prepare the new file, copy tables, add keys, and only then commit the file.
 * Each step returns FALSE with the message already stored, which ends the chain. Failures after
 * the backup also go through the cleanup that drops the prepared file and the backup.
 */
#include "program/storage/SqlServerConversion.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"
#include "program/storage/DatabaseConnection.h"

namespace {

// The configuration tables in copy order; the keys are made in this order after every copy.
struct COPIED_TABLE {
  const char* name;
  BOOL copyRows;
  const char* keyColumn;  // nullptr: no primary key
};
constexpr COPIED_TABLE kTables[] = {
    {"COUNTERS", TRUE, "Counter_ID"},
    {"GROUPS", TRUE, "Group_ID"},
    {"CLIENTS", TRUE, "Client_ID"},
    {"CONFIG", TRUE, "Prop_ID"},
    {"REPORT_TEMPLATES", TRUE, "Report_ID"},
    {"COUNTER_REPORTS", TRUE, nullptr},
    {"CURRENT_VALUES_UPDATE", FALSE, nullptr},
};
// No code of the program makes CLIENTS: a database without it converts without it.
constexpr const char* kOptionalTable = "CLIENTS";

// The flag selects the Russian case form: the texts ending in "для" need one form, the connection
// error ending in "к" needs the other.
const char* Database(BOOL monitoring, BOOL prepositional) {
  if (monitoring) return prepositional ? "базе данных мониторинга"_cp : "базы данных мониторинга"_cp;
  return prepositional ? "основной базе данных"_cp : "основной базы данных"_cp;
}

// A control character would shift the lines of ConnectionString.ini, and 0x98 is no CP1251 character.
bool HoldsOnlyLineText(const std::string& text) {
  // CR and LF fall under the 0x20 limit, so an accepted string takes exactly one line of the file.
  // A tab is refused as well, and an empty text passes.
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || b == 0x98) return false;
  }
  return true;
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bytes.clear();
  char buffer[4096];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A signal can interrupt read before it delivers anything; that is no failure, so the call is
    // repeated.
    if (n < 0 && errno == EINTR) continue;
    // After a read error bytes may hold the beginning of the file, so the caller must not use it
    // when the result is false.
    if (n < 0) ok = false;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ok;
}

}  // namespace

CSqlServerConversion::CSqlServerConversion(CDatabaseConnection* source, std::filesystem::path programFolder)
    : m_pSourceDb(source), m_strIniPath(programFolder / "ConnectionString.ini"),
      m_strBackupPath(programFolder / "CopyConnectionString.ini") {}

const char* CSqlServerConversion::TemplateText() {
  return "SERVER=; DATABASE=; DRIVER={SQL Server}; Trusted_Connection=Yes;";
}

std::string CSqlServerConversion::CharacterMessage(BOOL monitoring) {
  return std::string("Недопустимый символ в строке подключения для "_cp) + Database(monitoring, FALSE);
}

// Returns FALSE so that a caller can store the message and leave in one statement.
BOOL CSqlServerConversion::Fail(std::string message) {
  m_strMessage = std::move(message);
  return FALSE;
}

// For failures once the new file is being made. It cleans up files only; tables already copied to
// the server are not touched.
BOOL CSqlServerConversion::FailAndRestore(std::string message) {
  RestoreConnectionFile();
  return Fail(std::move(message));
}

BOOL CSqlServerConversion::Convert(const std::string& mainString, const std::string& monitorString) {
  m_strMessage.clear();
  if (!CheckString(mainString, FALSE) || !CheckString(monitorString, TRUE)) return FALSE;
  // The monitoring connection serves only as the proof that the database can be reached.
  CDatabaseConnection main, monitor;
  // Both connections are proved before anything is written, so a wrong string leaves the files and
  // the server tables untouched.
  if (!Connect(main, mainString, FALSE) || !Connect(monitor, monitorString, TRUE)) return FALSE;
  monitor.Close();
  if (!BackUpConnectionFile()) return FALSE;
  if (!WriteConnectionFile(mainString, monitorString)) return FALSE;
  // Keys come after all the copying, and the file is committed last, so the new strings take force
  // only when the tables and their keys are complete.
  if (!CopyTables(main) || !CreateKeys(main)) return FALSE;
  return CommitConnectionFile();
}

BOOL CSqlServerConversion::CheckString(const std::string& text, BOOL monitoring) {
  // An unedited template contains both empty settings and is refused here, with the server name
  // reported first.
  if (text.find("SERVER=;") != std::string::npos)
    return Fail(std::string("Не задано имя SQL-сервера в строке подключения для "_cp) + Database(monitoring, FALSE));
  if (text.find("DATABASE=;") != std::string::npos)
    return Fail(std::string("Не задано имя базы данных в строке подключения для "_cp) + Database(monitoring, FALSE));
  if (!HoldsOnlyLineText(text)) return Fail(CharacterMessage(monitoring));
  return TRUE;
}

BOOL CSqlServerConversion::Connect(CDatabaseConnection& db, const std::string& text, BOOL monitoring) {
  if (db.Open(text.c_str())) return TRUE;
  return Fail(std::string("Ошибка подключения к  "_cp) + Database(monitoring, TRUE) + ":\n" + db.m_strLastError);
}

BOOL CSqlServerConversion::BackUpConnectionFile() {
  m_bBackupMade = FALSE;
  m_nIniMode = 0600;
  std::error_code ec;
  // The link itself is examined, not its target: a link that points to nothing counts as existing
  // and ends in a read error instead of passing for a first-time setup.
  const auto status = std::filesystem::symlink_status(m_strIniPath, ec);
  // Without an old file there is nothing to back up; the new one then gets mode 0600.
  if (!std::filesystem::exists(status)) return TRUE;
  m_nIniMode = osfs::PermissionBits(m_strIniPath, 0600);
  const char* const kBackupFailed = "Ошибка создания резервной копии файла строк подключения"_cp;
  std::string bytes;
  if (!ReadWholeFile(m_strIniPath, bytes)) return Fail(kBackupFailed);
  osfs::CReplacementFile backup;
  if (!backup.Create(m_strBackupPath, m_nIniMode) || !backup.Write(bytes) || !backup.Commit())
    return Fail(kBackupFailed);
  // Set only after the commit, because the cleanup uses it to decide whether the backup is this
  // run's to delete.
  m_bBackupMade = TRUE;
  return TRUE;
}

BOOL CSqlServerConversion::WriteConnectionFile(const std::string& mainString, const std::string& monitorString) {
  // CP1251 with CR LF, as the start-up reads it.
  if (!m_IniFile.Create(m_strIniPath, m_nIniMode)) return FailAndRestore("Ошибка создания файла строк подключения"_cp);
  // The main string must be the first line and the monitoring string the second. The data stays in
  // the pending file until CommitConnectionFile.
  if (!m_IniFile.Write(mainString + "\r\n" + monitorString + "\r\n"))
    return FailAndRestore("Ошибка записи в файл строк подключения"_cp);
  return TRUE;
}

BOOL CSqlServerConversion::CopyTables(CDatabaseConnection& main) {
  m_bClientsCopied = FALSE;
  for (const COPIED_TABLE& table : kTables) {
    // Compared as text, since comparing the two pointers would compare addresses.
    const bool optional = std::string_view(table.name) == kOptionalTable;
    if (optional) {
      BOOL exists = FALSE;
      // A failed lookup is an error of its own and must not be taken for a missing table, or the
      // clients would be dropped silently.
      if (!m_pSourceDb->TableExists(table.name, &exists))
        return FailAndRestore(
            cnum::Format("Ошибка экспорта таблицы %s:\n%s"_cp, table.name, m_pSourceDb->m_strLastError.c_str()));
      if (!exists) continue;
    }
    if (!m_pSourceDb->CopyTable(&main, table.name, table.copyRows))
      return FailAndRestore(
          cnum::Format("Ошибка экспорта таблицы %s:\n%s"_cp, table.name, m_pSourceDb->m_strLastError.c_str()));
    // CreateKeys relies on this to know whether the server has the table.
    if (optional) m_bClientsCopied = TRUE;
  }
  return TRUE;
}

BOOL CSqlServerConversion::CreateKeys(CDatabaseConnection& main) {
  // This table has no key column in the list and gets an index instead.
  if (!main.CreateIndex("CURRENT_VALUES_UPDATE", "Counter_ID"))
    return FailAndRestore("Ошибка создания индекса в таблице CURRENT_VALUES_UPDATE:\n"_cp + main.m_strLastError);
  for (const COPIED_TABLE& table : kTables) {
    if (!table.keyColumn) continue;
    // A skipped CLIENTS table was not created by this run, so asking for its key could fail the
    // whole conversion.
    if (std::string_view(table.name) == kOptionalTable && !m_bClientsCopied) continue;
    if (!main.AddPrimaryKey(table.name, table.keyColumn))
      return FailAndRestore(cnum::Format("Ошибка создания первичного ключа в таблице %s:\n%s"_cp, table.name,
                                         main.m_strLastError.c_str()));
  }
  return TRUE;
}

BOOL CSqlServerConversion::CommitConnectionFile() {
  if (!m_IniFile.Commit()) return FailAndRestore("Ошибка записи в файл строк подключения"_cp);
  std::error_code ec;
  // The new strings are already in force here, so an error while deleting the backup is ignored
  // and does not turn success into failure.
  std::filesystem::remove(m_strBackupPath, ec);
  m_bBackupMade = FALSE;
  return TRUE;
}

void CSqlServerConversion::RestoreConnectionFile() {
  m_IniFile.Discard();
  // A CopyConnectionString.ini that this run did not write is left alone.
  if (m_bBackupMade) {
    std::error_code ec;
    std::filesystem::remove(m_strBackupPath, ec);
    m_bBackupMade = FALSE;
  }
}
