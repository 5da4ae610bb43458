/*
 * Checks the text that FormatParamValue gives for measured numbers, durations and lists of
 * situation numbers. Three tables hold inputs with their exact text, and CheckValueTables runs
 * them all, once under the default locale and once under a Russian one, because the text must not
 * follow the process locale. The remaining tests cover buffers that are too small and compare
 * thousands of random values with snprintf. As in the other text tests, a '#' placed behind the
 * buffer reveals an overrun.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/texts/TextsTestSupport.h"
#include "texts/ValueTextRenderer.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The flags are bits that combine: 1 writes zero as "-", 2 cuts trailing zeros, 4 uses a decimal
// comma. With flags 6, for example, 1.25 under code 21 becomes "1,25" instead of "1.2500".
struct NumberCase {
  WORD code, variant, source, pressureMode, flags;
  float raw;
  const char* text;  // nullptr: no text rule
};

// Inputs such as 99.5 and 0.125 are exact in binary, so a boundary or a tie is really met.
// Decimals are chosen before conversion: 12345 under code 25 is past 10000 and gets two, so after
// division by 1000 it reads "12.35". Heat converts by 4.1868, making 10 into 2.388 or 41.868.
// 99999992 is the largest float below 100000000, hence the last value written as itself before the
// marker takes over.
const NumberCase kNumbers[] = {
    // Fine pressures: decimals at every boundary of the raw magnitude.
    {11, 0, 0, 2, 0, 0.5f, "0.5000"},
    {11, 0, 0, 2, 0, 1.0f, "1.000"},
    {11, 0, 0, 2, 0, 9.5f, "9.500"},
    {11, 0, 0, 2, 0, 10.0f, "10.00"},
    {11, 0, 0, 2, 0, 99.5f, "99.50"},
    {11, 0, 0, 2, 0, 100.0f, "100.0"},
    {2, 0, 0, 2, 0, 999.5f, "999.5"},
    {2, 0, 0, 2, 0, 1000.0f, "1000"},
    {2, 0, 0, 2, 0, -0.5f, "-0.5000"},
    {2, 0, 0, 2, 0, -1.0f, "-1.000"},
    // Coarse pressures, volumes, masses and energies.
    {11, 0, 0, 0, 0, 0.5f, "0.500"},
    {2, 0, 0, 1, 0, 9999.5f, "9999.500"},
    {2, 0, 0, 0, 0, 10000.0f, "10000.00"},
    {25, 0, 0, 0, 0, 99999.5f, "99999.50"},
    {26, 0, 0, 0, 0, 100000.0f, "100000.0"},
    {27, 0, 0, 0, 0, 999999.5f, "999999.5"},
    {28, 0, 0, 0, 0, 1000000.0f, "1000000"},
    {34, 0, 0, 0, 0, 12.25f, "12.250"},
    {35, 0, 0, 0, 0, -3.5f, "-3.500"},
    {36, 0, 0, 0, 0, 7.0f, "7.000"},
    {37, 0, 0, 0, 0, 1.0f, "1.000"},
    // Temperatures: one decimal whatever the magnitude.
    {12, 0, 0, 0, 0, 20.0f, "20.0"},
    {3, 0, 0, 0, 0, 123456.0f, "123456.0"},
    {4, 0, 0, 0, 0, -7.5f, "-7.5"},
    {13, 0, 0, 0, 0, 0.25f, "0.3"},
    {14, 0, 0, 0, 0, 4.0f, "4.0"},
    // Differential pressure, flows and powers.
    {21, 0, 0, 0, 0, 0.5f, "0.50000"},
    {21, 0, 0, 0, 0, 1.0f, "1.0000"},
    {22, 0, 0, 0, 0, 10.0f, "10.000"},
    {23, 0, 0, 0, 0, 100.0f, "100.00"},
    {24, 0, 0, 0, 0, 1000.0f, "1000.0"},
    {32, 0, 0, 0, 0, 9999.5f, "9999.5"},
    {31, 0, 0, 0, 0, 10000.0f, "10000"},
    // Operating time and gas composition.
    {29, 0, 0, 0, 0, 2.5f, "2.50"},
    {61, 0, 0, 0, 0, 0.5f, "0.5000000"},
    {62, 0, 0, 0, 0, 1.25f, "1.2500000"},
    {63, 0, 0, 0, 0, 3.0f, "3.0000000"},
    {64, 0, 0, 0, 0, 99999992.0f, "99999992.0000000"},
    // Exact ties are rounded away from zero.
    {29, 0, 0, 0, 0, 0.125f, "0.13"},
    {29, 0, 0, 0, 0, -0.125f, "-0.13"},
    {29, 0, 0, 0, 0, 0.375f, "0.38"},
    {12, 0, 0, 0, 0, -5.25f, "-5.3"},
    {21, 0, 0, 0, 0, 10000.5f, "10001"},
    {28, 0, 0, 0, 0, 1000000.5f, "1000001"},
    {11, 0, 0, 2, 0, 0.03125f, "0.0313"},
    // Volume units: decimals follow the raw value, the text the converted one.
    {25, 1, 0, 0, 0, 12345.0f, "12.35"},
    {26, 1, 0, 0, 0, 500.0f, "0.500"},
    {25, 0, 1, 0, 0, 2.5f, "2500.000"},
    {28, 0, 1, 0, 0, 123456.0f, "123456000.0"},
    {25, 1, 1, 0, 0, 2.5f, "2.500"},
    {26, 0, 0, 0, 0, 2.5f, "2.500"},
    {27, 1, 0, 0, 0, 5.0f, "5.000"},
    // Heat units.
    {33, 1, 0, 0, 0, 10.0f, "2.388"},
    {33, 1, 0, 0, 4, 10.0f, "2,388"},
    {33, 0, 1, 0, 0, 10.0f, "41.868"},
    {31, 1, 0, 0, 0, 1.0f, "0.2388"},
    {31, 0, 1, 0, 0, 2.0f, "8.3736"},
    {33, 1, 1, 0, 0, 10.0f, "10.000"},
    {33, 2, 0, 0, 0, 10.0f, "10.000"},
    {32, 1, 0, 0, 0, 10.0f, "10.000"},
    // Zero, written "-" on request.
    {12, 0, 0, 0, 0, 0.0f, "0"},
    {12, 0, 0, 0, 1, 0.0f, "-"},
    {12, 0, 0, 0, 1, -0.0f, "-"},
    {33, 1, 0, 0, 0, 0.0f, "0"},
    {21, 0, 0, 0, 7, 0.0f, "-"},
    // Cut zeros and the comma.
    {12, 0, 0, 0, 2, 20.0f, "20"},
    {21, 0, 0, 0, 2, 0.5f, "0.5"},
    {21, 0, 0, 0, 2, 1.25f, "1.25"},
    {21, 0, 0, 0, 6, 1.25f, "1,25"},
    {21, 0, 0, 0, 4, 1.25f, "1,2500"},
    {2, 0, 0, 0, 2, 100.0f, "100"},
    {2, 0, 0, 0, 6, 100.0f, "100"},
    {21, 0, 0, 0, 2, 10000.0f, "10000"},
    {21, 0, 0, 0, 4, 10000.0f, "10000"},
    {61, 0, 0, 0, 2, 1.0f, "1"},
    {25, 1, 0, 0, 2, 1000.0f, "1"},
    // A value that rounds to nothing carries no sign.
    {21, 0, 0, 0, 0, -0.000001f, "0.00000"},
    {21, 0, 0, 0, 2, -0.000001f, "0"},
    // The out-of-range marker carries no sign, for values that are no numbers neither.
    {21, 0, 0, 0, 0, 2.0e8f, "99999999"},
    {21, 0, 0, 0, 0, 1.0e8f, "99999999"},
    {21, 0, 0, 0, 0, -1.0e8f, "99999999"},
    {33, 1, 0, 0, 0, -3.0e9f, "99999999"},
    {21, 0, 0, 0, 0, 99999992.0f, "99999992"},
    {21, 0, 0, 0, 0, -99999992.0f, "-99999992"},
    {12, 0, 0, 0, 1, kNaN, "99999999"},
    {12, 0, 0, 0, 0, kInf, "99999999"},
    {12, 0, 0, 0, 0, -kInf, "99999999"},
    // Codes without a text rule.
    {0, 0, 0, 0, 0, 1.0f, nullptr},
    {7, 0, 0, 0, 0, 1.0f, nullptr},
    {9, 0, 0, 0, 0, 1.0f, nullptr},
    {50, 0, 0, 0, 0, 1.0f, nullptr},
    {71, 0, 0, 0, 0, 1.0f, nullptr},
    {92, 0, 0, 0, 0, 1.0f, nullptr},
    {92, 0, 0, 0, 0, kNaN, nullptr},
};

// The value counts seconds when source is 0 and minutes when it is 1 or 2: 3725 seconds are
// 01:02:05, 62 minutes are 01:02:00.
struct DurationCase {
  WORD code, variant, source, flags;
  DWORD value;
  const char* text;
};

// Code 91 pads hours to three digits, code 1 to two, and larger hours are not cut. The zero flag
// does not turn a duration of 0 into "-". In the last row 4294967295 minutes divide into 71582788
// hours and 15 minutes, which needs 64-bit arithmetic once they are turned into seconds.
const DurationCase kDurations[] = {
    {1, 0, 0, 0, 3725, "01:02:05"},
    {1, 1, 0, 0, 3725, "01-02"},
    {1, 2, 0, 0, 3725, "01:02"},
    {1, 0, 0, 1, 0, "00:00:00"},
    {1, 0, 1, 0, 62, "01:02:00"},
    {1, 0, 2, 0, 62, "01:02:00"},
    {1, 0, 0, 0, 360000, "100:00:00"},
    {1, 0, 0, 0, 0xFFFFFFFFu, "1193046:28:15"},
    {91, 0, 0, 0, 360000, "100:00:00"},
    {91, 1, 0, 0, 360000, "100-00"},
    {91, 2, 0, 0, 59, "000:00:59"},
    {91, 0, 1, 0, 1441, "024:01:00"},
    // Minutes times 60 leave 32 bits behind.
    {91, 0, 1, 0, 0xFFFFFFFFu, "71582788:15:00"},
};

// The length is in bytes, two to an item, and may disagree with the number of items on purpose.
struct ListCase {
  std::vector<WORD> items;
  DWORD byteLength;
  bool noList;
  const char* text;
};

std::string Numbers(int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s += std::to_string(i) + (i < to ? "," : "");
  return s;
}

// 85 characters, so the unsized call's buffer must have at least 86 bytes to pass.
const std::string kAllSituations = Numbers(0, 31);

// A missing list or a zero length reads "-". Five bytes cover two whole items; the odd byte must
// not bring in the 99.
const ListCase kLists[] = {
    {{}, 0, true, "-"},
    {{}, 4, true, "-"},
    {{3, 17}, 0, false, "-"},
    {{3, 17}, 4, false, "3,17"},
    {{3, 17, 99}, 5, false, "3,17"},
    {{65535}, 2, false, "65535"},
};

// Runs every value table once; the bytes must not depend on the process locale.
void CheckValueTables() {
  for (const NumberCase& c : kNumbers) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " variant " << c.variant << " source " << c.source
                                    << " pressure " << c.pressureMode << " flags " << c.flags << " raw " << c.raw);
    PARAM_VALUE v{};
    v.fValue = c.raw;
    char out[kParamValueTextSize + 1];
    std::memset(out, '#', sizeof out);
    const int result = FormatParamValue(&v, c.code, c.variant, c.source, c.pressureMode, c.flags, out);
    EXPECT_EQ('#', out[kParamValueTextSize]);
    // A code without a text rule returns 0 before the value matters: NaN under code 92 gives no
    // out-of-range marker.
    if (!c.text) {
      EXPECT_EQ(0, result);
      continue;
    }
    EXPECT_EQ(1, result);
    EXPECT_STREQ(c.text, out);
  }
  for (const DurationCase& c : kDurations) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " variant " << c.variant << " source " << c.source
                                    << " value " << c.value);
    PARAM_VALUE v{};
    v.dwValue = c.value;
    char out[kParamValueTextSize];
    EXPECT_EQ(1, FormatParamValue(&v, c.code, c.variant, c.source, 0, c.flags, out));
    EXPECT_STREQ(c.text, out);
  }
  std::vector<WORD> all(32);
  for (WORD i = 0; i < 32; ++i) all[i] = i;
  PARAM_VALUE full{};
  // 32 items of two bytes.
  full.dwListLength = 64;
  full.pList = all.data();
  char out[kParamValueTextSize];
  EXPECT_EQ(1, FormatParamValue(&full, 90, 0, 0, 0, 0, out));
  EXPECT_EQ(kAllSituations, out);
  for (const ListCase& c : kLists) {
    SCOPED_TRACE(c.text);
    std::vector<WORD> items = c.items;
    PARAM_VALUE v{};
    v.dwListLength = c.byteLength;
    v.pList = c.noList ? nullptr : items.data();
    // Variant, source, pressure mode and flags are all nonzero here to show that they leave a
    // list's text alone.
    EXPECT_EQ(1, FormatParamValue(&v, 90, 1, 1, 2, 7, out));
    EXPECT_STREQ(c.text, out);
  }
}

TEST(FormatParamValue, ValueTextsAtEveryBoundaryFlagAndConversion) { CheckValueTables(); }

// A locale with a decimal comma must not reach the texts: they are stored and compared as bytes.
TEST(FormatParamValue, ValueTextsDoNotChangeUnderARussianLocale) {
  // Copied into a string, because the next setlocale call may overwrite the storage this pointer
  // leads to.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "ru_RU.UTF-8")) GTEST_SKIP() << "locale ru_RU.UTF-8 is not installed";
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  EXPECT_STREQ("1,5", probe) << "the locale does not use a decimal comma, so this test proves nothing";
  CheckValueTables();
  // Reached even after failures, since the checks above don't leave the test early. Without it the
  // snprintf in a later test of the same process would write commas.
  std::setlocale(LC_ALL, previous.c_str());
}

TEST(FormatParamValue, LongSituationListsNeverOverrunTheBuffer) {
  // Five digits and a comma per item, less the last comma: 200 * 6 - 1 = 1199 characters, more
  // than the unsized call's buffer takes.
  std::vector<WORD> items(200, 65535);
  PARAM_VALUE v{};
  v.dwListLength = static_cast<DWORD>(items.size() * sizeof(WORD));
  v.pList = items.data();
  std::string whole;
  for (std::size_t i = 0; i < items.size(); ++i) whole += i + 1 < items.size() ? "65535," : "65535";
  ASSERT_EQ(items.size() * 6 - 1, whole.size());

  // The thin form writes no more than its documented buffer and reports the cut.
  std::vector<char> thin(kParamValueTextSize + 1, '#');
  EXPECT_EQ(0, FormatParamValue(&v, 90, 0, 0, 0, 0, thin.data()));
  EXPECT_EQ('#', thin[kParamValueTextSize]);
  EXPECT_EQ(whole.substr(0, kParamValueTextSize - 1), thin.data());

  // Size 7 keeps "65535,", so a list is cut by characters and not at whole items.
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{7}, whole.size(), whole.size() + 1}) {
    SCOPED_TRACE(size);
    std::vector<char> out(whole.size() + 2, '#');
    EXPECT_EQ(size > whole.size() ? 1 : 0, FormatParamValue(&v, 90, 0, 0, 0, 0, out.data(), size));
    EXPECT_EQ('#', out[size]) << "written past the buffer";
    if (size > 0) {
      EXPECT_EQ(whole.substr(0, size - 1), out.data());
    }
  }
}

TEST(FormatParamValue, SizedFormCutsNumbersAndDurationsToo) {
  PARAM_VALUE v{};
  v.fValue = -2.5f;
  char out[16];
  std::memset(out, '#', sizeof out);
  // The whole text is "-2.5000", 7 characters, so 8 bytes are needed. Cut to 5 bytes it reads
  // "-2.5", which looks complete; only the returned 0 tells the caller that something is lost.
  EXPECT_EQ(0, FormatParamValue(&v, 21, 0, 0, 0, 0, out, 5));
  EXPECT_STREQ("-2.5", out);
  EXPECT_EQ('#', out[5]);
  EXPECT_EQ(0, FormatParamValue(&v, 21, 0, 0, 0, 0, out, 7));
  EXPECT_STREQ("-2.500", out);
  EXPECT_EQ(1, FormatParamValue(&v, 21, 0, 0, 0, 0, out, 8));
  EXPECT_STREQ("-2.5000", out);
  v.dwValue = 3725;
  EXPECT_EQ(0, FormatParamValue(&v, 1, 0, 0, 0, 0, out, 8));
  EXPECT_STREQ("01:02:0", out);
  EXPECT_EQ(1, FormatParamValue(&v, 1, 0, 0, 0, 0, out, 9));
  // Without a value the buffer must still be emptied, or a caller ignoring the result would show
  // the previous text.
  EXPECT_EQ(0, FormatParamValue(nullptr, 21, 0, 0, 0, 0, out, sizeof out));
  EXPECT_STREQ("", out);
}

// Away from exact ties the digits are those of a correctly rounded printf in the C locale.
TEST(FormatParamValue, DigitsMatchCorrectRoundingAwayFromTies) {
  // A fixed seed repeats the same values on each run with the same standard library, so a failure
  // can be reproduced.
  std::mt19937 rng(1101);
  std::uniform_real_distribution<float> mantissa(-1.0f, 1.0f);
  // Keeps magnitudes at 10 million or below, clear of the out-of-range marker, which snprintf
  // knows nothing of.
  std::uniform_int_distribution<int> exponent(-6, 7);
  struct Code {
    WORD code;
    int decimals;
  } codes[] = {{12, 1}, {29, 2}, {61, 7}};
  int compared = 0;
  for (int i = 0; i < 20000; ++i) {
    const float raw = mantissa(rng) * std::pow(10.0f, static_cast<float>(exponent(rng)));
    // These codes keep a fixed number of decimals whatever the magnitude, so one precision per
    // code is enough for the expected text.
    for (const Code& c : codes) {
      const double scaled = static_cast<double>(raw) * std::pow(10.0, c.decimals);
      // Zero is skipped because it is written "0" without decimals. Ties are skipped because the
      // formatter rounds them away from zero while printf may round to even: 0.125 with two
      // decimals scales to 12.5 and is left out.
      if (raw == 0 || std::fabs(scaled - std::trunc(scaled)) == 0.5) continue;
      char want[64];
      std::snprintf(want, sizeof want, "%.*f", c.decimals, static_cast<double>(raw));
      std::string expected = want;
      // A value rounding to nothing is written without a sign.
      if (expected[0] == '-' && expected.find_first_not_of("-0.") == std::string::npos) expected.erase(0, 1);
      PARAM_VALUE v{};
      v.fValue = raw;
      char out[kParamValueTextSize];
      ASSERT_EQ(1, FormatParamValue(&v, c.code, 0, 0, 0, 0, out));
      ASSERT_EQ(expected, out) << "raw " << raw << " code " << c.code;
      ++compared;
    }
  }
  // At most 20000 * 3 = 60000 comparisons are possible; this floor fails the test if the skips
  // above ever swallow too many of them.
  EXPECT_GT(compared, 50000);
}

}  // namespace
