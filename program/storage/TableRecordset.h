#pragma once
// The program's one way of reading rows: one table, optionally filtered and sorted, no bound fields.
// The current row is copied into variants and callers pick values by exact column name; a missing
// column or a value of another kind gives an empty value, so one reader serves older and newer
// layouts of a table.
#include <memory>
#include <string>
#include <vector>

#include "include/WinTypes.h"
#include "program/storage/DatabaseConnection.h"
#include "program/storage/OdbcHandle.h"

// Kinds of a variant value.
enum : DWORD {
  DBVT_NULL = 0,
  DBVT_BOOL = 1,
  DBVT_UCHAR = 2,
  DBVT_SHORT = 3,
  DBVT_LONG = 4,
  DBVT_SINGLE = 5,
  DBVT_DOUBLE = 6,
  DBVT_DATE = 7,
  DBVT_STRING = 8,
  DBVT_BINARY = 9,
};

struct CDBVariant {
  DWORD m_dwType = DBVT_NULL;
  union {
    BOOL m_boolVal;
    BYTE m_chVal;
    short m_iVal;
    LONG m_lVal;
    float m_fltVal;
    double m_dblVal;
    SQL_TIMESTAMP_STRUCT m_date;
  };
  std::string m_strVal;        // DBVT_STRING, CP1251
  std::vector<BYTE> m_binVal;  // DBVT_BINARY

  CDBVariant() : m_date{} {}
  void Clear() {
    m_dwType = DBVT_NULL;
    m_date = {};
    m_strVal.clear();
    m_binVal.clear();
  }
};

// A number of any numeric kind (or a text holding one); 0 for other kinds. Byte and 16-bit columns
// come back as different kinds on different databases.
long VariantToLong(const CDBVariant& value);
double VariantToDouble(const CDBVariant& value);

// One result column as the driver describes it; names of servers that fold unquoted names arrive folded.
struct CODBCFieldInfo {
  std::string m_strName;
  SQLSMALLINT m_nSQLType = 0;
  SQLULEN m_nPrecision = 0;
  SQLSMALLINT m_nScale = 0;
  SQLSMALLINT m_nNullability = 0;
};

class CTableRecordset {
public:
  explicit CTableRecordset(CDatabaseConnection* database);
  ~CTableRecordset();
  CTableRecordset(const CTableRecordset&) = delete;
  CTableRecordset& operator=(const CTableRecordset&) = delete;

  // SELECT * FROM table [WHERE filter] [ORDER BY sort], positioned on the first row.
  BOOL Open(const char* table, const char* filter, const char* sort);
  BOOL IsOpen() const { return m_hStmt ? TRUE : FALSE; }
  BOOL IsEOF() const { return m_bEOF ? TRUE : FALSE; }
  // Moves to the next row. A failure ends the result (IsEOF turns true) with the reason kept, so a
  // reading loop always ends.
  BOOL MoveNext();
  void Close();

  BOOL CacheColumnInfo();
  BOOL ReadRow();
  BOOL GetValue(const char* name, CDBVariant* out) const;
  BOOL GetString(const char* name, std::string* out) const;
  BOOL GetDateTime(const char* name, SYSTEMTIME* out) const;
  // One column of the current row as text, straight from the result.
  BOOL GetField(const char* name, std::string* out);
  void FreeFields();

  // The result's columns as the driver describes them.
  short GetODBCFieldCount() const { return static_cast<short>(m_Columns.size()); }
  BOOL GetODBCFieldInfo(short index, CODBCFieldInfo* info) const;

  // The cached value of a column of the current row (as ReadRow left it), and the column's SQL type
  // when asked; NULL when the cached row has no such column.
  const CDBVariant* GetFieldValue(const char* name, SQLSMALLINT* sqlType = nullptr) const;

  std::string m_strLastError;
  WORD m_nFieldCount = 0;  // cached columns; 0 when nothing is cached

private:
  BOOL Fetch();
  int FindColumn(const char* name) const;
  // Keeps the driver's diagnostics of a failed statement call, or the general read error when the
  // driver has none; FALSE.
  BOOL FailWithStatementError(SQLHSTMT stmt);

  std::unique_ptr<CODBCFieldInfo[]> m_pColumnDescs;
  std::unique_ptr<CDBVariant[]> m_pFieldValues;
  std::string m_strFilter;
  std::string m_strSort;

  CDatabaseConnection* m_pDatabase;
  odbc::OdbcHandle m_hStmt;
  bool m_bEOF = true;
  std::vector<CODBCFieldInfo> m_Columns;
  std::vector<CDBVariant> m_CurrentRow;  // read whole at every move, so any column can be asked in any order
};
