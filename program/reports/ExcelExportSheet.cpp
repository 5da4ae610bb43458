// One node's sheet of an export workbook: the column names, the grid's rows, the requisites and the
// four title rows, one sheet row each, in the order the rows were once inserted into the sheet.
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"
#include "program/reports/ExcelBookWriter.h"
#include "program/reports/ExcelCells.h"
#include "program/reports/ExcelExport.h"
#include "program/reports/ExcelWorkbook.h"

namespace {

// A column is widened to its longest text, within reason: a long title row spills over the empty
// cells beside it anyway.
constexpr double kDefaultColumnWidth = 8.43;
constexpr double kWidestColumn = 60;

// The column of a read that failed.
const char* const kFailedReadColumn = "________";

void Widen(std::vector<std::size_t>& widths, std::size_t column, std::size_t length) {
  widths[column] = std::max(widths[column], length);
}

}  // namespace

BOOL CExcelExport::WriteNodeSheet(CExcelWorkbook& book, const EXCEL_SHEET& sheet) const {
  if (!book.AddSheet(sheet.name)) return 0;
  // A failed read still makes a valid sheet, so this returns 1 unless the workbook itself fails.
  if (!sheet.read) return WriteFailedReadSheet(book, sheet.readError);
  DWORD row = 0;
  // `row` is a cursor that each part leaves on the next free row. The workbook is in the library's
  // constant-memory mode, where a row is closed once a later one is started, so the parts must run
  // from top to bottom. The first failure stops the chain, and the workbook has then already been
  // discarded.
  return WriteGrid(book, sheet, &row) && WriteRequisites(book, &row) && WriteTitleRows(book, sheet.title, &row);
}

BOOL CExcelExport::WriteFailedReadSheet(CExcelWorkbook& book, const std::string& message) const {
  if (!book.WriteColumnName(0, kFailedReadColumn)) return 0;
  if (!message.empty() && !book.WriteText(1, 0, message)) return 0;
  FormatSheet(book, {std::max(std::strlen(kFailedReadColumn), message.size())});
  return 1;
}

BOOL CExcelExport::WriteGrid(CExcelWorkbook& book, const EXCEL_SHEET& sheet, DWORD* row) const {
  const std::vector<std::string>& headers = sheet.headers;
  const std::size_t columns = headers.size();
  std::vector<std::size_t> widths(columns, 0);
  for (std::size_t c = 0; c < columns; ++c) {
    const std::string name = MakeExcelColumnName(headers[c]);
    if (!book.WriteColumnName(static_cast<WORD>(c), name)) return 0;
    // Texts are still CP1251 here, one byte per character, so size() counts characters.
    Widen(widths, c, name.size());
  }
  // WriteColumnName writes to row 0 by itself; this moves the cursor past it.
  ++*row;
  // A partial last row is not written.
  const std::size_t rows = sheet.cells.size() / columns;
  for (std::size_t r = 0; r < rows; ++r, ++*row) {
    for (std::size_t c = 0; c < columns; ++c) {
      // Cells lie row by row: with 6 columns, r = 2 and c = 1 give cell 13, and 25 cells make 4
      // rows.
      const std::string& text = sheet.cells[r * columns + c];
      // Without types from the reader each column counts as text, so digits stay text as well.
      const DWORD type = c < sheet.columnTypes.size() ? sheet.columnTypes[c] : kExcelTextColumn;
      const EXCEL_CELL cell = MakeExcelCell(text, type, sheet.kind == EXPORT_CONFIG && c % 2 == 0);
      const WORD column = static_cast<WORD>(c);
      // A blank cell matches neither branch: nothing is written, but its place in the row is kept.
      if (cell.kind == EXCEL_CELL::Number) {
        if (!book.WriteNumber(*row, column, cell.number)) return 0;
        Widen(widths, c, text.size());
      } else if (cell.kind == EXCEL_CELL::Text) {
        if (!book.WriteText(*row, column, cell.text)) return 0;
        Widen(widths, c, cell.text.size());
      }
    }
  }
  // Called before the requisites and title rows, so that their long lines do not widen the first
  // column.
  FormatSheet(book, widths);
  return 1;
}

BOOL CExcelExport::WriteRequisites(CExcelWorkbook& book, DWORD* row) const {
  if (!(m_dwOptions & EXPORT_OPTION_REQUISITES)) return 1;
  const DEVICE_PROP& d = m_pCounter->DeviceProp;
  const std::pair<const char*, std::string_view> requisites[] = {
      {"Договор поставки"_cp, RecordText(d.szContract)},
      {"Поставщик"_cp, RecordText(d.szProvider)},
      {"Абонент"_cp, RecordText(d.szAbonent)},
      {"Субабонент"_cp, RecordText(d.szObject)},
      {"Адрес"_cp, RecordText(d.szAddress)},
      {"Телефон"_cp, RecordText(d.szPhone)},
      {"Ответственное лицо"_cp, RecordText(d.szPerson)},
  };
  ++*row;  // an empty row between the data and the requisites
  for (const auto& [label, text] : requisites) {
    // An empty requisite takes no row, so the list has no gaps.
    if (text.empty()) continue;
    std::string line = ">";
    // With labels a line reads ">Договор поставки: 15", without them ">15".
    if (m_dwOptions & EXPORT_OPTION_LABELS) line += std::string(label) + ": ";
    line += text;
    if (!book.WriteText((*row)++, 0, line)) return 0;
  }
  return 1;
}

BOOL CExcelExport::WriteTitleRows(CExcelWorkbook& book, const std::string& title, DWORD* row) const {
  const SYSTEMTIME& t = m_Now;
  const std::string rows[] = {
      "",
      title,
      "Тавлин N "_cp + m_strSerial,
      cnum::Format("Дата: %02d.%02d.%04d   Время: %02d:%02d:%02d"_cp, t.wDay, t.wMonth, t.wYear, t.wHour, t.wMinute,
                   t.wSecond),
  };
  for (const std::string& text : rows) {
    // The empty first entry only advances the cursor: from row 30 the title lands in row 31, the
    // serial number in 32 and the date in 33.
    if (!text.empty() && !book.WriteText(*row, 0, text)) return 0;
    ++*row;
  }
  return 1;
}

void CExcelExport::FormatSheet(CExcelWorkbook& book, const std::vector<std::size_t>& widths) const {
  if (!(m_dwOptions & EXPORT_OPTION_FORMATTED)) return;
  book.FreezeFirstRow();
  for (std::size_t c = 0; c < widths.size(); ++c) {
    // Two characters of margin are added: 70 becomes 72 and is cut to 60, 7 gives 9 and is set,
    // while 6 gives 8, below the default, and the column is left alone.
    const double width = std::min(kWidestColumn, static_cast<double>(widths[c]) + 2);
    if (width > kDefaultColumnWidth) book.SetColumnWidth(static_cast<WORD>(c), width);
  }
}
