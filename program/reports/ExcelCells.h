#pragma once
// How a grid of the archive readers becomes sheet cells: the column names made from the titles, and
// what each cell text is in a workbook (nothing, a number or a text). All texts are CP1251.
#include <string>
#include <string_view>

#include "include/WinTypes.h"

// Value kinds of the readers' m_pColumnTypes: 8 text; 4 whole number and 5 float are number columns.
inline constexpr DWORD kExcelTextColumn = 8;

// A column title as a column name: blanks become "_", then ",_" becomes "_", then every ",", ":",
// "/" and "-" becomes "_"; dots are dropped.
std::string MakeExcelColumnName(std::string_view title);

struct EXCEL_CELL {
  enum Kind { Blank, Number, Text } kind = Blank;
  double number = 0;
  std::string text;
};

// The cell of one grid text in a column of the given value kind. `nameColumn` marks the parameter
// names of the configuration sheet, which end with a colon. A number column takes a text that
// reads whole as a finite number in the C locale as that number and keeps any other text (the
// daily grid's control rows put "Время" and times there) as a text.
EXCEL_CELL MakeExcelCell(std::string_view text, DWORD columnType, bool nameColumn);
