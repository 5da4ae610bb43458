#include "program/storage/CommonFunctions.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/calendar/CalendarMath.h"
#include "platform/os/DataFolder.h"
#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"

void* AllocBuffer(UINT size, BOOL zeroFill) {
  if (size == 0) return nullptr;
  return zeroFill ? std::calloc(1, size) : std::malloc(size);
}

void FreeBuffer(void* block) { std::free(block); }

void AppendEmptyStrings(std::vector<std::string>* list, UINT n) {
  if (list) list->resize(list->size() + n);
}

int ReadNextNumber(const char* text, int* position) {
  if (!text || !position || *position < 0) return 0;
  int pos = *position;
  // Structure texts are short; a runaway number saturates rather than overflowing.
  long value = 0;
  while (text[pos] >= '0' && text[pos] <= '9') {
    if (value < 0x7FFFFFFF / 10) value = value * 10 + (text[pos] - '0');
    ++pos;
  }
  if (text[pos] != '\0') ++pos;
  *position = pos;
  return static_cast<int>(value);
}

void FormatDate(const SYSTEMTIME* time, std::string* out, WORD yearDigits, BOOL yearLetter) {
  if (!time || !out) return;
  if (yearDigits == 4)
    *out = cnum::Format("%02d.%02d.%04d", time->wDay, time->wMonth, time->wYear);
  else
    *out = cnum::Format("%02d.%02d.%02d", time->wDay, time->wMonth, time->wYear - 2000);
  if (yearLetter) *out += "г"_cp;
}

void FormatTime(const SYSTEMTIME* time, std::string* out) {
  if (!time || !out) return;
  *out = cnum::Format("%02d:%02d:%02d", time->wHour, time->wMinute, time->wSecond);
}

void FormatDataTimeCaption(const SYSTEMTIME* time, std::string* out) {
  if (!time || !out) return;
  std::string date, clock;
  FormatDate(time, &date, 4, 0);
  FormatTime(time, &clock);
  *out = std::string("Время получения данных:  "_cp) + date + "  " + clock;
}

BOOL IsValidDate(const SYSTEMTIME* time) {
  if (!time) return FALSE;
  if (time->wYear < 2000 || time->wYear > 2100) return FALSE;
  if (time->wMonth < 1 || time->wMonth > 12) return FALSE;
  return time->wDay >= 1 && time->wDay <= GetDaysInMonth(time->wMonth, time->wYear) ? TRUE : FALSE;
}

namespace {

// Day `day` of the current month when `previous` is 0, else of the month before. A day past the end
// of that month is its last day: "the 31st of the previous month" in May is 30 April, never a date
// that no month has, which every automatic poll in a short month would refuse.
SYSTEMTIME DayOfMonth(const SYSTEMTIME& today, WORD previous, WORD day) {
  SYSTEMTIME t = today;
  t.wDay = 1;
  if (previous) DecrementMonth(&t);
  t.wDay = std::min<WORD>(day, GetDaysInMonth(t.wMonth, t.wYear));
  return t;
}

SYSTEMTIME LastDayOfPreviousMonth(const SYSTEMTIME& today) {
  SYSTEMTIME t = today;
  t.wDay = 1;
  DecrementMonth(&t);
  t.wDay = GetDaysInMonth(t.wMonth, t.wYear);
  return t;
}

}  // namespace

BOOL GetArchiveTimeSpan(const ARCHIVE_RANGE* range, const SYSTEMTIME* now, TIME_SPAN* out, BOOL validate) {
  if (!range || !now || !out || range->wKind > 6) return FALSE;
  ZeroRecord(*out);
  SYSTEMTIME today{};
  today.wYear = now->wYear;
  today.wMonth = now->wMonth;
  today.wDay = now->wDay;

  SYSTEMTIME& begin = out->stBegin;
  SYSTEMTIME& end = out->stEnd;
  switch (range->wKind) {
    case 0:
      begin = range->stBegin;
      end = range->stEnd;
      break;
    case 1:
      begin = DayOfMonth(today, range->stBegin.wMonth, range->stBegin.wDay);
      end = DayOfMonth(today, range->stEnd.wMonth, range->stEnd.wDay);
      break;
    case 2: {
      begin = DayOfMonth(today, range->stBegin.wMonth, range->stBegin.wDay);
      end = begin;
      const int days = range->stEnd.wDay ? range->stEnd.wDay : 1;
      for (int i = 1; i < days; ++i) IncrementDay(&end);
      break;
    }
    case 3:
      end = LastDayOfPreviousMonth(today);
      begin = end;
      begin.wDay = 1;
      break;
    case 4:
      if (today.wDay <= 10) {
        end = LastDayOfPreviousMonth(today);
        begin = end;
        begin.wDay = 21;
      } else if (today.wDay <= 20) {
        begin = end = today;
        begin.wDay = 1;
        end.wDay = 10;
      } else {
        begin = end = today;
        begin.wDay = 11;
        end.wDay = 20;
      }
      break;
    case 5: {
      end = today;
      if (range->stEnd.wDay != 1) DecrementDay(&end);
      begin = end;
      const int days = range->stBegin.wDay ? range->stBegin.wDay : 1;
      for (int i = 1; i < days; ++i) DecrementDay(&begin);
      break;
    }
    case 6: {
      end = today;
      end.wDay = 1;
      if (range->stEnd.wMonth != 1) DecrementMonth(&end);
      begin = end;
      const int months = range->stBegin.wMonth ? range->stBegin.wMonth : 1;
      for (int i = 1; i < months; ++i) DecrementMonth(&begin);
      break;
    }
  }
  if (validate && (!IsValidDate(&begin) || !IsValidDate(&end))) return FALSE;
  return TRUE;
}

BOOL CreateFolderPath(const std::string& path, std::string* fullPath) {
  namespace fs = std::filesystem;
  if (path.empty()) return FALSE;
  fs::path base;
  std::size_t pos = 0;
  if (path[0] == '/') {
    base = "/";
    pos = 1;
  } else {
    base = osfs::DataFolder();
  }
  // At least one piece after the base: "/" alone names no folder to make.
  do {
    const std::size_t slash = path.find('/', pos);
    const std::string piece = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    fs::path name;
    // Pieces come from calculator names and dates: a "..", an empty piece or a second separator must
    // not move the folder elsewhere.
    if (!osfs::PathPieceFromCp1251(piece, name)) return FALSE;
    base /= name;
    std::error_code ec;
    fs::create_directory(base, ec);  // an existing folder is fine; the final check reports a real failure
    if (slash == std::string::npos) break;
    pos = slash + 1;
  } while (true);
  // A level that could not be made (no right, a file in the way) must not pass for success.
  std::error_code ec;
  if (!fs::is_directory(base, ec)) return FALSE;
  if (fullPath) {
    std::string text;
    if (!osfs::PathToCp1251(base, text)) return FALSE;
    *fullPath = text;
  }
  return TRUE;
}

BOOL IsNewerRevision(WORD deviceType, const char* serial) {
  if (!serial) return FALSE;
  // The third and fourth characters read as a C decimal conversion of a two-character text ("0A" is 0).
  auto twoDigits = [](const char* s) {
    const char text[3] = {s[0], s[0] ? s[1] : '\0', '\0'};
    return static_cast<int>(std::strtol(text, nullptr, 10));
  };
  if (deviceType == DEVICE_TYPE_2) {
    if (serial[0] != '4' || serial[1] != '6') return FALSE;
    return twoDigits(serial + 2) >= 8 ? TRUE : FALSE;
  }
  if (deviceType == DEVICE_TYPE_5) {
    if (!serial[0] || !serial[1]) return FALSE;
    return twoDigits(serial + 2) >= 10 ? TRUE : FALSE;
  }
  return FALSE;
}

BOOL GetDeviceCapabilities(WORD deviceType, const char* serial, BOOL* monthly, BOOL* gas, BOOL* intervals,
                           BOOL* newer) {
  struct Row {
    WORD type;
    BOOL monthly, gas, intervals;
  };
  static constexpr Row kRows[] = {
      {DEVICE_TYPE_1, 0, 1, 0}, {DEVICE_TYPE_2, 0, 0, 0}, {DEVICE_TYPE_3, 1, 1, 0},   {DEVICE_TYPE_4, 1, 1, 1},
      {DEVICE_TYPE_5, 1, 0, 1}, {DEVICE_TYPE_6, 0, 0, 0}, {DEVICE_TYPE_741, 1, 0, 1},
  };
  Row found{deviceType, 0, 0, 0};
  for (const Row& r : kRows)
    if (r.type == deviceType) found = r;
  if (monthly) *monthly = found.monthly;
  if (gas) *gas = found.gas;
  if (intervals) *intervals = found.intervals;
  const BOOL isNewer = IsNewerRevision(deviceType, serial);
  if (newer) *newer = isNewer;
  return isNewer;
}
