/*
 * Brings the different variant kinds a driver may return to one number record, and that record to
 * the 4-byte value used for display. A column is looked up in the record set's cached row,
 * converted with the help of its ODBC type, and then stored as a whole number or a float depending
 * on the parameter code. Absence travels along as a flag and ends as a zero value.
 */
#include "program/storage/StoredNumber.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/text/CNumber.h"

namespace {

bool IsFloatType(SQLSMALLINT sqlType) {
  switch (sqlType) {
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_DECIMAL:
    case SQL_NUMERIC: return true;
    default: return false;
  }
}

}  // namespace

STORED_NUMBER ToStoredNumber(const CDBVariant& v, SQLSMALLINT sqlType) {
  STORED_NUMBER n;
  switch (v.m_dwType) {
    case DBVT_BOOL: n.dValue = v.m_boolVal ? 1 : 0; break;
    case DBVT_UCHAR: n.dValue = v.m_chVal; break;
    case DBVT_SHORT: n.dValue = v.m_iVal; break;
    case DBVT_LONG: n.dValue = v.m_lVal; break;
    case DBVT_SINGLE:
      n.dValue = v.m_fltVal;
      n.bFloat = TRUE;
      break;
    case DBVT_DOUBLE:
      n.dValue = v.m_dblVal;
      n.bFloat = TRUE;
      break;
    case DBVT_STRING: {
      double d = 0;
      // Leaving here skips the bPresent line at the end, so a text that is no number stays absent.
      if (!cnum::ParseDouble(v.m_strVal, d)) return n;
      n.dValue = d;
      long whole = 0;
      // "12" from a DECIMAL column counts as a float, while "12" from a BIGINT column stays whole.
      n.bFloat = (IsFloatType(sqlType) || !cnum::ParseLong(v.m_strVal, whole)) ? TRUE : FALSE;
      break;
    }
    default: return n;
  }
  if (IsFloatType(sqlType)) n.bFloat = TRUE;
  n.bPresent = TRUE;
  return n;
}

STORED_NUMBER ReadStoredNumber(const CTableRecordset& rs, DbDialect, const std::string& column) {
  SQLSMALLINT sqlType = 0;
  const CDBVariant* value = column.empty() ? nullptr : rs.GetFieldValue(column.c_str(), &sqlType);
  return value ? ToStoredNumber(*value, sqlType) : STORED_NUMBER{};
}

PARAM_VALUE ToParamValue(const STORED_NUMBER& number, WORD code) {
  PARAM_VALUE v{};
  if (!number.bPresent) return v;
  if (IsWholeNumberCode(code)) {
    // Whole numbers are stored as "%d" of the DWORD, so a negative number stands for a large DWORD.
    // The clamp keeps every number in 32 bits; a NaN reads as 0.
    std::int64_t whole = 0;
    // -1 becomes DWORD 4294967295, and 5000000000 is clamped to the same value.
    cnum::ToWhole(std::clamp(number.dValue, -2147483648.0, 4294967295.0), whole);
    v.dwValue = static_cast<DWORD>(whole);
  } else {
    v.fValue = static_cast<float>(number.dValue);
  }
  return v;
}
