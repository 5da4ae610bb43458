#pragma once
// Windows-like base types shared by the program and the libraries. The records that cross library
// boundaries are copied by their byte sizes, so these widths are fixed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

using WORD = std::uint16_t;
using DWORD = std::uint32_t;  // never unsigned long: that is 64-bit here
using BOOL = std::int32_t;
using BYTE = std::uint8_t;
using LONG = std::int32_t;
using UINT = std::uint32_t;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};
static_assert(sizeof(SYSTEMTIME) == 16);

// Driver results are 32-bit signed: callers test the sign, so the failure codes must be negative.
using RESULT = std::int32_t;
inline constexpr RESULT S_OK = 0;
inline constexpr RESULT S_FALSE = 1;
inline constexpr RESULT E_FAIL = static_cast<RESULT>(0x80004005u);
inline constexpr RESULT E_INVALIDARG = static_cast<RESULT>(0x80070057u);
static_assert(E_FAIL < 0 && E_INVALIDARG < 0);

inline constexpr bool SUCCEEDED(RESULT r) { return r >= 0; }
inline constexpr bool FAILED(RESULT r) { return r < 0; }

// Records are created zero-filled and copied whole, so padding stays 0 and whole-record comparison
// detects a change.
template <typename T>
inline void ZeroRecord(T& record) {
  static_assert(std::is_trivially_copyable_v<T>);
  std::memset(&record, 0, sizeof(T));
}
template <typename T>
inline void CopyRecord(T& to, const T& from) {
  static_assert(std::is_trivially_copyable_v<T>);
  std::memcpy(&to, &from, sizeof(T));
}
template <typename T>
inline bool SameRecord(const T& a, const T& b) {
  static_assert(std::is_trivially_copyable_v<T>);
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Copies a NUL-terminated text into a fixed array, cutting it to n - 1 bytes.
template <std::size_t N>
inline void CopyText(char (&to)[N], const char* from) {
  std::size_t i = 0;
  if (from)
    for (; i + 1 < N && from[i]; ++i) to[i] = from[i];
  to[i] = '\0';
}

// The text of a fixed array up to its terminator, never past the array (a record read from outside
// may fill it to the last byte).
template <std::size_t N>
inline std::string_view RecordText(const char (&field)[N]) {
  return std::string_view(field, strnlen(field, N));
}
