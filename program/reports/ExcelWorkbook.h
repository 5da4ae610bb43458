#pragma once
// One .xlsx workbook being written with libxlsxwriter. It is written under a temporary name in its
// folder and takes its own name only when it is complete, so a failure never leaves a partial file
// and an older workbook of that name stays until then. A workbook dropped without Commit is
// discarded. Rows of a sheet are written in order (constant-memory mode). Texts come in CP1251.
#include <filesystem>
#include <string>
#include <string_view>

#include "include/WinTypes.h"
#include "platform/text/CNumber.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

class CExcelWorkbook {
public:
  CExcelWorkbook() = default;
  ~CExcelWorkbook();
  CExcelWorkbook(const CExcelWorkbook&) = delete;
  CExcelWorkbook& operator=(const CExcelWorkbook&) = delete;

  // Starts the workbook that will become `file`. `formatted`: bold column names.
  BOOL Create(const std::filesystem::path& file, BOOL formatted);
  // Adds a sheet; the cells below go to it.
  BOOL AddSheet(std::string_view name);
  BOOL WriteText(DWORD row, WORD column, std::string_view text);
  BOOL WriteNumber(DWORD row, WORD column, double value);
  // The column name row: bold in a formatted workbook.
  BOOL WriteColumnName(WORD column, std::string_view name);
  void SetColumnWidth(WORD column, double width);
  void FreezeFirstRow();
  // Writes the workbook out and gives it its name.
  BOOL Commit();

  // After a failure: the library's text of it, and whether memory ran out.
  std::string m_strLastError;
  BOOL m_bOutOfMemory = 0;

private:
  BOOL WriteCell(DWORD row, WORD column, std::string_view text, lxw_format* format);
  BOOL Fail(int error);
  void Discard();

  // libxlsxwriter prints numbers with the thread's locale: under ru_RU a decimal comma would make the
  // workbook unreadable. Declared first, so it outlives the library objects.
  cnum::ScopedCLocale m_CLocale;
  std::filesystem::path m_File;
  std::filesystem::path m_TempFile;
  lxw_workbook* m_pWorkbook = nullptr;
  lxw_worksheet* m_pSheet = nullptr;
  lxw_format* m_pNameFormat = nullptr;
  BOOL m_bSheetEmpty = 0;
};
