/*
 * Formats and parses numbers independently of the process locale, so the decimal separator stays a
 * point where the user's locale has a comma. The printf-style functions switch the calling
 * thread's locale for the call, the parsers hand the C locale to strtod_l and strtol_l, and the
 * append functions use std::to_chars, which ignores locales. The parsers set their result only on
 * success.
 */
#include "platform/text/CNumber.h"

#include <locale.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace cnum {

namespace {

locale_t CLocale() {
  // Created on first use and kept for the life of the process, because a thread may have it
  // installed at any time.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

// uselocale returns the locale it replaces. Scopes can therefore nest, provided they end in
// reverse order on the thread that opened them.
ScopedCLocale::ScopedCLocale() : m_previous(uselocale(CLocale())) {}
ScopedCLocale::~ScopedCLocale() { uselocale(m_previous); }

std::string Format(const char* format, ...) {
  ScopedCLocale c;
  va_list args;
  va_start(args, format);
  // The measuring pass uses up its argument list, so it gets a copy and the writing pass reads the
  // original.
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  if (n > 0) {
    // The extra byte holds the terminator that vsnprintf writes, and the second resize drops it:
    // "42" needs 3 bytes, then shrinks to 2.
    out.resize(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<std::size_t>(n));
  }
  va_end(args);
  return out;
}

int FormatTo(char* buffer, std::size_t size, const char* format, ...) {
  ScopedCLocale c;
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, size, format, args);
  va_end(args);
  return n;
}

void AppendFixed(std::string& out, double value, int decimals) {
  char text[400];  // the largest double in fixed notation with a few decimals
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  if (result.ec == std::errc()) out.append(text, result.ptr);
}

void AppendInteger(std::string& out, long value) {
  char text[24];
  out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

namespace {

// Sign, digits with at most one point (a digit on at least one side), and an optional exponent.
bool IsDecimalNumber(std::string_view s) {
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t from = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    return i - from;
  };
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t mantissa = digits();
  if (i < s.size() && s[i] == '.') {
    ++i;
    mantissa += digits();
  }
  // Refuses "." and "+", while "5." and ".5" each count one digit and pass.
  if (mantissa == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == s.size();
}

}  // namespace

bool ParseDouble(std::string_view text, double& value) {
  const std::string s = Trimmed(text);
  if (!IsDecimalNumber(s)) return false;
  char* end = nullptr;
  const double v = strtod_l(s.c_str(), &end, CLocale());
  // "1e999" turns into infinity and is refused here; "1e-999" is too small for a double but still
  // passes.
  if (end != s.c_str() + s.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

bool ParseLong(std::string_view text, long& value) {
  const std::string s = Trimmed(text);
  if (s.empty()) return false;
  char* end = nullptr;
  // strtol_l never clears errno, so an ERANGE left by an earlier call would reject a good number.
  errno = 0;
  const long v = strtol_l(s.c_str(), &end, 10, CLocale());
  if (end != s.c_str() + s.size() || errno == ERANGE) return false;
  value = v;
  return true;
}

}  // namespace cnum
