#pragma once
// What one kind of database needs differently. Only CDatabaseConnection and CTableRecordset use this.
#include <string>
#include <string_view>
#include <vector>

enum class DbDialect {
  Access,      // the historical default words; also what an unknown driver gets
  SqlServer,   // "SQLSERVER" in the connection string (FreeTDS registered as "SQL Server")
  PostgreSql,  // psqlODBC
  Sqlite,      // the SQLite3 ODBC driver
};

namespace sqldialect {

// The dialect of a connection string: upper-cased and without blanks, "SQLSERVER" wins, then
// PostgreSQL and SQLite drivers are recognised, anything else keeps the Access words.
DbDialect FromConnectionString(std::string_view connection);

struct TypeWords {
  const char* dateTime;
  const char* byte;
  const char* smallInt;
  const char* integer;
  const char* real;
};
TypeWords WordsOf(DbDialect dialect);

// The statements that carry one statement of the program on this dialect: ODBC date and timestamp
// escapes become the dialect's literals (text literals are never touched), and an ALTER TABLE ADD of
// several columns is split where the database takes one column at a time.
std::vector<std::string> Adapt(DbDialect dialect, std::string_view statement);

// A column or table name as the server keeps it when it was written unquoted.
std::string FoldName(DbDialect dialect, std::string_view name);

}  // namespace sqldialect
