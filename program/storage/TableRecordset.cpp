/*
 * Runs a SELECT over one table and gives access to its rows through ODBC. Open describes the
 * columns and fetches the first row, and MoveNext fetches the following ones into the current row.
 * The named getters work on a separate copy: CacheColumnInfo copies the column descriptions, and
 * ReadRow must then be called for each row to copy its values. GetField reads the current row
 * directly and needs neither call. Reaching the end is no error; it shows only in m_bEOF.
 */
#include "program/storage/TableRecordset.h"

#include <cstring>

#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"

namespace {

// The kind chosen here decides both which C type ReadColumn asks the driver for and which variant
// member holds the result.
DWORD KindOf(SQLSMALLINT sqlType) {
  switch (sqlType) {
    case SQL_BIT: return DBVT_BOOL;
    case SQL_TINYINT: return DBVT_UCHAR;
    case SQL_SMALLINT: return DBVT_SHORT;
    case SQL_INTEGER: return DBVT_LONG;
    case SQL_REAL: return DBVT_SINGLE;
    // In ODBC SQL_FLOAT is double precision, unlike SQL_REAL, so it belongs with SQL_DOUBLE.
    case SQL_FLOAT:
    case SQL_DOUBLE: return DBVT_DOUBLE;
    // Drivers may report dates with the ODBC 2 codes or with the ODBC 3 SQL_TYPE codes, so both
    // sets are listed.
    case SQL_DATE:
    case SQL_TIME:
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TYPE_TIMESTAMP: return DBVT_DATE;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: return DBVT_BINARY;
    default: return DBVT_STRING;  // texts, and numbers too wide for the variant (BIGINT, DECIMAL)
  }
}

const char* const kReadError = "Ошибка чтения данных из базы данных!"_cp;

// Reads one column of the current row into `value` with the column's default kind.
bool ReadColumn(const odbc::TextApi& api, SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT sqlType, CDBVariant& value) {
  value.Clear();
  const DWORD kind = KindOf(sqlType);
  SQLLEN indicator = 0;
  SQLRETURN rc = SQL_SUCCESS;
  switch (kind) {
    case DBVT_BOOL: {
      // SQL_C_BIT fills a single byte, so it is read into a byte and then widened to the BOOL
      // member.
      unsigned char bit = 0;
      rc = SQLGetData(stmt, column, SQL_C_BIT, &bit, sizeof bit, &indicator);
      value.m_boolVal = bit ? TRUE : FALSE;
      break;
    }
    case DBVT_UCHAR:
      rc = SQLGetData(stmt, column, SQL_C_UTINYINT, &value.m_chVal, sizeof value.m_chVal, &indicator);
      break;
    case DBVT_SHORT: rc = SQLGetData(stmt, column, SQL_C_SSHORT, &value.m_iVal, sizeof value.m_iVal, &indicator); break;
    case DBVT_LONG: rc = SQLGetData(stmt, column, SQL_C_SLONG, &value.m_lVal, sizeof value.m_lVal, &indicator); break;
    case DBVT_SINGLE:
      rc = SQLGetData(stmt, column, SQL_C_FLOAT, &value.m_fltVal, sizeof value.m_fltVal, &indicator);
      break;
    case DBVT_DOUBLE:
      rc = SQLGetData(stmt, column, SQL_C_DOUBLE, &value.m_dblVal, sizeof value.m_dblVal, &indicator);
      break;
    case DBVT_DATE:
      // Dates and times are requested as a timestamp too; ODBC fills in a zero time for a plain
      // date.
      rc = SQLGetData(stmt, column, SQL_C_TYPE_TIMESTAMP, &value.m_date, sizeof value.m_date, &indicator);
      break;
    case DBVT_BINARY: {
      BYTE chunk[4096];
      // Long data arrives in pieces: a value of 10000 bytes comes as 4096, 4096 and 1808.
      // SQL_SUCCESS marks the last piece, while a truncated one returns SQL_SUCCESS_WITH_INFO and
      // the loop goes on.
      for (;;) {
        rc = SQLGetData(stmt, column, SQL_C_BINARY, chunk, sizeof chunk, &indicator);
        // The previous piece was already the last, so the end of data counts as success.
        if (rc == SQL_NO_DATA) {
          rc = SQL_SUCCESS;
          break;
        }
        if (!odbc::Succeeded(rc) || indicator == SQL_NULL_DATA) break;
        // The indicator gives the length that was left before this call, not the bytes delivered,
        // so it is limited to the buffer size.
        const std::size_t got = (indicator == SQL_NO_TOTAL || indicator > static_cast<SQLLEN>(sizeof chunk))
                                    ? sizeof chunk
                                    : static_cast<std::size_t>(indicator);
        value.m_binVal.insert(value.m_binVal.end(), chunk, chunk + got);
        if (rc == SQL_SUCCESS) break;
      }
      break;
    }
    default: {
      bool isNull = false;
      if (!api.GetText(stmt, column, value.m_strVal, isNull)) return false;
      // Puts text into the same form as the other kinds, so that the NULL check below covers it.
      indicator = isNull ? SQL_NULL_DATA : 0;
      break;
    }
  }
  if (!odbc::Succeeded(rc)) return false;
  // A NULL is reported only through the indicator; the value member holds nothing meaningful then
  // and is cleared.
  if (indicator == SQL_NULL_DATA)
    value.Clear();
  else
    value.m_dwType = kind;
  return true;
}

}  // namespace

long VariantToLong(const CDBVariant& v) {
  long n = 0;
  switch (v.m_dwType) {
    case DBVT_BOOL: return v.m_boolVal;
    case DBVT_UCHAR: return v.m_chVal;
    case DBVT_SHORT: return v.m_iVal;
    case DBVT_LONG: return v.m_lVal;
    // A float that no long holds (NaN, an infinity, a huge value) is no number here either.
    case DBVT_SINGLE: return cnum::ToWhole(v.m_fltVal, n) ? n : 0;
    case DBVT_DOUBLE: return cnum::ToWhole(v.m_dblVal, n) ? n : 0;
    case DBVT_STRING: {
      // Whole texts are tried as a long first, which avoids rounding large numbers through a
      // double. Texts with a fraction take the second way.
      if (cnum::ParseLong(v.m_strVal, n)) return n;
      double d = 0;
      return cnum::ParseDouble(v.m_strVal, d) && cnum::ToWhole(d, n) ? n : 0;
    }
    default: return 0;
  }
}

double VariantToDouble(const CDBVariant& v) {
  switch (v.m_dwType) {
    case DBVT_SINGLE: return v.m_fltVal;
    case DBVT_DOUBLE: return v.m_dblVal;
    case DBVT_STRING: {
      double d = 0;
      return cnum::ParseDouble(v.m_strVal, d) ? d : 0.0;
    }
    // The whole-number kinds convert exactly; NULL, dates and binary data come out as 0.
    default: return static_cast<double>(VariantToLong(v));
  }
}

CTableRecordset::CTableRecordset(CDatabaseConnection* database) : m_pDatabase(database) {}

CTableRecordset::~CTableRecordset() {
  FreeFields();
  Close();
}

// The filter and sort may be null or empty, but the table name must be set. All three go into the
// statement as they are, so values inside the filter must already be SQL literals.
BOOL CTableRecordset::Open(const char* table, const char* filter, const char* sort) {
  Close();
  m_strFilter = filter ? filter : "";
  m_strSort = sort ? sort : "";
  std::string sql = std::string("SELECT * FROM ") + table;
  if (!m_strFilter.empty()) sql += " WHERE " + m_strFilter;
  if (!m_strSort.empty()) sql += " ORDER BY " + m_strSort;
  // The new statement stays local until every column is described. A failure before that leaves
  // the set closed, as Close made it, with the reason in m_strLastError.
  odbc::OdbcHandle stmt;
  if (!m_pDatabase || !m_pDatabase->Run(sql, &stmt)) {
    m_strLastError = m_pDatabase ? m_pDatabase->m_strLastError
                                 : std::string("Соединение с базой данных не открыто!"_cp);
    return FALSE;
  }
  SQLSMALLINT count = 0;
  if (!odbc::Succeeded(SQLNumResultCols(stmt.get(), &count))) return FailWithStatementError(stmt.get());
  std::vector<CODBCFieldInfo> columns(static_cast<std::size_t>(count));
  for (SQLSMALLINT i = 0; i < count; ++i) {
    CODBCFieldInfo& info = columns[static_cast<std::size_t>(i)];
    // ODBC counts columns from 1, the vectors from 0.
    if (!odbc::Succeeded(m_pDatabase->m_Text.DescribeCol(stmt.get(), static_cast<SQLUSMALLINT>(i + 1), info.m_strName,
                                                         &info.m_nSQLType, &info.m_nPrecision, &info.m_nScale,
                                                         &info.m_nNullability)))
      return FailWithStatementError(stmt.get());
  }
  m_hStmt = std::move(stmt);
  m_Columns = std::move(columns);
  m_bEOF = false;
  // An empty table still opens successfully, with m_bEOF set at once. If the first fetch fails,
  // Close releases the statement but keeps the error text.
  if (!Fetch()) {
    Close();
    return FALSE;
  }
  return TRUE;
}

BOOL CTableRecordset::Fetch() {
  // The row starts as empty variants, so at the end of the data no values of the previous row
  // remain.
  m_CurrentRow.assign(m_Columns.size(), CDBVariant());
  const SQLRETURN rc = SQLFetch(m_hStmt.get());
  if (rc == SQL_NO_DATA) {
    m_bEOF = true;
    return TRUE;
  }
  if (!odbc::Succeeded(rc)) {
    m_bEOF = true;
    return FailWithStatementError(m_hStmt.get());
  }
  // Columns are read from left to right, since many drivers allow SQLGetData only in ascending
  // column order.
  for (std::size_t i = 0; i < m_Columns.size(); ++i) {
    if (!ReadColumn(m_pDatabase->m_Text, m_hStmt.get(), static_cast<SQLUSMALLINT>(i + 1), m_Columns[i].m_nSQLType,
                    m_CurrentRow[i])) {
      // A row that was read only in part is wiped, so that no caller sees a mix of real and
      // missing values.
      m_CurrentRow.assign(m_Columns.size(), CDBVariant());
      m_bEOF = true;
      return FailWithStatementError(m_hStmt.get());
    }
  }
  return TRUE;
}

BOOL CTableRecordset::FailWithStatementError(SQLHSTMT stmt) {
  // Diagnostics belong to the statement handle, so this has to run before the handle is released.
  m_strLastError = m_pDatabase->m_Text.Diagnostics(SQL_HANDLE_STMT, stmt);
  if (m_strLastError.empty()) m_strLastError = kReadError;
  return FALSE;
}

BOOL CTableRecordset::MoveNext() {
  // A closed or finished set is not an error: the call returns TRUE and changes nothing. A loop
  // therefore has to test m_bEOF, not the result.
  if (!m_hStmt || m_bEOF) return TRUE;
  return Fetch();
}

// Leaves the cached descriptions and values alone, so the named getters still answer from the last
// ReadRow until FreeFields.
void CTableRecordset::Close() {
  m_hStmt.Reset();
  m_bEOF = true;
  m_Columns.clear();
  m_CurrentRow.clear();
}

// Call it after each Open, and ReadRow after it. Until ReadRow runs, the cached values still
// belong to the earlier read and may not match the new columns or their number.
BOOL CTableRecordset::CacheColumnInfo() {
  m_pColumnDescs.reset();
  if (!m_hStmt) {
    m_strLastError = "Набор записей не открыт!"_cp;
    FreeFields();
    return FALSE;
  }
  m_nFieldCount = static_cast<WORD>(m_Columns.size());
  if (m_nFieldCount) {
    m_pColumnDescs = std::make_unique<CODBCFieldInfo[]>(m_nFieldCount);
    for (WORD i = 0; i < m_nFieldCount; ++i) m_pColumnDescs[i] = m_Columns[i];
  }
  return TRUE;
}

// Copies the current row without moving on; MoveNext does that.
BOOL CTableRecordset::ReadRow() {
  m_pFieldValues.reset();
  if (!m_hStmt) {
    m_strLastError = "Набор записей не открыт!"_cp;
    FreeFields();
    return FALSE;
  }
  // Also the result when CacheColumnInfo was not called: TRUE, but every getter then finds no
  // column.
  if (m_nFieldCount == 0) return TRUE;
  m_pFieldValues = std::make_unique<CDBVariant[]>(m_nFieldCount);
  // Past the last row the values exist but are empty, so the getters return blanks instead of old
  // data.
  if (m_bEOF) return TRUE;
  for (WORD i = 0; i < m_nFieldCount && i < m_CurrentRow.size(); ++i) m_pFieldValues[i] = m_CurrentRow[i];
  return TRUE;
}

int CTableRecordset::FindColumn(const char* name) const {
  if (!m_pColumnDescs || !m_pFieldValues || !name) return -1;
  // On PostgreSQL "Counter_ID" is looked up as "counter_id"; on the other dialects the case must
  // match exactly.
  const std::string wanted = sqldialect::FoldName(m_pDatabase ? m_pDatabase->GetDialect() : DbDialect::Access, name);
  for (WORD i = 0; i < m_nFieldCount; ++i)
    if (m_pColumnDescs[i].m_strName == wanted) return i;
  return -1;
}

// The pointer leads into the cached row and becomes invalid with the next ReadRow or FreeFields.
// When the column is not found, sqlType is left unchanged.
const CDBVariant* CTableRecordset::GetFieldValue(const char* name, SQLSMALLINT* sqlType) const {
  const int i = FindColumn(name);
  if (i < 0) return nullptr;
  if (sqlType) *sqlType = m_pColumnDescs[i].m_nSQLType;
  return &m_pFieldValues[i];
}

// Returns TRUE for a missing column too, with an empty variant, so the result cannot tell a
// missing column from a NULL.
BOOL CTableRecordset::GetValue(const char* name, CDBVariant* out) const {
  const int i = FindColumn(name);
  if (i < 0)
    out->Clear();
  else
    *out = m_pFieldValues[i];
  return TRUE;
}

BOOL CTableRecordset::GetString(const char* name, std::string* out) const {
  const int i = FindColumn(name);
  // Nothing is converted: a numeric or date column gives an empty string here. GetField is the one
  // that formats other kinds.
  if (i >= 0 && m_pFieldValues[i].m_dwType == DBVT_STRING)
    *out = m_pFieldValues[i].m_strVal;
  else
    out->clear();
  return TRUE;
}

BOOL CTableRecordset::GetDateTime(const char* name, SYSTEMTIME* out) const {
  // A missing column, a NULL or another kind leaves day 0, which FormatTimestamp writes as NULL.
  ZeroRecord(*out);
  const int i = FindColumn(name);
  if (i >= 0 && m_pFieldValues[i].m_dwType == DBVT_DATE) {
    const auto& d = m_pFieldValues[i].m_date;
    out->wYear = static_cast<WORD>(d.year);
    out->wMonth = d.month;
    out->wDay = d.day;
    out->wHour = d.hour;
    out->wMinute = d.minute;
    out->wSecond = d.second;
  }
  return TRUE;
}

BOOL CTableRecordset::GetField(const char* name, std::string* out) {
  // A closed set returns TRUE and leaves out as it was.
  if (m_Columns.empty()) return TRUE;
  const std::string wanted = sqldialect::FoldName(m_pDatabase ? m_pDatabase->GetDialect() : DbDialect::Access, name);
  for (std::size_t i = 0; i < m_Columns.size(); ++i) {
    if (m_Columns[i].m_strName != wanted) continue;
    // The column exists but there is no row to read; this is reported as an error, unlike in the
    // getters above.
    if (m_bEOF || i >= m_CurrentRow.size()) {
      m_strLastError = "Нет текущей записи набора!"_cp;
      return FALSE;
    }
    const CDBVariant& v = m_CurrentRow[i];
    switch (v.m_dwType) {
      // A NULL gives the same empty text as an empty string, with TRUE.
      case DBVT_NULL: out->clear(); break;
      case DBVT_STRING: *out = v.m_strVal; break;
      // "%g" keeps six significant digits, so 1234567 is written as 1.23457e+06.
      case DBVT_SINGLE: *out = cnum::Format("%g", static_cast<double>(v.m_fltVal)); break;
      case DBVT_DOUBLE: *out = cnum::Format("%g", v.m_dblVal); break;
      case DBVT_DATE:
        *out = cnum::Format("%04d-%02d-%02d %02d:%02d:%02d", v.m_date.year, v.m_date.month, v.m_date.day, v.m_date.hour,
                            v.m_date.minute, v.m_date.second);
        break;
      case DBVT_BINARY: out->assign(v.m_binVal.begin(), v.m_binVal.end()); break;
      default: *out = cnum::Format("%ld", VariantToLong(v)); break;
    }
    return TRUE;
  }
  m_strLastError = std::string("Не найден столбец "_cp) + (name ? name : "");
  return FALSE;
}

// Drops only the cached copies; the open statement and its current row stay usable. The count is
// reset with the arrays, because the loops over them are bounded by it.
void CTableRecordset::FreeFields() {
  m_pColumnDescs.reset();
  m_pFieldValues.reset();
  m_nFieldCount = 0;
}

// The index counts from 0 and refers to the open set itself, so CacheColumnInfo is not needed
// first.
BOOL CTableRecordset::GetODBCFieldInfo(short index, CODBCFieldInfo* info) const {
  if (index < 0 || static_cast<std::size_t>(index) >= m_Columns.size()) return FALSE;
  *info = m_Columns[static_cast<std::size_t>(index)];
  return TRUE;
}
