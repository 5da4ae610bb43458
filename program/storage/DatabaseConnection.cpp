/*
 * Holds one ODBC connection, settles which SQL dialect it speaks and runs the program's statements
 * on it. The methods that change tables only build SQL text and pass it to Execute; Run then
 * splits it into the pieces the dialect needs, and RunPiece sends each on a statement handle of
 * its own. Catalog look-ups bypass that path and call the ODBC catalog functions directly. Open
 * has to succeed before anything can reach a database, and it sets the text form and dialect the
 * other methods rely on. Failures come back as FALSE, with the reason in m_strLastError.
 */
#include "program/storage/DatabaseConnection.h"

#include <cctype>
#include <string_view>

#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"

namespace {

// The search for the terminator stops at the slot's size, so a name that fills its slot completely
// is not read past its end.
std::string Trimmed(const char* text, std::size_t slot) {
  std::string_view s(text, strnlen(text, slot));
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

// The cast to unsigned char matters for Cyrillic letters: as plain char they may be negative,
// which toupper does not accept.
bool SameNameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// A NULL counts as unread, so callers skip the row instead of taking it for an empty name.
bool ReadCatalogText(const odbc::TextApi& api, SQLHSTMT stmt, SQLUSMALLINT column, std::string& text) {
  bool isNull = false;
  return api.GetText(stmt, column, text, isNull) && !isNull;
}

// Only the connection text is raised to capitals, so `key` must be given in capitals. It matches
// anywhere in the text, not just at the start of a setting.
bool HasKeyNoCase(const std::string& connection, std::string_view key) {
  std::string upper;
  for (char c : connection) upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  return upper.find(key) != std::string::npos;
}

}  // namespace

// The type words are filled in from the start, so they can be used before a database is opened.
CDatabaseConnection::CDatabaseConnection() { SelectDialect(DbDialect::Access); }

CDatabaseConnection::~CDatabaseConnection() { Close(); }

void CDatabaseConnection::SelectDialect(DbDialect dialect) {
  m_Dialect = dialect;
  // The flag repeats what m_Dialect says for SQL Server; setting both here together keeps them
  // from drifting apart.
  m_bSqlServer = dialect == DbDialect::SqlServer ? TRUE : FALSE;
  const auto words = sqldialect::WordsOf(dialect);
  m_strDateTimeType = words.dateTime;
  m_strByteType = words.byte;
  m_strSmallIntType = words.smallInt;
  m_strIntegerType = words.integer;
  m_strRealType = words.real;
}

// Drops the present connection first, then builds the new one in local handles. The members are
// assigned only once the driver has connected, so a failed call leaves the object closed and its
// handles empty.
BOOL CDatabaseConnection::Open(const char* connection) {
  Close();
  std::string text = connection ? connection : "";
  const DbDialect dialect = sqldialect::FromConnectionString(text);
  odbc::TextApi api;
  api.narrow = dialect == DbDialect::Sqlite;
  if (dialect == DbDialect::Sqlite && !HasKeyNoCase(text, "TIMEOUT=")) {
    // A writer waits a bounded time for another one's lock instead of failing at once (or waiting
    // the driver's own 100 seconds).
    if (!text.empty() && text.back() != ';') text += ';';
    // With the default wait, "Driver=X" becomes "Driver=X;Timeout=5000;". A timeout already in the
    // string takes precedence over SetBusyTimeout.
    text += cnum::Format("Timeout=%d;", m_nBusyTimeoutMs);
  }
  odbc::OdbcHandle env(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
  // ODBC wants the version chosen before a connection handle is allocated from the environment.
  if (!env || !odbc::Succeeded(
                  SQLSetEnvAttr(env.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0))) {
    m_strLastError = "Ошибка открытия базы данных!"_cp;
    return FALSE;
  }
  // Declared after the environment, so on an early return it is destroyed before it, the order
  // ODBC requires.
  odbc::OdbcHandle dbc(SQL_HANDLE_DBC, env.get());
  if (!dbc) {
    m_strLastError = api.Diagnostics(SQL_HANDLE_ENV, env.get());
    if (m_strLastError.empty()) m_strLastError = "Ошибка открытия базы данных!"_cp;
    return FALSE;
  }
  if (!odbc::Succeeded(api.DriverConnect(dbc.get(), text))) {
    m_strLastError = api.Diagnostics(SQL_HANDLE_DBC, dbc.get());
    if (m_strLastError.empty()) m_strLastError = "Ошибка открытия базы данных!"_cp;
    return FALSE;
  }
  // A data source name tells nothing: the driver that answered decides how texts travel, and the
  // database it serves decides the words unless the string named SQL Server.
  DbDialect chosen = dialect;
  SQLCHAR info[256] = {};
  SQLSMALLINT infoLength = 0;
  if (odbc::Succeeded(SQLGetInfo(dbc.get(), SQL_DRIVER_NAME, info, sizeof info, &infoLength)) &&
      HasKeyNoCase(reinterpret_cast<char*>(info), "SQLITE"))
    api.narrow = true;
  // Only the Access answer is open to correction by the database's own name; a string recognised
  // as another dialect keeps it. A name that matches neither test leaves Access in place.
  if (dialect == DbDialect::Access &&
      odbc::Succeeded(SQLGetInfo(dbc.get(), SQL_DBMS_NAME, info, sizeof info, &infoLength))) {
    if (HasKeyNoCase(reinterpret_cast<char*>(info), "SQLITE"))
      chosen = DbDialect::Sqlite;
    else if (HasKeyNoCase(reinterpret_cast<char*>(info), "POSTGRESQL"))
      chosen = DbDialect::PostgreSql;
  }
  m_Text = api;
  m_hEnv = std::move(env);
  m_hDbc = std::move(dbc);
  SelectDialect(chosen);
  if (m_Dialect == DbDialect::Sqlite) {
    // Readers and the writer threads share the file: readers must not block the writer.
    RunPiece("PRAGMA journal_mode=WAL", nullptr);
  }
  return TRUE;
}

void CDatabaseConnection::Close() {
  // The connection belongs to the environment and has to be released first.
  m_hDbc.Reset();
  m_hEnv.Reset();
}

BOOL CDatabaseConnection::RunPiece(const std::string& piece, odbc::OdbcHandle* result) {
  odbc::OdbcHandle stmt(SQL_HANDLE_STMT, m_hDbc.get());
  if (!stmt) {
    m_strLastError = m_Text.Diagnostics(SQL_HANDLE_DBC, m_hDbc.get());
    if (m_strLastError.empty()) m_strLastError = "Ошибка выполнения запроса к базе данных!"_cp;
    return FALSE;
  }
  const SQLRETURN rc = m_Text.ExecDirect(stmt.get(), piece);
  // SQL_NO_DATA is what an UPDATE or DELETE reports when no row matched. It is a success with 0
  // rows, and callers such as DeleteRows depend on that.
  if (!odbc::Succeeded(rc) && rc != SQL_NO_DATA) {
    m_strLastError = m_Text.Diagnostics(SQL_HANDLE_STMT, stmt.get());
    if (m_strLastError.empty()) m_strLastError = "Ошибка выполнения запроса к базе данных!"_cp;
    return FALSE;
  }
  SQLLEN rows = -1;
  if (rc == SQL_NO_DATA)
    rows = 0;
  else if (!odbc::Succeeded(SQLRowCount(stmt.get(), &rows)))
    rows = -1;
  m_nRowsAffected = static_cast<long>(rows);
  // The caller takes over the handle to fetch from it. Without `result` the handle ends with this
  // call, and any open result set with it.
  if (result) *result = std::move(stmt);
  return TRUE;
}

// Pieces run in order and the first failure stops the rest. Nothing is rolled back, so pieces that
// ran before it keep their effect.
BOOL CDatabaseConnection::Run(const std::string& statement, odbc::OdbcHandle* result) {
  const auto pieces = sqldialect::Adapt(m_Dialect, statement);
  long rows = 0;
  for (const auto& piece : pieces) {
    // The hook is asked before the connection is checked, so it sees statements even when no
    // database is open. What it gets is the adapted piece, not the caller's text.
    if (m_pHook) {
      std::string error;
      if (!m_pHook->BeforeStatement(piece, error)) {
        m_strLastError = error;
        return FALSE;
      }
    }
    if (!m_hDbc) {
      m_strLastError = "Соединение с базой данных не открыто!"_cp;
      return FALSE;
    }
    // Every piece but the last runs to completion; a result set can only come from the last.
    if (!RunPiece(piece, &piece == &pieces.back() ? result : nullptr)) return FALSE;
    if (m_nRowsAffected > 0) rows += m_nRowsAffected;
  }
  // For several pieces the count becomes the sum of the known ones: 3, -1 and 2 give 5. A single
  // piece keeps its own count, including the -1 for unknown.
  if (pieces.size() > 1) m_nRowsAffected = rows;
  return TRUE;
}

BOOL CDatabaseConnection::Execute(const char* statement) { return Run(statement ? statement : "", nullptr); }

BOOL CDatabaseConnection::CreateTable(const char* table, WORD count, const char (*names)[64], const char (*types)[32]) {
  std::string sql = "CREATE TABLE ";
  sql += table;
  sql += " (";
  for (WORD i = 0; i < count; ++i) {
    if (i) sql += ',';
    // Blanks around names and types are dropped and one space is put between them, so a type word
    // with a leading space gives the same SQL as one without.
    sql += Trimmed(names[i], 64);
    sql += ' ';
    sql += Trimmed(types[i], 32);
  }
  sql += ')';
  return Execute(sql.c_str());
}

BOOL CDatabaseConnection::DropTable(const char* table) { return Execute((std::string("DROP TABLE ") + table).c_str()); }

std::string CDatabaseConnection::FormatVarchar(int length) const { return cnum::Format(" varchar(%d)", length); }

BOOL CDatabaseConnection::AddColumn(const char* table, const char* column, int length) {
  return Execute((std::string("ALTER TABLE ") + table + " ADD " + column + FormatVarchar(length)).c_str());
}

BOOL CDatabaseConnection::AddPrimaryKey(const char* table, const char* column) {
  // Table and column both go into the name, so keys on different tables do not collide: column
  // Time_Stamp of table A gives PK_A_Time_Stamp.
  const std::string name = std::string("PK_") + table + "_" + column;
  // SQLite cannot add a constraint to a table that exists; a unique index keeps the same promise.
  if (m_Dialect == DbDialect::Sqlite)
    return Execute(("CREATE UNIQUE INDEX " + name + " ON " + table + "(" + column + ")").c_str());
  return Execute(
      (std::string("ALTER TABLE ") + table + " ADD CONSTRAINT " + name + " PRIMARY KEY (" + column + ")").c_str());
}

BOOL CDatabaseConnection::CreateIndex(const char* table, const char* column) {
  return Execute(
      (std::string("CREATE INDEX IX_") + table + "_" + column + " ON " + table + "(" + column + ")").c_str());
}

BOOL CDatabaseConnection::DropColumn(const char* table, const char* column) {
  return Execute((std::string("ALTER TABLE ") + table + " DROP COLUMN " + column).c_str());
}

BOOL CDatabaseConnection::DeleteRows(const char* table, const char* condition) {
  std::string sql = std::string("DELETE FROM ") + table;
  // A null condition leaves out the WHERE and empties the whole table.
  if (condition) sql += std::string(" WHERE ") + condition;
  return Execute(sql.c_str());
}

// The return value says whether the catalog could be read, `exists` whether the name was found.
// Callers must check the first before trusting the second, since `exists` is also FALSE after a
// failure.
BOOL CDatabaseConnection::CatalogHas(bool columnLookup, const char* table, const char* column, BOOL* exists) {
  *exists = FALSE;
  if (!m_hDbc) {
    m_strLastError = "Соединение с базой данных не открыто!"_cp;
    return FALSE;
  }
  odbc::OdbcHandle stmt(SQL_HANDLE_STMT, m_hDbc.get());
  if (!stmt) {
    m_strLastError = m_Text.Diagnostics(SQL_HANDLE_DBC, m_hDbc.get());
    return FALSE;
  }
  // The folded name is used only for the catalog query; the comparison further down uses the
  // caller's name and ignores letter case.
  const std::string tableName = sqldialect::FoldName(m_Dialect, table);
  SQLRETURN rc = columnLookup ? m_Text.Columns(stmt.get(), tableName) : m_Text.Tables(stmt.get(), tableName, "TABLE");
  if (!odbc::Succeeded(rc)) {
    m_strLastError = m_Text.Diagnostics(SQL_HANDLE_STMT, stmt.get());
    if (m_strLastError.empty()) m_strLastError = "Ошибка чтения каталога базы данных!"_cp;
    return FALSE;
  }
  // `column` is null in a table look-up and must not be turned into a string, so the choice is
  // made before the conversion.
  const std::string wanted = columnLookup ? column : table;
  for (;;) {
    rc = SQLFetch(stmt.get());
    // Running out of rows is the normal answer for a missing name: the call succeeds with `exists`
    // still FALSE.
    if (rc == SQL_NO_DATA) return TRUE;
    if (!odbc::Succeeded(rc)) {
      m_strLastError = m_Text.Diagnostics(SQL_HANDLE_STMT, stmt.get());
      if (m_strLastError.empty()) m_strLastError = "Ошибка чтения каталога базы данных!"_cp;
      return FALSE;
    }
    // The name pattern treats '_' as a wildcard: compare the names that came back. Columns are read
    // in ascending order, as every driver allows.
    std::string owner, got;
    // In both catalog results column 3 is the table name; column 4 is the column name only in the
    // column listing.
    if (!ReadCatalogText(m_Text, stmt.get(), 3, owner)) continue;
    if (columnLookup && !ReadCatalogText(m_Text, stmt.get(), 4, got)) continue;
    if (!columnLookup) got = owner;
    // A column must also belong to the right table: the pattern INT_PP would equally match a table
    // INTXPP, whose columns arrive in the same result.
    if (SameNameNoCase(got, wanted) && (!columnLookup || SameNameNoCase(owner, table))) {
      *exists = TRUE;
      return TRUE;
    }
  }
}

BOOL CDatabaseConnection::TableExists(const char* table, BOOL* exists) {
  return CatalogHas(false, table, nullptr, exists);
}

BOOL CDatabaseConnection::ColumnExists(const char* table, const char* column, BOOL* exists) {
  return CatalogHas(true, table, column, exists);
}

// The list is emptied first and filled while reading, so after a failure it may hold only some of
// the names.
BOOL CDatabaseConnection::ListTables(std::vector<std::string>* tables) {
  tables->clear();
  if (!m_hDbc) {
    m_strLastError = "Соединение с базой данных не открыто!"_cp;
    return FALSE;
  }
  odbc::OdbcHandle stmt(SQL_HANDLE_STMT, m_hDbc.get());
  if (!stmt || !odbc::Succeeded(m_Text.Tables(stmt.get(), "%", "TABLE"))) {
    // If no statement handle could be made, the reason lies with the connection; otherwise it lies
    // with the statement.
    m_strLastError = m_Text.Diagnostics(stmt ? SQL_HANDLE_STMT : SQL_HANDLE_DBC, stmt ? stmt.get() : m_hDbc.get());
    if (m_strLastError.empty()) m_strLastError = "Ошибка чтения каталога базы данных!"_cp;
    return FALSE;
  }
  for (;;) {
    const SQLRETURN rc = SQLFetch(stmt.get());
    if (rc == SQL_NO_DATA) return TRUE;
    if (!odbc::Succeeded(rc)) {
      m_strLastError = m_Text.Diagnostics(SQL_HANDLE_STMT, stmt.get());
      if (m_strLastError.empty()) m_strLastError = "Ошибка чтения каталога базы данных!"_cp;
      return FALSE;
    }
    std::string name;
    if (ReadCatalogText(m_Text, stmt.get(), 3, name)) tables->push_back(name);
  }
}
