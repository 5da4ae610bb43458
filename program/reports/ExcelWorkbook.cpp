#include "program/reports/ExcelWorkbook.h"

#include <unistd.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "platform/text/Cp1251.h"

namespace fs = std::filesystem;

CExcelWorkbook::~CExcelWorkbook() { Discard(); }

BOOL CExcelWorkbook::Create(const fs::path& file, BOOL formatted) {
  Discard();
  m_File = file;
  // The temporary name is made unique in the folder, so two exports never share one; reserving it
  // here also shows a folder that takes no file before any row is written.
  std::string temp = (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(temp.data());
  if (fd < 0) return Fail(LXW_ERROR_CREATING_XLSX_FILE);
  ::close(fd);
  m_TempFile = temp;
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  m_pWorkbook = workbook_new_opt(m_TempFile.c_str(), &options);
  if (!m_pWorkbook) return Fail(LXW_ERROR_MEMORY_MALLOC_FAILED);
  if (formatted) {
    m_pNameFormat = workbook_add_format(m_pWorkbook);
    if (!m_pNameFormat) return Fail(LXW_ERROR_MEMORY_MALLOC_FAILED);
    format_set_bold(m_pNameFormat);
  }
  return 1;
}

BOOL CExcelWorkbook::AddSheet(std::string_view name) {
  if (!m_pWorkbook) return Fail(LXW_ERROR_NULL_PARAMETER_IGNORED);
  const std::string utf8 = cp1251::ToUtf8(name);
  const lxw_error invalid = workbook_validate_sheet_name(m_pWorkbook, utf8.c_str());
  if (invalid != LXW_NO_ERROR) return Fail(invalid);
  // With a valid name only the sheet's temporary file can be missing.
  m_pSheet = workbook_add_worksheet(m_pWorkbook, utf8.c_str());
  if (!m_pSheet) return Fail(LXW_ERROR_CREATING_TMPFILE);
  m_bSheetEmpty = 1;
  return 1;
}

BOOL CExcelWorkbook::WriteCell(DWORD row, WORD column, std::string_view text, lxw_format* format) {
  if (!m_pSheet) return Fail(LXW_ERROR_NULL_PARAMETER_IGNORED);
  const std::string utf8 = cp1251::ToUtf8(text);
  const lxw_error error = worksheet_write_string(m_pSheet, row, column, utf8.c_str(), format);
  if (error != LXW_NO_ERROR) return Fail(error);
  m_bSheetEmpty = 0;
  return 1;
}

BOOL CExcelWorkbook::WriteText(DWORD row, WORD column, std::string_view text) {
  return WriteCell(row, column, text, nullptr);
}

BOOL CExcelWorkbook::WriteColumnName(WORD column, std::string_view name) {
  return WriteCell(0, column, name, m_pNameFormat);
}

BOOL CExcelWorkbook::WriteNumber(DWORD row, WORD column, double value) {
  if (!m_pSheet) return Fail(LXW_ERROR_NULL_PARAMETER_IGNORED);
  const lxw_error error = worksheet_write_number(m_pSheet, row, column, value, nullptr);
  if (error != LXW_NO_ERROR) return Fail(error);
  m_bSheetEmpty = 0;
  return 1;
}

void CExcelWorkbook::SetColumnWidth(WORD column, double width) {
  if (m_pSheet) worksheet_set_column(m_pSheet, column, column, width, nullptr);
}

void CExcelWorkbook::FreezeFirstRow() {
  if (m_pSheet) worksheet_freeze_panes(m_pSheet, 1, 0);
}

BOOL CExcelWorkbook::Commit() {
  if (!m_pWorkbook) return Fail(LXW_ERROR_NULL_PARAMETER_IGNORED);
  const lxw_error error = workbook_close(m_pWorkbook);  // frees the workbook whatever the result
  m_pWorkbook = nullptr;
  m_pSheet = nullptr;
  m_pNameFormat = nullptr;
  if (error != LXW_NO_ERROR) return Fail(error);
  // rename() replaces an older workbook in one step; a folder in the way makes it fail.
  if (std::rename(m_TempFile.c_str(), m_File.c_str()) != 0) return Fail(LXW_ERROR_CREATING_XLSX_FILE);
  m_TempFile.clear();
  return 1;
}

BOOL CExcelWorkbook::Fail(int error) {
  m_strLastError = lxw_strerror(static_cast<lxw_error>(error));
  m_bOutOfMemory = error == LXW_ERROR_MEMORY_MALLOC_FAILED ? 1 : 0;
  Discard();
  return 0;
}

void CExcelWorkbook::Discard() {
  if (m_pWorkbook) {
    // The library frees a sheet's temporary file only when writing it out, and only for a sheet that
    // has a cell: closing (rather than freeing) the workbook leaks no descriptor. A workbook without
    // a sheet would get an empty one of the library's own on closing, so it gets one here.
    if (!m_pSheet) {
      m_pSheet = workbook_add_worksheet(m_pWorkbook, nullptr);
      m_bSheetEmpty = 1;
    }
    if (m_pSheet && m_bSheetEmpty) worksheet_write_number(m_pSheet, 0, 0, 0, nullptr);
    workbook_close(m_pWorkbook);
    m_pWorkbook = nullptr;
    m_pSheet = nullptr;
    m_pNameFormat = nullptr;
  }
  if (!m_TempFile.empty()) {
    std::error_code ec;
    fs::remove(m_TempFile, ec);
    m_TempFile.clear();
  }
}
