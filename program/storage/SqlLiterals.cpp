/*
 * Turns floats, times and texts into the pieces an SQL statement is built from. Times share one
 * path: the day condition builds two bounds and passes them to the time condition, which writes
 * them as ODBC timestamp escapes. Numbers and texts are formatted on their own, and nothing keeps
 * state between calls.
 */
#include "program/storage/SqlLiterals.h"

#include <cstring>

#include "platform/text/CNumber.h"

namespace {

std::string TimestampText(const SYSTEMTIME& t) {
  return cnum::Format("{ts'%04d-%02d-%02d %02d:%02d:%02d'}", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
}

}  // namespace

void FormatFloatValue(const float* value, std::string* out) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, value, sizeof bits);
  const std::uint32_t exponent = (bits >> 23) & 0xFF;
  const std::uint32_t fraction = bits & 0x7FFFFF;
  // Exponent 255 marks infinities and NaN, and exponent 0 with a fraction marks denormals; both
  // fall through to the fixed text.
  if ((exponent >= 1 && exponent <= 254) || (exponent == 0 && fraction == 0)) {
    // Exactly what "%f" writes in the C locale, without printf's slow long arithmetic: a poll
    // formats thousands of these while it holds the database. The largest float takes 47 places.
    out->clear();
    cnum::AppendFixed(*out, static_cast<double>(*value), 6);
  } else {
    *out = "99999999";
  }
}

void FormatTimestamp(const SYSTEMTIME* time, std::string* out) {
  if (!time || time->wDay == 0) {
    *out = "NULL";
    return;
  }
  *out = TimestampText(*time);
}

std::string FormatTimeCondition(const char* column, const SYSTEMTIME* begin, const SYSTEMTIME* end) {
  // Both pointers must be set. Times that differ only in milliseconds take the BETWEEN form with
  // two equal texts.
  if (SameRecord(*begin, *end)) return std::string(column) + "=" + TimestampText(*begin);
  return std::string(column) + " BETWEEN " + TimestampText(*begin) + " AND " + TimestampText(*end);
}

std::string FormatDayCondition(const char* column, const SYSTEMTIME* day) {
  SYSTEMTIME from{};
  from.wYear = day->wYear;
  from.wMonth = day->wMonth;
  from.wDay = day->wDay;
  SYSTEMTIME to = from;
  to.wHour = 23;
  to.wMinute = 59;
  to.wSecond = 59;
  return FormatTimeCondition(column, &from, &to);
}

std::string QuoteSqlText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '\'';
  for (char c : text) {
    // O'Neil becomes 'O''Neil'.
    if (c == '\'') out += '\'';
    out += c;
  }
  out += '\'';
  return out;
}
