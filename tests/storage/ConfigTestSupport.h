#pragma once
// Helpers for the configuration tests: a configuration opened on a fresh database, and dumps of
// tables and rows to compare databases before and after an operation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "DbTestSupport.h"
#include "program/storage/Configuration.h"
#include "program/storage/TableRecordset.h"

namespace configtest {

inline std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Every table (upper-cased name) with its column names and rows as texts.
struct TableDump {
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
  bool operator==(const TableDump&) const = default;
};
using DatabaseDump = std::map<std::string, TableDump>;

inline DatabaseDump Dump(CDatabaseConnection& db) {
  DatabaseDump dump;
  std::vector<std::string> tables;
  EXPECT_TRUE(db.ListTables(&tables)) << db.m_strLastError;
  for (const auto& table : tables) {
    TableDump& t = dump[Upper(table)];
    CTableRecordset rs(&db);
    EXPECT_TRUE(rs.Open(table.c_str(), nullptr, nullptr)) << rs.m_strLastError;
    rs.CacheColumnInfo();
    for (short i = 0; i < rs.GetODBCFieldCount(); ++i) {
      CODBCFieldInfo info;
      if (rs.GetODBCFieldInfo(i, &info)) t.columns.push_back(info.m_strName);
    }
    for (; !rs.IsEOF(); rs.MoveNext()) {
      std::vector<std::string> row;
      for (const auto& name : t.columns) {
        std::string value;
        rs.GetField(name.c_str(), &value);
        row.push_back(value);
      }
      t.rows.push_back(row);
    }
    std::sort(t.rows.begin(), t.rows.end());
  }
  return dump;
}

inline long CountRows(CDatabaseConnection& db, const char* table, const std::string& filter) {
  CTableRecordset rs(&db);
  if (!rs.Open(table, filter.empty() ? nullptr : filter.c_str(), nullptr)) return -1;
  long n = 0;
  for (; !rs.IsEOF(); rs.MoveNext()) ++n;
  return n;
}

inline bool HasTable(CDatabaseConnection& db, const std::string& table) {
  BOOL exists = FALSE;
  EXPECT_TRUE(db.TableExists(table.c_str(), &exists)) << db.m_strLastError;
  return exists != FALSE;
}

// A configuration on a fresh database: the configuration and archive connections on one database,
// monitoring on a second SQLite file (on PostgreSQL the same database).
class ConfigFixture : public dbtest::BothDatabases {
protected:
  void SetUp() override {
    BothDatabases::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    monitorConnection = GetParam() == dbtest::Backend::Sqlite
                            ? dbtest::SqliteConnectionString(m_db->folder() / "Monitoring.sqlite")
                            : m_db->connection();
    ASSERT_TRUE(config.OpenDatabase(m_db->connection().c_str(), DB_CONFIG)) << config.m_strLastError;
    ASSERT_TRUE(config.OpenDatabase(m_db->connection().c_str(), DB_ARCHIVE)) << config.m_strLastError;
    ASSERT_TRUE(config.OpenDatabase(monitorConnection.c_str(), DB_MONITOR)) << config.m_strLastError;
  }
  CConfiguration config;
  std::string monitorConnection;
};

}  // namespace configtest
