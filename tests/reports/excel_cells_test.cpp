// Grid texts as sheet cells: the column names made from the titles, and what a text becomes in a
// text column, a number column and the configuration sheet's name columns.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/text/Cp1251.h"
#include "program/reports/ExcelCells.h"

namespace {

TEST(ExcelColumnName, RewritesBlanksPunctuationAndDotsInOrder) {
  struct Case {
    const char* title;
    const char* name;
  };
  const Case cases[] = {
      {"Дата", "Дата"},
      {"Дата и время", "Дата_и_время"},
      {"W, Гкал", "W_Гкал"},  // a name and its unit
      {"ПП, ч:мин:с", "ПП_ч_мин_с"},
      {"V, тыс. куб. м", "V_тыс_куб_м"},  // abbreviation points vanish
      {"P1, кгс/см2", "P1_кгс_см2"},
      {"Qy1, м3/ч", "Qy1_м3_ч"},
      {"ч-мин", "ч_мин"},
      {"a,b", "a_b"},     // a comma without a blank
      {"a,, b", "a__b"},  // one left-to-right pass: the ",_" it leaves stays a pair
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    std::string title, name;
    ASSERT_TRUE(cp1251::FromUtf8(c.title, title));
    ASSERT_TRUE(cp1251::FromUtf8(c.name, name));
    EXPECT_EQ(MakeExcelColumnName(title), name);
  }
}

TEST(ExcelCell, TextsNumbersAndBlanksByColumnKind) {
  constexpr DWORD kText = 8, kWhole = 4, kFloat = 5;
  using K = EXCEL_CELL::Kind;
  struct Case {
    const char* text;
    DWORD type;
    bool nameColumn;
    K kind;
    double number;
    const char* written;
  };
  const Case cases[] = {
      // Text columns: texts as they are, quotes included; "нд" and "" stay blank.
      {"О'Нил", kText, false, K::Text, 0, "О'Нил"},
      {"нд", kText, false, K::Blank, 0, ""},
      {"", kText, false, K::Blank, 0, ""},
      {"12.5", kText, false, K::Text, 0, "12.5"},
      // The configuration's parameter names end with a colon; blanks and "нд" do not get one.
      {"Ту", kText, true, K::Text, 0, "Ту:"},
      {"", kText, true, K::Blank, 0, ""},
      {"нд", kText, true, K::Blank, 0, ""},
      // Number columns.
      {"12.500", kFloat, false, K::Number, 12.5, ""},
      {"-3.25", kFloat, false, K::Number, -3.25, ""},
      {"01", kWhole, false, K::Number, 1, ""},
      {"-", kFloat, false, K::Number, 0, ""},
      {"нд", kFloat, false, K::Blank, 0, ""},
      {"", kWhole, false, K::Blank, 0, ""},
      {"99999999", kFloat, false, K::Number, 99999999, ""},
      // The daily grid's control rows put these under value columns: they stay texts.
      {"Время", kFloat, false, K::Text, 0, "Время"},
      {"12:30:00", kFloat, false, K::Text, 0, "12:30:00"},
      {"12,5", kFloat, false, K::Text, 0, "12,5"},
      {"3,17", kWhole, false, K::Text, 0, "3,17"},
      // A number the sheet cannot hold is no number.
      {"inf", kFloat, false, K::Text, 0, "inf"},
      {"nan", kFloat, false, K::Text, 0, "nan"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in a column of kind " + std::to_string(c.type));
    std::string text, written;
    ASSERT_TRUE(cp1251::FromUtf8(c.text, text));
    ASSERT_TRUE(cp1251::FromUtf8(c.written, written));
    const EXCEL_CELL cell = MakeExcelCell(text, c.type, c.nameColumn);
    EXPECT_EQ(cell.kind, c.kind);
    if (c.kind == K::Number) {
      EXPECT_DOUBLE_EQ(cell.number, c.number);
    }
    if (c.kind == K::Text) {
      EXPECT_EQ(cell.text, written);
    }
  }
}

TEST(ExcelCell, NumbersReadInTheCLocaleUnderARussianLocale) {
  if (!std::setlocale(LC_ALL, "ru_RU.UTF-8")) GTEST_SKIP() << "ru_RU.UTF-8 is not installed";
  const EXCEL_CELL point = MakeExcelCell("12.5", 5, false);
  const EXCEL_CELL comma = MakeExcelCell("12,5", 5, false);
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(point.kind, EXCEL_CELL::Number);
  EXPECT_DOUBLE_EQ(point.number, 12.5);
  EXPECT_EQ(comma.kind, EXCEL_CELL::Text);
}

}  // namespace
