/*
 * Sets up what template tests need and reads the outcome back as text. A test normally points the
 * data folder at its own directory, creates the two tables in its database, writes templates built
 * by MakeTemplate to files, and compares table contents through Rows. The folder setting and the
 * template caches are process-wide, so they carry over between tests unless UseDataFolder is
 * called again.
 */
#pragma once
// Helpers of the template store and loader tests: a data folder of their own, sample templates and
// the two template tables.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "include/ReportProp.h"
#include "platform/sheet_template/SheetTemplateEditor.h"
#include "platform/text/Cp1251.h"
#include "program/storage/DatabaseConnection.h"
#include "program/storage/ReportTemplateStore.h"
#include "program/storage/TableRecordset.h"
#include "tests/storage/DbTestSupport.h"

namespace tpltest {

inline REPORT_PROP MakeTemplate(const char* name, std::vector<const char*> titles = {}) {
  REPORT_PROP prop;
  ZeroRecord(prop);
  CopyText(prop.szName, name);
  prop.wDataKind = 2;
  prop.wTitleCount = static_cast<WORD>(titles.size());
  // No bound is checked here: the caller must pass no more titles than the record holds.
  for (std::size_t i = 0; i < titles.size(); ++i) CopyText(prop.Titles[i].szText, titles[i]);
  prop.wColumnCount = 1;
  prop.Columns[0].fWidth = 20.f;
  prop.Columns[0].Param.wCode = 7;
  return prop;
}

// Points the data folder at the test's own folder and empties the template cache.
inline void UseDataFolder(const std::filesystem::path& folder) {
  setenv("ORVISTO_HOME", folder.c_str(), 1);
  std::filesystem::create_directories(folder / "REPORT");
  // Both containers are cleared together, otherwise templates from an earlier test's folder could
  // still be found.
  g_ReportTemplateIds.clear();
  g_ReportTemplates.clear();
}

inline void WriteTemplateFile(const std::filesystem::path& path, const REPORT_PROP& prop) {
  // A failed ASSERT leaves only this helper; the calling test goes on unless it checks for fatal
  // failures.
  char error[SHEET_TEMPLATE_ERROR_SIZE] = "";
  ASSERT_EQ(WriteReportProperties(&prop, path.c_str(), error), 1) << cp1251::ToUtf8(error);
}

inline void CreateTemplateTables(CDatabaseConnection& db) {
  const char names[2][64] = {"Report_ID", "Report_Name"};
  char types[2][32] = {};
  CopyText(types[0], db.m_strIntegerType.c_str());
  CopyText(types[1], db.FormatVarchar(63).c_str());
  ASSERT_TRUE(db.CreateTable("REPORT_TEMPLATES", 2, names, types)) << db.m_strLastError;
  const char links[2][64] = {"Counter_ID", "Report_ID"};
  // Only the second type is replaced; the first still holds the integer type set for the table
  // above.
  CopyText(types[1], db.m_strIntegerType.c_str());
  ASSERT_TRUE(db.CreateTable("COUNTER_REPORTS", 2, links, types)) << db.m_strLastError;
}

// Rows of a table as "a|b" texts in the order of the sort.
inline std::vector<std::string> Rows(CDatabaseConnection& db, const char* table, const char* filter, const char* sort,
                                     std::vector<const char*> columns) {
  std::vector<std::string> rows;
  CTableRecordset rs(&db);
  EXPECT_TRUE(rs.Open(table, filter, sort)) << rs.m_strLastError;
  // An empty result returns before any column information is asked for.
  if (rs.IsEOF()) return rows;
  EXPECT_TRUE(rs.CacheColumnInfo());
  while (!rs.IsEOF()) {
    EXPECT_TRUE(rs.ReadRow());
    std::string row;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      CDBVariant value;
      rs.GetValue(columns[i], &value);
      if (i) row += "|";
      // Strings are converted to UTF-8, and other values are written as whole numbers, so a
      // fraction would not show.
      row += value.m_dwType == DBVT_STRING ? cp1251::ToUtf8(value.m_strVal) : std::to_string(VariantToLong(value));
    }
    rows.push_back(row);
    EXPECT_TRUE(rs.MoveNext());
  }
  return rows;
}

}  // namespace tpltest
