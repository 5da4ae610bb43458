/*
 * Owns ODBC handles and carries text between CP1251 and the drivers. OdbcHandle ties disconnecting
 * and freeing to an object's lifetime, so statements must go before their connection, and
 * connections before their environment. TextApi chooses the narrow or the wide ODBC function by
 * one flag, converts arguments on the way in and hands results to FromUtf8Lenient or FromWide on
 * the way back. Those two replace what does not fit instead of failing, so text read this way may
 * not equal what is stored. Diagnostics should be read right after a failed call, because the next
 * call on the same handle discards its records.
 */
#include "program/storage/OdbcHandle.h"

#include <utility>

#include "platform/text/Cp1251.h"

namespace odbc {

// A failed allocation leaves a null handle, which operator bool reports and Reset ignores. The
// parent is not kept, so the caller must see that it outlives this handle.
OdbcHandle::OdbcHandle(SQLSMALLINT type, SQLHANDLE parent) : m_type(type) {
  if (!Succeeded(SQLAllocHandle(type, parent, &m_h))) m_h = SQL_NULL_HANDLE;
}

// The source is left null, so its destructor frees nothing and the handle has one owner.
OdbcHandle::OdbcHandle(OdbcHandle&& other) noexcept
    : m_type(other.m_type), m_h(std::exchange(other.m_h, static_cast<SQLHANDLE>(nullptr))) {}

OdbcHandle& OdbcHandle::operator=(OdbcHandle&& other) noexcept {
  if (this != &other) {
    // The old handle has to be freed while m_type still describes it; the self-assignment test
    // keeps this from freeing the very handle being moved.
    Reset();
    m_type = other.m_type;
    m_h = std::exchange(other.m_h, static_cast<SQLHANDLE>(nullptr));
  }
  return *this;
}

void OdbcHandle::Reset() {
  if (m_h != SQL_NULL_HANDLE) {
    // ODBC refuses to free a connection that is still open. On one that never connected this call
    // merely returns an error, which is ignored.
    if (m_type == SQL_HANDLE_DBC) SQLDisconnect(m_h);
    SQLFreeHandle(m_type, m_h);
    m_h = SQL_NULL_HANDLE;
  }
}

WideString ToWide(std::string_view text) {
  WideString out;
  out.reserve(text.size());
  for (char c : text) {
    const char32_t cp = cp1251::ToCodePoint(static_cast<unsigned char>(c));
    // Code point 0 marks an unassigned byte unless the byte is itself 0, hence the second test.
    // One byte gives one wide character, so lengths stay equal.
    out.push_back(static_cast<SQLWCHAR>(cp == 0 && c != 0 ? U'?' : cp));
  }
  return out;
}

std::string FromWide(const SQLWCHAR* text, std::size_t length) {
  std::string out;
  out.reserve(length);
  for (std::size_t i = 0; i < length; ++i) {
    const char32_t c = text[i];
    // For D83D DE00 the second unit is skipped and c still holds D83D, which the next line turns
    // into a single '?'.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length) ++i;  // a pair outside the BMP: one character
    const int b = (c >= 0xD800 && c <= 0xDFFF) ? -1 : cp1251::FromCodePoint(c);
    out.push_back(b < 0 ? '?' : static_cast<char>(b));
  }
  return out;
}

std::string FromUtf8Lenient(std::string_view utf8) {
  std::string out;
  if (cp1251::FromUtf8(utf8, out)) return out;
  // The strict conversion may have left part of the text in out before it failed.
  out.clear();
  for (std::size_t i = 0; i < utf8.size();) {
    // DecodeUtf8 moves i past a character it accepts; after a negative result the loop steps one
    // byte itself, so it still ends. The bytes CE A9 decode to one character that CP1251 lacks and
    // give one '?', not two.
    const long c = cp1251::DecodeUtf8(utf8, i);
    if (c < 0) {
      ++i;
      out.push_back('?');
      continue;
    }
    const int b = cp1251::FromCodePoint(static_cast<char32_t>(c));
    out.push_back(b < 0 ? '?' : static_cast<char>(b));
  }
  return out;
}

namespace {

// Narrow texts: UTF-8 bytes as SQLCHAR.
SQLCHAR* Narrow(std::string& s) { return reinterpret_cast<SQLCHAR*>(s.data()); }

}  // namespace

// With no window and SQL_DRIVER_NOPROMPT, missing connection attributes make the call fail instead
// of opening a dialog. The completed connection string is received in out and dropped. Buffer
// sizes are bytes in the narrow call and characters in the wide one.
SQLRETURN TextApi::DriverConnect(SQLHDBC dbc, std::string_view connection) const {
  SQLSMALLINT outLength = 0;
  if (narrow) {
    std::string text = cp1251::ToUtf8(connection);
    SQLCHAR out[1024];
    return SQLDriverConnect(dbc, nullptr, Narrow(text), static_cast<SQLSMALLINT>(text.size()), out,
                            static_cast<SQLSMALLINT>(sizeof out), &outLength, SQL_DRIVER_NOPROMPT);
  }
  WideString text = ToWide(connection);
  SQLWCHAR out[1024];
  return SQLDriverConnectW(dbc, nullptr, text.data(), static_cast<SQLSMALLINT>(text.size()), out,
                           static_cast<SQLSMALLINT>(std::size(out)), &outLength, SQL_DRIVER_NOPROMPT);
}

// SQL_NO_DATA is passed on as it is: in ODBC 3 an UPDATE or DELETE that touches no row returns it,
// and Succeeded does not count it as success.
SQLRETURN TextApi::ExecDirect(SQLHSTMT stmt, std::string_view statement) const {
  if (narrow) {
    std::string text = cp1251::ToUtf8(statement);
    return SQLExecDirect(stmt, Narrow(text), static_cast<SQLINTEGER>(text.size()));
  }
  WideString text = ToWide(statement);
  return SQLExecDirectW(stmt, text.data(), static_cast<SQLINTEGER>(text.size()));
}

SQLRETURN TextApi::DescribeCol(SQLHSTMT stmt, SQLUSMALLINT column, std::string& name, SQLSMALLINT* type, SQLULEN* size,
                               SQLSMALLINT* digits, SQLSMALLINT* nullable) const {
  SQLSMALLINT length = 0;
  if (narrow) {
    SQLCHAR buffer[512];
    const SQLRETURN rc = SQLDescribeCol(stmt, column, buffer, static_cast<SQLSMALLINT>(sizeof buffer), &length, type,
                                        size, digits, nullable);
    // ODBC reports the full length even when the name was cut to the buffer. A name of 600 bytes
    // gives 600, clamped here to the 511 that were stored. On failure name keeps its old value.
    if (length > static_cast<SQLSMALLINT>(sizeof buffer) - 1) length = static_cast<SQLSMALLINT>(sizeof buffer) - 1;
    if (Succeeded(rc))
      name = FromUtf8Lenient(std::string_view(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(length)));
    return rc;
  }
  SQLWCHAR buffer[256];
  const SQLRETURN rc = SQLDescribeColW(stmt, column, buffer, static_cast<SQLSMALLINT>(std::size(buffer)), &length, type,
                                       size, digits, nullable);
  if (length > static_cast<SQLSMALLINT>(std::size(buffer)) - 1)
    length = static_cast<SQLSMALLINT>(std::size(buffer)) - 1;
  if (Succeeded(rc)) name = FromWide(buffer, static_cast<std::size_t>(length));
  return rc;
}

// Repeated SQLGetData calls on one column continue where the last one stopped, so the value is
// gathered in pieces and is used up afterwards.
bool TextApi::GetText(SQLHSTMT stmt, SQLUSMALLINT column, std::string& text, bool& isNull) const {
  isNull = false;
  text.clear();
  SQLLEN indicator = 0;
  if (narrow) {
    std::string utf8;
    char chunk[4096];
    // The indicator tells what was left before the call. A text of 10000 bytes arrives as 4095 (of
    // 10000), 4095 (of 5905) and 1810, the last with SQL_SUCCESS. The last byte of the chunk is
    // kept for the terminator.
    for (;;) {
      const SQLRETURN rc = SQLGetData(stmt, column, SQL_C_CHAR, chunk, sizeof chunk, &indicator);
      if (rc == SQL_NO_DATA) break;
      if (!Succeeded(rc)) return false;
      if (indicator == SQL_NULL_DATA) {
        isNull = true;
        return true;
      }
      const std::size_t room = sizeof chunk - 1;
      std::size_t got = indicator == SQL_NO_TOTAL ? room : static_cast<std::size_t>(indicator);
      if (got > room) got = room;
      utf8.append(chunk, got);
      if (rc == SQL_SUCCESS) break;  // SUCCESS_WITH_INFO: more of the text follows
    }
    // Conversion waits for the whole value, since a chunk may end in the middle of a multi-byte
    // character.
    text = FromUtf8Lenient(utf8);
    return true;
  }
  WideString wide;
  SQLWCHAR chunk[2048];
  for (;;) {
    const SQLRETURN rc = SQLGetData(stmt, column, SQL_C_WCHAR, chunk, sizeof chunk, &indicator);
    if (rc == SQL_NO_DATA) break;
    if (!Succeeded(rc)) return false;
    if (indicator == SQL_NULL_DATA) {
      isNull = true;
      return true;
    }
    const std::size_t room = std::size(chunk) - 1;
    // SQLGetData counts bytes even for wide text, so the indicator is divided while room is in
    // characters. With 2-byte units, 6000 characters report 12000, which gives 6000 and is clamped
    // to 2047.
    std::size_t got = indicator == SQL_NO_TOTAL ? room : static_cast<std::size_t>(indicator) / sizeof(SQLWCHAR);
    if (got > room) got = room;
    wide.append(chunk, got);
    if (rc == SQL_SUCCESS) break;
  }
  text = FromWide(wide.data(), wide.size());
  return true;
}

// Null catalog and schema leave the search unrestricted by them. The table name is a search
// pattern in which '_' and '%' are wildcards. In the narrow branch kind is passed unconverted, so
// it has to be ASCII.
SQLRETURN TextApi::Tables(SQLHSTMT stmt, std::string_view table, std::string_view kind) const {
  if (narrow) {
    std::string t = cp1251::ToUtf8(table), k(kind);
    return SQLTables(stmt, nullptr, 0, nullptr, 0, Narrow(t), static_cast<SQLSMALLINT>(t.size()), Narrow(k),
                     static_cast<SQLSMALLINT>(k.size()));
  }
  WideString t = ToWide(table), k = ToWide(kind);
  return SQLTablesW(stmt, nullptr, 0, nullptr, 0, t.data(), static_cast<SQLSMALLINT>(t.size()), k.data(),
                    static_cast<SQLSMALLINT>(k.size()));
}

// The table name is a pattern here too: A_1 can also match AB1, so rows of more than one table may
// come back. The null column name asks for every column.
SQLRETURN TextApi::Columns(SQLHSTMT stmt, std::string_view table) const {
  if (narrow) {
    std::string t = cp1251::ToUtf8(table);
    return SQLColumns(stmt, nullptr, 0, nullptr, 0, Narrow(t), static_cast<SQLSMALLINT>(t.size()), nullptr, 0);
  }
  WideString t = ToWide(table);
  return SQLColumnsW(stmt, nullptr, 0, nullptr, 0, t.data(), static_cast<SQLSMALLINT>(t.size()), nullptr, 0);
}

std::string TextApi::Diagnostics(SQLSMALLINT type, SQLHANDLE handle) const {
  std::string text;
  // Records are numbered from 1, and the loop ends at the first number without a record or at an
  // error, so a handle with no records gives an empty string. The state and native code are
  // fetched but not returned.
  for (SQLSMALLINT record = 1;; ++record) {
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    std::string message;
    if (narrow) {
      SQLCHAR state[6] = {};
      SQLCHAR buffer[2048] = {};
      const SQLRETURN rc =
          SQLGetDiagRec(type, handle, record, state, &native, buffer, static_cast<SQLSMALLINT>(sizeof buffer), &length);
      if (!Succeeded(rc)) break;
      if (length > static_cast<SQLSMALLINT>(sizeof buffer) - 1) length = static_cast<SQLSMALLINT>(sizeof buffer) - 1;
      message = FromUtf8Lenient(std::string_view(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(length)));
    } else {
      SQLWCHAR state[6] = {};
      SQLWCHAR buffer[1024] = {};
      const SQLRETURN rc = SQLGetDiagRecW(type, handle, record, state, &native, buffer,
                                          static_cast<SQLSMALLINT>(std::size(buffer)), &length);
      if (!Succeeded(rc)) break;
      if (length > static_cast<SQLSMALLINT>(std::size(buffer)) - 1)
        length = static_cast<SQLSMALLINT>(std::size(buffer)) - 1;
      message = FromWide(buffer, static_cast<std::size_t>(length));
    }
    if (!text.empty()) text += '\n';
    text += message;
  }
  return text;
}

}  // namespace odbc
