/*
 * Pins the exact text of SQL literals for floats, timestamps, time conditions and quoted strings.
 * The float and time checks sit in one shared function that runs twice, first in the C locale and
 * then under one with a decimal comma, since a comma inside a number would change the meaning of a
 * statement. Quoting is checked separately.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "platform/text/CNumber.h"
#include "program/storage/SqlLiterals.h"
#include "tests/support/SystemTime.h"

namespace {

using testsupport::Time;

// The whole table of literals; run in the C locale and again under a locale with a decimal comma.
void CheckLiteralTable() {
  struct FloatCase {
    float value;
    const char* text;
  };
  // Infinities, NaN and denormals all become 99999999. Zero is not treated as one of them and
  // keeps its sign, and the smallest normal float passes too, though six decimals leave nothing of
  // it but 0.000000.
  const FloatCase floats[] = {
      {12.5f, "12.500000"},
      {0.0f, "0.000000"},
      {-0.0f, "-0.000000"},
      {1.0e-40f, "99999999"},  // denormal
      {std::numeric_limits<float>::denorm_min(), "99999999"},
      {std::numeric_limits<float>::min(), "0.000000"},  // smallest normal
      {std::numeric_limits<float>::infinity(), "99999999"},
      {-std::numeric_limits<float>::infinity(), "99999999"},
      {std::numeric_limits<float>::quiet_NaN(), "99999999"},
      {-1234.25f, "-1234.250000"},
      // Halves at the seventh decimal go to the even digit, as "%f" does.
      {0.0078125f, "0.007812"},
      {0.0234375f, "0.023438"},
      {std::numeric_limits<float>::max(), "340282346638528859811704183484516925440.000000"},
  };
  for (const auto& c : floats) {
    SCOPED_TRACE(c.text);
    // The old content shows that the result replaces the string and is not appended to it.
    std::string out = "old";
    FormatFloatValue(&c.value, &out);
    EXPECT_EQ(out, c.text);
  }

  // Any other normal float reads as "%f" gives it.
  std::uint32_t bits = 0x3F800000;
  for (int i = 0; i < 20000; ++i) {
    // Unsigned arithmetic wraps, so the bit patterns walk over the whole 32-bit range. The fixed
    // start gives the same 20000 patterns on each run, and a failure prints the pattern.
    bits = bits * 1664525u + 1013904223u;
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    // Zeros, denormals, infinities and NaN are left to the table above, because "%f" would not
    // give the replacement text.
    if (!std::isnormal(value)) continue;
    std::string out;
    FormatFloatValue(&value, &out);
    ASSERT_EQ(out, cnum::Format("%f", static_cast<double>(value))) << bits;
  }

  struct TimeCase {
    const SYSTEMTIME* time;
    const char* text;
  };
  // The 999 milliseconds are cut off, not rounded up: the text stays at second 05.
  const SYSTEMTIME newYear = Time(2009, 1, 1, 0, 0, 5, 999, 4);
  const SYSTEMTIME dayZero = Time(2009, 1, 0, 10, 0, 0);
  const TimeCase times[] = {
      {&newYear, "{ts'2009-01-01 00:00:05'}"},
      {&dayZero, "NULL"},
      {nullptr, "NULL"},
  };
  for (const auto& c : times) {
    SCOPED_TRACE(c.text);
    std::string out;
    FormatTimestamp(c.time, &out);
    EXPECT_EQ(out, c.text);
  }

  // These three print the same text but differ in milliseconds or weekday. The single "=" form
  // needs begin and end to agree in those unprinted fields as well.
  const SYSTEMTIME a = Time(2008, 3, 5, 10, 0, 0, 0);
  const SYSTEMTIME aMs = Time(2008, 3, 5, 10, 0, 0, 1);
  const SYSTEMTIME aDow = Time(2008, 3, 5, 10, 0, 0, 0, 3);
  const SYSTEMTIME b = Time(2008, 3, 6, 11, 30, 0);
  const SYSTEMTIME zero = Time(2008, 3, 0);
  struct CondCase {
    const SYSTEMTIME* begin;
    const SYSTEMTIME* end;
    const char* text;
  };
  const CondCase conditions[] = {
      {&a, &a, "Time_Stamp={ts'2008-03-05 10:00:00'}"},
      // Only the milliseconds differ: the BETWEEN form with two identical texts.
      {&a, &aMs, "Time_Stamp BETWEEN {ts'2008-03-05 10:00:00'} AND {ts'2008-03-05 10:00:00'}"},
      {&a, &aDow, "Time_Stamp BETWEEN {ts'2008-03-05 10:00:00'} AND {ts'2008-03-05 10:00:00'}"},
      {&a, &b, "Time_Stamp BETWEEN {ts'2008-03-05 10:00:00'} AND {ts'2008-03-06 11:30:00'}"},
      // A condition writes day 0 as it is, never as NULL.
      {&zero, &zero, "Time_Stamp={ts'2008-03-00 00:00:00'}"},
  };
  for (const auto& c : conditions) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatTimeCondition("Time_Stamp", c.begin, c.end), c.text);
  }

  // The time of day is ignored: 17:45:12.500 still gives the whole day, both ends included.
  const SYSTEMTIME day = Time(2008, 3, 5, 17, 45, 12, 500, 3);
  EXPECT_EQ(FormatDayCondition("Time_Stamp", &day),
            "Time_Stamp BETWEEN {ts'2008-03-05 00:00:00'} AND {ts'2008-03-05 23:59:59'}");
}

}  // namespace

TEST(SqlLiterals, WriteTheLiteralTableInTheCLocale) { CheckLiteralTable(); }

TEST(SqlLiterals, IgnoreAProcessLocaleWithADecimalComma) {
  // Copied at once, because a later setlocale call may overwrite the returned buffer.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "ru_RU.UTF-8")) GTEST_SKIP() << "ru_RU.UTF-8 is not installed";
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  EXPECT_STREQ(probe, "1,5") << "the locale should use a decimal comma for this test to mean anything";
  CheckLiteralTable();
  std::setlocale(LC_ALL, previous.c_str());
}

TEST(SqlLiterals, QuoteEveryTextSoThatItStaysData) {
  struct Case {
    const char* text;
    const char* literal;
  };
  // Each inner quote is doubled and one pair is put around the whole, so two quotes become six.
  // Percent signs and braces pass through as they are.
  const Case cases[] = {
      {"", "''"},
      {"O'Brien", "'O''Brien'"},
      {"''", "''''''"},
      {"%s%d", "'%s%d'"},
      {"x'); DROP TABLE GROUPS; --", "'x''); DROP TABLE GROUPS; --'"},
      {"{ts'2009-01-01 00:00:05'}", "'{ts''2009-01-01 00:00:05''}'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(QuoteSqlText(c.text), c.literal);
  }
}
