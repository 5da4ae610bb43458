// CDatabaseConnection::CopyTable: one table of this connection into another database, its columns in
// the destination's words and its rows through one prepared INSERT with bound values.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"
#include "program/storage/DatabaseConnection.h"
#include "program/storage/TableRecordset.h"

namespace {

constexpr short kMaxCopiedColumns = 1024;
// Column names travel in slots of 64 and type texts in slots of 32, zero-terminated.
constexpr std::size_t kNameSlot = 64;
constexpr std::size_t kTypeSlot = 32;

bool IsNameByte(unsigned char b, bool first) {
  if (b == '_' || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) return true;
  if (!first && b >= '0' && b <= '9') return true;
  return b >= 0xC0 || b == 0xA8 || b == 0xB8;  // the Cyrillic letters of CP1251
}

// The name goes into the statements unquoted (a quoted name would keep its letter case on a server
// that folds it, and the program's unquoted names would no longer find it): anything but a plain
// name could change what the CREATE TABLE or the INSERT does.
bool IsPlainName(const std::string& name) {
  if (name.empty()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (!IsNameByte(static_cast<unsigned char>(name[i]), i == 0)) return false;
  return true;
}

// A table name of its own for each check: no other copy, and no leftover of one, can be taken for it.
std::string ProbeTableName() {
  std::random_device random;
  return cnum::Format("ORVISTO_COPY_PROBE_%08X%08X", random(), random());
}

}  // namespace

// One prepared INSERT on the destination; each row's values are bound by their kind before it runs.
class CDatabaseConnection::CBoundInsert {
public:
  explicit CBoundInsert(CDatabaseConnection& db) : m_db(db) {}

  BOOL Prepare(const std::string& statement, const std::vector<CODBCFieldInfo>& columns) {
    if (m_db.m_pHook) {
      std::string error;
      if (!m_db.m_pHook->BeforeStatement(statement, error)) return Fail(error);
    }
    if (!m_db.m_hDbc) return Fail("Соединение с базой данных не открыто!"_cp);
    m_hStmt = odbc::OdbcHandle(SQL_HANDLE_STMT, m_db.m_hDbc.get());
    if (!m_hStmt) return FailWithDiagnostics(SQL_HANDLE_DBC, m_db.m_hDbc.get());
    SQLRETURN rc;
    if (m_db.m_Text.narrow) {
      std::string text = cp1251::ToUtf8(statement);
      rc = SQLPrepare(m_hStmt.get(), reinterpret_cast<SQLCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size()));
    } else {
      odbc::WideString text = odbc::ToWide(statement);
      rc = SQLPrepareW(m_hStmt.get(), text.data(), static_cast<SQLINTEGER>(text.size()));
    }
    if (!odbc::Succeeded(rc)) return FailWithDiagnostics(SQL_HANDLE_STMT, m_hStmt.get());
    m_Columns = columns;
    m_Values.assign(columns.size(), Bound());
    return TRUE;
  }

  BOOL Execute(const std::vector<CDBVariant>& row) {
    for (std::size_t i = 0; i < m_Columns.size(); ++i) {
      Bound& b = m_Values[i];
      Take(m_Columns[i], row[i], b);
      const SQLRETURN rc = SQLBindParameter(m_hStmt.get(), static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, b.cType,
                                            b.sqlType, b.size, b.digits, b.data, b.length, &b.indicator);
      if (!odbc::Succeeded(rc)) return FailWithDiagnostics(SQL_HANDLE_STMT, m_hStmt.get());
    }
    const SQLRETURN rc = SQLExecute(m_hStmt.get());
    if (!odbc::Succeeded(rc) && rc != SQL_NO_DATA) return FailWithDiagnostics(SQL_HANDLE_STMT, m_hStmt.get());
    return TRUE;
  }

private:
  // One parameter: its types, its size and the storage its pointer points into until the next row.
  struct Bound {
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLSMALLINT sqlType = SQL_VARCHAR;
    SQLULEN size = 1;
    SQLSMALLINT digits = 0;
    SQLPOINTER data = nullptr;
    SQLLEN length = 0;
    SQLLEN indicator = SQL_NULL_DATA;
    unsigned char bit = 0;
    SQLINTEGER integer = 0;
    float single = 0;
    double real = 0;
    SQL_TIMESTAMP_STRUCT time{};
    std::string narrow;
    odbc::WideString wide;
    std::vector<BYTE> binary;
  };

  // The server type a parameter is sent as: the source column's kind, integers of any width as the
  // widest the destination's words give them, texts in the form this driver takes them.
  SQLSMALLINT ParameterType(const CODBCFieldInfo& column) const {
    switch (column.m_nSQLType) {
      case SQL_BIT: return SQL_BIT;
      case SQL_TINYINT:
      case SQL_SMALLINT: return SQL_SMALLINT;
      case SQL_INTEGER: return SQL_INTEGER;
      case SQL_BIGINT: return SQL_BIGINT;
      case SQL_REAL: return SQL_REAL;
      case SQL_FLOAT:
      case SQL_DOUBLE: return SQL_DOUBLE;
      case SQL_NUMERIC:
      case SQL_DECIMAL: return column.m_nSQLType;
      case SQL_DATE:
      case SQL_TYPE_DATE: return SQL_TYPE_DATE;
      case SQL_TIME:
      case SQL_TYPE_TIME: return SQL_TYPE_TIME;
      case SQL_TIMESTAMP:
      case SQL_TYPE_TIMESTAMP: return SQL_TYPE_TIMESTAMP;
      case SQL_BINARY:
      case SQL_VARBINARY: return SQL_VARBINARY;
      case SQL_LONGVARBINARY: return SQL_LONGVARBINARY;
      default: {
        const bool longText = column.m_nSQLType == SQL_LONGVARCHAR || column.m_nSQLType == SQL_WLONGVARCHAR;
        if (m_db.m_Text.narrow) return longText ? SQL_LONGVARCHAR : SQL_VARCHAR;
        return longText ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
      }
    }
  }

  void Take(const CODBCFieldInfo& column, const CDBVariant& value, Bound& b) const {
    b.sqlType = ParameterType(column);
    b.size = column.m_nPrecision ? column.m_nPrecision : 1;
    b.digits = column.m_nScale;
    b.indicator = 0;
    switch (value.m_dwType) {
      case DBVT_BOOL:
        b.bit = value.m_boolVal ? 1 : 0;
        Point(b, SQL_C_BIT, &b.bit, sizeof b.bit);
        return;
      case DBVT_UCHAR:
      case DBVT_SHORT:
      case DBVT_LONG:
        b.integer = static_cast<SQLINTEGER>(VariantToLong(value));
        Point(b, SQL_C_SLONG, &b.integer, sizeof b.integer);
        return;
      case DBVT_SINGLE:
        b.single = value.m_fltVal;
        Point(b, SQL_C_FLOAT, &b.single, sizeof b.single);
        return;
      case DBVT_DOUBLE:
        b.real = value.m_dblVal;
        Point(b, SQL_C_DOUBLE, &b.real, sizeof b.real);
        return;
      case DBVT_DATE:
        b.time = value.m_date;
        b.digits = b.sqlType == SQL_TYPE_TIMESTAMP && column.m_nScale > 0 ? std::min<SQLSMALLINT>(column.m_nScale, 9)
                                                                          : 0;
        b.size = b.sqlType == SQL_TYPE_DATE ? 10 : b.sqlType == SQL_TYPE_TIME ? 8 : 19 + (b.digits ? b.digits + 1 : 0);
        if (b.sqlType != SQL_TYPE_TIMESTAMP) b.digits = 0;
        Point(b, SQL_C_TYPE_TIMESTAMP, &b.time, sizeof b.time);
        return;
      case DBVT_BINARY:
        if (value.m_binVal.empty()) break;
        b.binary = value.m_binVal;
        b.size = b.binary.size();
        Point(b, SQL_C_BINARY, b.binary.data(), static_cast<SQLLEN>(b.binary.size()));
        b.indicator = b.length;
        return;
      case DBVT_STRING: {
        if (value.m_strVal.empty()) break;  // an empty text is stored as NULL
        const bool textColumn = b.sqlType == SQL_VARCHAR || b.sqlType == SQL_WVARCHAR || b.sqlType == SQL_LONGVARCHAR ||
                                b.sqlType == SQL_WLONGVARCHAR;
        if (m_db.m_Text.narrow) {
          b.narrow = cp1251::ToUtf8(value.m_strVal);
          Point(b, SQL_C_CHAR, b.narrow.data(), static_cast<SQLLEN>(b.narrow.size()));
          if (textColumn) b.size = b.narrow.size();
        } else {
          b.wide = odbc::ToWide(value.m_strVal);
          Point(b, SQL_C_WCHAR, b.wide.data(), static_cast<SQLLEN>(b.wide.size() * sizeof(SQLWCHAR)));
          if (textColumn) b.size = b.wide.size();
        }
        b.indicator = b.length;
        return;
      }
      default: break;
    }
    // NULL: the value's own kind does not matter, only the column's.
    b.narrow.clear();
    Point(b, SQL_C_CHAR, b.narrow.data(), 0);
    b.indicator = SQL_NULL_DATA;
  }

  static void Point(Bound& b, SQLSMALLINT cType, void* data, SQLLEN length) {
    b.cType = cType;
    b.data = data;
    b.length = length;
  }

  BOOL Fail(const std::string& text) {
    m_db.m_strLastError = text;
    return FALSE;
  }

  BOOL FailWithDiagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    std::string text = m_db.m_Text.Diagnostics(type, handle);
    if (text.empty()) text = "Ошибка выполнения запроса к базе данных!"_cp;
    return Fail(text);
  }

  CDatabaseConnection& m_db;
  odbc::OdbcHandle m_hStmt;
  std::vector<CODBCFieldInfo> m_Columns;
  std::vector<Bound> m_Values;
};

std::string CDatabaseConnection::CopiedColumnType(const CODBCFieldInfo& column) const {
  // PostgreSQL has other words for four kinds; every other database takes the SQL Server words.
  const bool pg = m_Dialect == DbDialect::PostgreSql;
  const std::string size = cnum::Format("(%lu)", static_cast<unsigned long>(column.m_nPrecision));
  // A bare numeric or decimal would be numeric(18,0) on SQL Server and lose every fraction.
  const std::string exact =
      cnum::Format("(%lu,%d)", static_cast<unsigned long>(column.m_nPrecision), static_cast<int>(column.m_nScale));
  switch (column.m_nSQLType) {
    case SQL_BIT: return pg ? "boolean" : "bit";
    case SQL_TINYINT: return pg ? "smallint" : "tinyint";
    case SQL_BIGINT: return "bigint";
    case SQL_VARBINARY: return pg ? "bytea" : "varbinary" + size;
    case SQL_BINARY: return pg ? "bytea" : "binary" + size;
    case SQL_CHAR:
    case SQL_WCHAR: return "char" + size;
    case SQL_NUMERIC: return "numeric" + exact;
    case SQL_DECIMAL: return "decimal" + exact;
    case SQL_INTEGER: return "int";
    case SQL_SMALLINT: return "smallint";
    case SQL_FLOAT:
    case SQL_DOUBLE: return "float";
    case SQL_REAL: return "real";
    // The ODBC 3 drivers report dates and times with the codes 91 to 93.
    case SQL_DATE:
    case SQL_TYPE_DATE: return "date";
    case SQL_TIME:
    case SQL_TYPE_TIME: return "time";
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP: return pg ? "timestamp" : "datetime";
    case SQL_VARCHAR:
    case SQL_WVARCHAR: return "varchar" + size;
    default: return "";
  }
}

// A table made in the other database and looked for through this connection: two strings that reach
// one database, however they differ, find it.
BOOL CDatabaseConnection::IsSameDatabase(CDatabaseConnection* other, BOOL* same) {
  *same = FALSE;
  const std::string probe = ProbeTableName();
  if (!other->Execute(("CREATE TABLE " + probe + " (Probe_ID" + other->m_strIntegerType + ")").c_str())) {
    m_strLastError = other->m_strLastError;
    return FALSE;
  }
  const BOOL looked = TableExists(probe.c_str(), same);
  other->DropTable(probe.c_str());
  return looked;
}

BOOL CDatabaseConnection::CopyTable(CDatabaseConnection* destination, const char* table, BOOL copyRows) {
  const char* const kSameDatabase = "Допускается копировать таблицу только из одной базы данных в другую!"_cp;
  if (destination == this) {
    m_strLastError = kSameDatabase;
    return FALSE;
  }
  if (!destination) {
    m_strLastError = "Соединение с базой данных не открыто!"_cp;
    return FALSE;
  }
  BOOL same = FALSE;
  if (!IsSameDatabase(destination, &same)) return FALSE;
  if (same) {
    m_strLastError = kSameDatabase;
    return FALSE;
  }
  destination->DropTable(table);  // a table that is not there is no failure

  CTableRecordset rs(this);
  if (!rs.Open(table, nullptr, nullptr)) {
    m_strLastError = rs.m_strLastError;
    return FALSE;
  }
  const short count = rs.GetODBCFieldCount();
  if (count > kMaxCopiedColumns) {
    m_strLastError = cnum::Format("Количество столбцов в таблице не должно превышать %d"_cp, kMaxCopiedColumns);
    return FALSE;
  }
  std::vector<CODBCFieldInfo> columns(static_cast<std::size_t>(count));
  auto names = std::make_unique<char[][kNameSlot]>(static_cast<std::size_t>(count));
  auto types = std::make_unique<char[][kTypeSlot]>(static_cast<std::size_t>(count));
  std::string insert = std::string("INSERT INTO ") + table + " (";
  std::string markers;
  for (short i = 0; i < count; ++i) {
    CODBCFieldInfo& column = columns[static_cast<std::size_t>(i)];
    rs.GetODBCFieldInfo(i, &column);
    if (column.m_strName.size() >= kNameSlot) {
      m_strLastError =
          cnum::Format("Длина имени столбца не должна превышать %d символов: "_cp, static_cast<int>(kNameSlot - 1)) +
          column.m_strName;
      return FALSE;
    }
    if (!IsPlainName(column.m_strName)) {
      m_strLastError = "Недопустимое имя столбца: "_cp + column.m_strName;
      return FALSE;
    }
    // The primary keys made after the copy lie on the first column of each table.
    const bool notNull = i == 0 || column.m_nNullability == SQL_NO_NULLS;
    const std::string type = destination->CopiedColumnType(column) + (notNull ? " NOT NULL" : "");
    std::snprintf(names[i], kNameSlot, "%s", column.m_strName.c_str());
    std::snprintf(types[i], kTypeSlot, "%s", type.c_str());
    if (i) {
      insert += ',';
      markers += ',';
    }
    insert += column.m_strName;
    markers += '?';
  }
  if (!destination->CreateTable(table, static_cast<WORD>(count), names.get(), types.get())) {
    m_strLastError = destination->m_strLastError;
    return FALSE;
  }
  if (!copyRows || rs.IsEOF()) return TRUE;

  insert += ") VALUES(" + markers + ")";
  CBoundInsert statement(*destination);
  if (!statement.Prepare(insert, columns)) {
    m_strLastError = destination->m_strLastError;
    return FALSE;
  }
  if (!rs.CacheColumnInfo()) {
    m_strLastError = rs.m_strLastError;
    return FALSE;
  }
  std::vector<CDBVariant> row(columns.size());
  while (!rs.IsEOF()) {
    if (!rs.ReadRow()) {
      m_strLastError = rs.m_strLastError;
      return FALSE;
    }
    for (std::size_t i = 0; i < columns.size(); ++i) rs.GetValue(columns[i].m_strName.c_str(), &row[i]);
    if (!statement.Execute(row)) {
      m_strLastError = destination->m_strLastError;
      return FALSE;
    }
    if (!rs.MoveNext()) {
      m_strLastError = rs.m_strLastError;
      return FALSE;
    }
  }
  return TRUE;
}
