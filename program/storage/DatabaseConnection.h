#pragma once
// The program's one class for an ODBC connection. Every statement is one call that reports 1 or 0
// and keeps the driver's text; nothing throws and nothing shows a message.
#include <string>
#include <vector>

#include "program/storage/OdbcHandle.h"
#include "program/storage/SqlDialect.h"

// A seam in front of every statement a connection sends: tests record statements or make the n-th
// one fail. Production connections have none.
class IStatementHook {
public:
  virtual ~IStatementHook() = default;
  // False refuses the statement; `error` becomes the connection's last error.
  virtual bool BeforeStatement(const std::string& statement, std::string& error) = 0;
};

class CTableRecordset;
struct CODBCFieldInfo;

class CDatabaseConnection {
public:
  CDatabaseConnection();
  virtual ~CDatabaseConnection();
  CDatabaseConnection(const CDatabaseConnection&) = delete;
  CDatabaseConnection& operator=(const CDatabaseConnection&) = delete;

  // Connects without any prompt. The dialect and its type words follow the connection string.
  BOOL Open(const char* connection);
  virtual void Close();
  BOOL IsOpen() const { return m_hDbc ? TRUE : FALSE; }

  // Runs one statement directly; every statement commits by itself. A statement that finds no row
  // to change has still run.
  BOOL Execute(const char* statement);
  // Rows changed by the last statement that ran (-1 when the driver cannot tell).
  long GetRowsAffected() const { return m_nRowsAffected; }

  // Column names in slots of 64, type texts in slots of 32, each slot zero-terminated.
  BOOL CreateTable(const char* table, WORD count, const char (*names)[64], const char (*types)[32]);
  BOOL DropTable(const char* table);
  std::string FormatVarchar(int length) const;
  BOOL AddColumn(const char* table, const char* column, int length);
  BOOL AddPrimaryKey(const char* table, const char* column);
  BOOL CreateIndex(const char* table, const char* column);
  BOOL DropColumn(const char* table, const char* column);
  BOOL DeleteRows(const char* table, const char* condition);
  // Copies a table of this connection into another database: its columns in the destination's type
  // words, the first one and those that take no NULL as NOT NULL, and its rows when asked, each by one
  // INSERT with bound values. Refuses the database of this connection however the destination
  // reached it. 0 with the reason in this connection's last error.
  BOOL CopyTable(CDatabaseConnection* destination, const char* table, BOOL copyRows);

  // Catalog look-ups: 0 when the catalog cannot be read, so that a locked or unreadable database
  // is never taken for one that has the table.
  BOOL TableExists(const char* table, BOOL* exists);
  BOOL ColumnExists(const char* table, const char* column, BOOL* exists);

  // The names of the database's tables, as the catalog gives them.
  BOOL ListTables(std::vector<std::string>* tables);

  DbDialect GetDialect() const { return m_Dialect; }
  // Sets the dialect and its type words; Open does this from the connection string.
  void SelectDialect(DbDialect dialect);
  void SetStatementHook(IStatementHook* hook) { m_pHook = hook; }
  // How long an embedded database waits for another writer's lock.
  void SetBusyTimeout(int milliseconds) { m_nBusyTimeoutMs = milliseconds; }

  BOOL m_bSqlServer = FALSE;
  std::string m_strLastError;
  std::string m_strDateTimeType;
  std::string m_strByteType;
  std::string m_strSmallIntType;
  std::string m_strIntegerType;
  std::string m_strRealType;

private:
  friend class CTableRecordset;
  // Sends one statement of the program (after the dialect's adaptation) and keeps the statement
  // handle of the last piece when `result` is given.
  BOOL Run(const std::string& statement, odbc::OdbcHandle* result);
  BOOL RunPiece(const std::string& piece, odbc::OdbcHandle* result);
  BOOL CatalogHas(bool columnLookup, const char* table, const char* column, BOOL* exists);
  // Table copies (DatabaseCopy.cpp).
  class CBoundInsert;
  BOOL IsSameDatabase(CDatabaseConnection* other, BOOL* same);
  std::string CopiedColumnType(const CODBCFieldInfo& column) const;

  odbc::TextApi m_Text;
  odbc::OdbcHandle m_hEnv;
  odbc::OdbcHandle m_hDbc;
  DbDialect m_Dialect = DbDialect::Access;
  IStatementHook* m_pHook = nullptr;
  int m_nBusyTimeoutMs = 5000;
  long m_nRowsAffected = -1;
};
