/*
 * Turns reader titles into column names and sorts each grid text into blank, text or number by its
 * column's kind.
 */
#include "program/reports/ExcelCells.h"

#include <cmath>

#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"

namespace {

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

std::string MakeExcelColumnName(std::string_view title) {
  std::string name(title);
  ReplaceAll(name, " ", "_");
  // Without this step "P, kPa" would end as "P__kPa": it is "P,_kPa" here and becomes "P_kPa".
  ReplaceAll(name, ",_", "_");
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    if (c == '.') continue;
    out += (c == ',' || c == ':' || c == '/' || c == '-') ? '_' : c;
  }
  return out;
}

EXCEL_CELL MakeExcelCell(std::string_view text, DWORD columnType, bool nameColumn) {
  EXCEL_CELL cell;
  if (text.empty() || text == "нд"_cp) return cell;
  if (columnType == kExcelTextColumn) {
    cell.kind = EXCEL_CELL::Text;
    cell.text = text;
    if (nameColumn) cell.text += ':';
    return cell;
  }
  // A lone dash in a number column is written as 0, the default of `number`.
  if (text == "-") {
    cell.kind = EXCEL_CELL::Number;
    return cell;
  }
  double value = 0;
  // The finite test keeps texts such as "inf" or "nan" out of the number cells.
  if (cnum::ParseDouble(text, value) && std::isfinite(value)) {
    cell.kind = EXCEL_CELL::Number;
    cell.number = value;
    return cell;
  }
  cell.kind = EXCEL_CELL::Text;
  cell.text = text;
  return cell;
}
