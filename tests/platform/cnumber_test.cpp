#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "platform/text/CNumber.h"

namespace {

// Runs a block under a locale with a decimal comma, when the machine has one.
class RussianLocale {
public:
  RussianLocale() {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    m_previous = previous ? previous : "C";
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
  struct Case { double value; const char* format; const char* text; };
  const Case cases[] = {
      {12.5, "%f", "12.500000"}, {-0.25, "%4.2f", "-0.25"}, {1e-40, "%g", "1e-40"}, {3.0, "%.0f", "3"},
  };
  for (int pass = 0; pass < 2; ++pass) {
    RussianLocale ru;
    if (pass == 1 && !ru.Active()) GTEST_SKIP() << "ru_RU.UTF-8 is not generated on this machine";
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

TEST(CNumber, FormatToCutsLikeSnprintf) {
  char buffer[4];
  EXPECT_EQ(cnum::FormatTo(buffer, sizeof buffer, "%d", 123456), 6);
  EXPECT_STREQ(buffer, "123");
}

TEST(CNumber, AppendedNumbersAreThoseOfPrintfInTheCLocale) {
  RussianLocale ru;
  const double values[] = {0, -0.0, 0.005, 0.015, 2.675, -1.125, 841.995, 595.0, 123456789.125, 1e20, -3.4e38, 1e-7};
  for (double v : values) {
    for (int decimals : {0, 2, 6}) {
      SCOPED_TRACE(v);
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
    std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
    EXPECT_STREQ(buffer, "1.5");
  }
  std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
  EXPECT_STREQ(buffer, "1,5");
}
