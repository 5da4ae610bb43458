/*
 * Checks the Russian sentence that FormatArchiveRangeText gives for an ARCHIVE_RANGE, kind by
 * kind. Each row of one table pairs a range with its sentence, and the loop turns the CP1251
 * result into UTF-8 before comparing, so the literals stay plain and a failure prints readably.
 */
#include <gtest/gtest.h>

#include "platform/text/Cp1251.h"
#include "texts/ArchiveRangeText.h"

namespace {

// Sets only the months and days; all else stays zero. What a number means depends on the kind: the
// end day 7 is a count of days in kind 2, while in kind 5 the begin day is the count and the end
// day 1 or 0 includes or leaves out the current day.
ARCHIVE_RANGE Range(WORD kind, WORD beginMonth, WORD beginDay, WORD endMonth, WORD endDay) {
  ARCHIVE_RANGE r{};
  r.wKind = kind;
  r.stBegin.wMonth = beginMonth;
  r.stBegin.wDay = beginDay;
  r.stEnd.wMonth = endMonth;
  r.stEnd.wDay = endDay;
  return r;
}

}  // namespace

TEST(ArchiveRangeText, EveryKindReadsAsTheRangeRowsShowIt) {
  struct Case {
    ARCHIVE_RANGE range;
    const char* text;
  };
  const Case cases[] = {
      {Range(1, 0, 5, 0, 20), "с 5-го числа текущего месяца по 20-е число текущего месяца"},
      {Range(1, 1, 20, 0, 5), "с 20-го числа предыдущего месяца по 5-е число текущего месяца"},
      {Range(1, 0, 3, 1, 31), "с 3-го числа текущего месяца по 31-е число предыдущего месяца"},
      {Range(2, 1, 15, 0, 7), "с 15-го числа предыдущего месяца за 7 суток"},
      {Range(2, 0, 1, 0, 31), "с 1-го числа текущего месяца за 31 суток"},
      {Range(3, 0, 0, 0, 0), "За предыдущий месяц"},
      {Range(4, 0, 0, 0, 0), "За предыдущую декаду"},
      {Range(5, 0, 90, 0, 1), "За последние 90 суток (включая текущие сутки)"},
      {Range(5, 0, 7, 0, 0), "За последние 7 суток (не включая текущие сутки)"},
      {Range(6, 48, 0, 1, 0), "За последние 48 месяцев (включая текущий месяц)"},
      {Range(6, 12, 0, 0, 0), "За последние 12 месяцев (не включая текущий месяц)"},
      // Kind 0 is each row's own; unknown kinds have no text.
      {Range(0, 1, 1, 2, 1), ""},
      {Range(7, 0, 0, 0, 0), ""},
      {Range(65535, 0, 0, 0, 0), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(cp1251::ToUtf8(FormatArchiveRangeText(c.range)), c.text);
  }
}
