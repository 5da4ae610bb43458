#pragma once
// RAII over the ODBC C API of unixODBC and the text conversions at the database edge. Texts inside
// are CP1251; the drivers get Unicode. A driver with a wide-character API (psqlODBC, FreeTDS) gets
// UTF-16 through it, whatever the process locale is; a driver that has only the narrow API (the
// SQLite3 driver, whose narrow texts are UTF-8) gets UTF-8: the driver manager would cut wide
// characters to one byte on the way to it.
#include "include/WinTypes.h"
// unixODBC's headers define BOOL as a macro; ours is the same 32-bit int, as a type.
#include <sql.h>
#include <sqlext.h>
#undef BOOL

#include <string>
#include <string_view>

namespace odbc {

// One ODBC handle, freed on every path.
class OdbcHandle {
public:
  OdbcHandle() = default;
  OdbcHandle(SQLSMALLINT type, SQLHANDLE parent);
  ~OdbcHandle() { Reset(); }
  OdbcHandle(const OdbcHandle&) = delete;
  OdbcHandle& operator=(const OdbcHandle&) = delete;
  OdbcHandle(OdbcHandle&& other) noexcept;
  OdbcHandle& operator=(OdbcHandle&& other) noexcept;

  SQLHANDLE get() const { return m_h; }
  SQLSMALLINT type() const { return m_type; }
  explicit operator bool() const { return m_h != SQL_NULL_HANDLE; }
  void Reset();

private:
  SQLSMALLINT m_type = 0;
  SQLHANDLE m_h = SQL_NULL_HANDLE;
};

using WideString = std::basic_string<SQLWCHAR>;

// CP1251 to the driver's wide characters; the one unassigned byte becomes '?'.
WideString ToWide(std::string_view cp1251);

// Wide characters from the driver to CP1251; a character CP1251 cannot hold becomes '?'.
std::string FromWide(const SQLWCHAR* text, std::size_t length);

// UTF-8 from a narrow driver to CP1251; a character CP1251 cannot hold becomes '?'.
std::string FromUtf8Lenient(std::string_view utf8);

// How texts cross to one driver.
struct TextApi {
  bool narrow = false;  // UTF-8 through the narrow functions instead of UTF-16 through the wide ones

  SQLRETURN DriverConnect(SQLHDBC dbc, std::string_view connection) const;
  SQLRETURN ExecDirect(SQLHSTMT stmt, std::string_view statement) const;
  // The name of a result column and its description.
  SQLRETURN DescribeCol(SQLHSTMT stmt, SQLUSMALLINT column, std::string& name, SQLSMALLINT* type, SQLULEN* size,
                        SQLSMALLINT* digits, SQLSMALLINT* nullable) const;
  // A whole text value; false on a driver error. `isNull` tells a NULL from an empty text.
  bool GetText(SQLHSTMT stmt, SQLUSMALLINT column, std::string& text, bool& isNull) const;
  SQLRETURN Tables(SQLHSTMT stmt, std::string_view table, std::string_view kind) const;
  SQLRETURN Columns(SQLHSTMT stmt, std::string_view table) const;
  // Every diagnostic record of a handle, joined by line breaks, in CP1251.
  std::string Diagnostics(SQLSMALLINT type, SQLHANDLE handle) const;
};

inline bool Succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

}  // namespace odbc
