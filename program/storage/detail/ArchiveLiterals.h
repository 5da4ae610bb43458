#pragma once
// Small literal helpers of the archive writers, over the program's SQL literal functions.
#include <string>
#include <string_view>

#include "include/WinTypes.h"
#include "program/storage/SqlLiterals.h"

namespace archivesql {

inline std::string Timestamp(const SYSTEMTIME* time) {
  std::string out;
  FormatTimestamp(time, &out);
  return out;
}

inline std::string Float(float value) {
  std::string out;
  FormatFloatValue(&value, &out);
  return out;
}

// A text cut to what its column holds, then quoted: a text longer than its column would make the
// database refuse the whole row.
inline std::string Text(std::string_view text, std::size_t columnLength) {
  return QuoteSqlText(text.substr(0, std::min(text.size(), columnLength)));
}

// The same time at 00:00:00: day and month rows are keyed by a full timestamp at midnight, which
// matches what is stored on every database (a bare date literal does not on all of them).
inline SYSTEMTIME Midnight(SYSTEMTIME time) {
  time.wHour = time.wMinute = time.wSecond = time.wMilliseconds = 0;
  return time;
}

}  // namespace archivesql
