/*
 * Runs each export with a fresh CExcelExport, so no exporter state carries over between
 * calculators.
 */
#include "program/shell/app/ProgramExporter.h"

#include "program/reports/ExcelExport.h"

namespace shell {

// Fills error only on failure and exportFolder only on success. The folder comes from a global, so
// it is copied right after the export.
BOOL CProgramExporter::ExportData(CDatabaseConnection* db, BOOL monitoring, BOOL checkNodeStructure,
                                  const COUNTER_RECORD& record, const QUERY_PROP& query, std::string* error,
                                  std::string* exportFolder) {
  CExcelExport exporter(db, monitoring, checkNodeStructure, m_Clock);
  if (!exporter.ExportData(&record, &query)) {
    *error = exporter.m_strLastError;
    return FALSE;
  }
  *exportFolder = g_strLastExportDir;
  return TRUE;
}

}  // namespace shell
