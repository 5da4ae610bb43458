/*
 * Checks that the cnum functions write and read numbers the same way whatever the process locale,
 * and refuse text or values that do not fit. RussianLocale switches the process to a decimal comma
 * for the length of a block and then restores the earlier locale. Where that locale is not
 * installed, most tests still run in the current one; those that would prove nothing without the
 * comma are skipped.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/text/CNumber.h"

namespace {

// Runs a block under a locale with a decimal comma, when the machine has one.
class RussianLocale {
public:
  RussianLocale() {
    // A null locale only asks for the current name. The returned text may be overwritten by the
    // next setlocale call, so it is copied before the switch.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    m_previous = previous ? previous : "C";
    // When the locale is missing, setlocale returns null and leaves the current one in force.
    m_active = std::setlocale(LC_ALL, "ru_RU.UTF-8") != nullptr;
  }
  ~RussianLocale() { std::setlocale(LC_ALL, m_previous.c_str()); }
  bool Active() const { return m_active; }

private:
  std::string m_previous;
  bool m_active = false;
};

}  // namespace

TEST(CNumber, FormatsWithADotInEveryLocale) {
  struct Case {
    double value;
    const char* format;
    const char* text;
  };
  const Case cases[] = {
      {12.5, "%f", "12.500000"},
      {-0.25, "%4.2f", "-0.25"},
      {1e-40, "%g", "1e-40"},
      {3.0, "%.0f", "3"},
  };
  // The first pass uses the C locale, the second the decimal comma, so a missing Russian locale
  // skips only the second.
  for (int pass = 0; pass < 2; ++pass) {
    RussianLocale ru;
    if (pass == 1 && !ru.Active()) GTEST_SKIP() << "ru_RU.UTF-8 is not generated on this machine";
    // Set after ru was built, so that its destructor also undoes this change.
    if (pass == 0) std::setlocale(LC_ALL, "C");
    for (const auto& c : cases) {
      SCOPED_TRACE(c.text);
      EXPECT_EQ(cnum::Format(c.format, c.value), c.text);
      char buffer[32];
      EXPECT_EQ(cnum::FormatTo(buffer, sizeof buffer, c.format, c.value), static_cast<int>(strlen(c.text)));
      EXPECT_STREQ(buffer, c.text);
    }
  }
}

// Blanks around a number are accepted, but not inside it or other characters after it. "12,5" is
// refused even where the locale's own decimal sign is the comma.
TEST(CNumber, ParsesWholeTextsOnly) {
  RussianLocale ru;
  double d = 0;
  EXPECT_TRUE(cnum::ParseDouble(" 12.5 ", d));
  EXPECT_DOUBLE_EQ(d, 12.5);
  EXPECT_FALSE(cnum::ParseDouble("12,5", d));
  EXPECT_FALSE(cnum::ParseDouble("", d));
  EXPECT_FALSE(cnum::ParseDouble("1.5x", d));
  long l = 0;
  EXPECT_TRUE(cnum::ParseLong("-42", l));
  EXPECT_EQ(l, -42);
  EXPECT_FALSE(cnum::ParseLong("4 2", l));
  EXPECT_FALSE(cnum::ParseLong("99999999999999999999999", l));
}

TEST(CNumber, ParsesFiniteDecimalNumbersOnly) {
  RussianLocale ru;
  struct Case {
    const char* text;
    bool number;
    double value;
  };
  const Case cases[] = {
      {"nan", false, 0},  {"inf", false, 0}, {"-inf", false, 0},       {"1e999", false, 0},
      {"0x10", false, 0}, {" 12", true, 12}, {"12abc", false, 0},      {"1,5", false, 0},
      {"1.5", true, 1.5}, {"NaN", false, 0}, {"-1e308", true, -1e308}, {"-2.5e-3", true, -0.0025},
      {".5", true, 0.5},  {"5.", true, 5},   {".", false, 0},          {"1e", false, 0},
      {"+7", true, 7},    {"--1", false, 0}, {"infinity", false, 0},   {"1e+2", true, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // No case has the value -77, so an output written in spite of a refusal is noticed.
    double d = -77;
    EXPECT_EQ(cnum::ParseDouble(c.text, d), c.number);
    EXPECT_DOUBLE_EQ(d, c.number ? c.value : -77) << "a text that is no number leaves the value alone";
  }
}

TEST(CNumber, AWholeNumberIsTakenOnlyWhenTheTypeHoldsIt) {
  struct Case {
    double number;
    bool taken;
    long long value;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // The fraction is cut toward zero. The last two rows are the edges of a 64-bit long: -2^63 fits,
  // while 2^63 is one too large, although the largest long converted to double rounds to that same
  // value.
  const Case longs[] = {{12.9, true, 12},
                        {-12.9, true, -12},
                        {nan, false, 0},
                        {inf, false, 0},
                        {-inf, false, 0},
                        {9.3e18, false, 0},
                        {-9.2233720368547758e18, true, std::numeric_limits<long>::min()},
                        {9.2233720368547758e18, false, 0}};
  for (const Case& c : longs) {
    SCOPED_TRACE(c.number);
    long l = 5;
    EXPECT_EQ(cnum::ToWhole(c.number, l), c.taken);
    EXPECT_EQ(l, c.taken ? c.value : 5);
  }
  struct Narrow {
    double number;
    bool taken;
  };
  // The range applies after cutting: 65535.9 becomes 65535 and -0.5 becomes 0, so both fit.
  const Narrow words[] = {{65535.9, true}, {65536, false}, {-0.5, true}, {-1, false}};
  for (const Narrow& c : words) {
    SCOPED_TRACE(c.number);
    std::uint16_t w = 1;
    EXPECT_EQ(cnum::ToWhole(c.number, w), c.taken);
  }
  int i = 0;
  EXPECT_TRUE(cnum::ToWhole(2147483647.5, i));
  EXPECT_EQ(i, 2147483647);
  EXPECT_FALSE(cnum::ToWhole(2147483648.0, i));
  EXPECT_TRUE(cnum::ToWhole(-2147483648.0, i));
  // Written as a subtraction because 2147483648 by itself does not fit an int.
  EXPECT_EQ(i, -2147483647 - 1);
}

TEST(CNumber, FormatToCutsLikeSnprintf) {
  char buffer[4];
  // The result is the length of the full text, 6, not the 3 characters that fit before the
  // terminator; a result not below the buffer size means the text was cut.
  EXPECT_EQ(cnum::FormatTo(buffer, sizeof buffer, "%d", 123456), 6);
  EXPECT_STREQ(buffer, "123");
}

TEST(CNumber, AppendedNumbersAreThoseOfPrintfInTheCLocale) {
  RussianLocale ru;
  // Includes negative zero, very large values and decimals with no exact binary form: 2.675 is
  // stored slightly lower and prints as 2.67.
  const double values[] = {0, -0.0, 0.005, 0.015, 2.675, -1.125, 841.995, 595.0, 123456789.125, 1e20, -3.4e38, 1e-7};
  for (double v : values) {
    for (int decimals : {0, 2, 6}) {
      SCOPED_TRACE(v);
      // The leading x shows that the number is appended and the existing text kept.
      std::string text = "x";
      cnum::AppendFixed(text, v, decimals);
      EXPECT_EQ(text, "x" + cnum::Format("%.*f", decimals, v));
    }
  }
  for (long v : {0L, -1L, 42L, 2147483647L, -2147483648L}) {
    std::string text;
    cnum::AppendInteger(text, v);
    EXPECT_EQ(text, cnum::Format("%ld", v));
  }
}

TEST(CNumber, ScopedCLocaleHoldsTheCallingThreadInTheCLocaleWhileItLives) {
  RussianLocale ru;
  if (!ru.Active()) GTEST_SKIP() << "ru_RU.UTF-8 is not generated on this machine";
  char buffer[32];
  {
    cnum::ScopedCLocale c;
    // Plain snprintf is used here because it follows the thread's locale, which cnum::Format would
    // hide.
    std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
    EXPECT_STREQ(buffer, "1.5");
  }
  // The comma must be back once the scope has ended.
  std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
  EXPECT_STREQ(buffer, "1,5");
}
