#pragma once
// Numbers that go into SQL, stored texts, PDF or files are written and read in the C locale, whatever
// locale the process runs in (Qt sets it from the environment).
#include <locale.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

namespace cnum {

// printf-style formatting in the C locale.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// snprintf in the C locale: the same result and cut as snprintf.
int FormatTo(char* buffer, std::size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Appends the same text as "%.*f" and "%ld" in the C locale, without printf's cost (the PDF writer
// writes thousands of them a page).
void AppendFixed(std::string& out, double value, int decimals);
void AppendInteger(std::string& out, long value);

// Parses a whole text as a number in the C locale (surrounding blanks allowed). False when the text
// is not a number. Numbers read from a database or a file are finite decimal numbers: "nan", "inf",
// hexadecimal numbers and ones beyond a double ("1e999") are not numbers either.
bool ParseDouble(std::string_view text, double& value);
bool ParseLong(std::string_view text, long& value);

// A number as a whole number of an integer type, cut toward zero. False (and `whole` untouched) for
// NaN, an infinity and a number outside the type: converting those is undefined.
template <typename T>
bool ToWhole(double number, T& whole) {
  static_assert(std::is_integral_v<T>);
  if (!std::isfinite(number)) return false;
  const double cut = std::trunc(number);
  // Both limits are powers of two (or 0), so they convert to double exactly.
  constexpr double lowest = static_cast<double>(std::numeric_limits<T>::min());
  constexpr double beyond = static_cast<double>(std::numeric_limits<T>::max() / 2 + 1) * 2.0;
  if (cut < lowest || cut >= beyond) return false;
  whole = static_cast<T>(cut);
  return true;
}
// Switches the calling thread to the C locale while it lives; other threads keep theirs. For code
// that formats numbers through the C library on our behalf (the spreadsheet writer).
class ScopedCLocale {
public:
  ScopedCLocale();
  ~ScopedCLocale();
  ScopedCLocale(const ScopedCLocale&) = delete;
  ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
  locale_t m_previous;
};

}  // namespace cnum
