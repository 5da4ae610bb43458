/*
 * Holds the copied parameters and the apply switches as globals, and copies the switched-on sets
 * into a record in memory. The report list is different: it goes straight to the configuration
 * database under the record's id.
 */
#include "program/shell/settings/CopiedParams.h"

#include "program/storage/Configuration.h"

COUNTER_RECORD g_CopiedCounter{};
WORD g_wCopiedReportCount = 0;
WORD g_CopiedReportIds[MAX_COUNTER_REPORTS]{};

BOOL g_bApplyManualQuery = TRUE;
BOOL g_bApplyAutoQuery = TRUE;
BOOL g_bApplyMonitor = TRUE;
BOOL g_bApplyReports = FALSE;

BOOL ApplyCopiedParams(ISettingsHost& host, COUNTER_RECORD* record, std::string* error) {
  if (!record) return FALSE;
  if (g_bApplyManualQuery) CopyRecord(record->QueryProp, g_CopiedCounter.QueryProp);
  if (g_bApplyAutoQuery) CopyRecord(record->AutoQueryProp, g_CopiedCounter.AutoQueryProp);
  if (g_bApplyMonitor) CopyRecord(record->MonitorProp, g_CopiedCounter.MonitorProp);
  if (!g_bApplyReports) return TRUE;
  // Reached only when the report list is to be replaced; the menu is marked stale before the
  // write, so this happens even if the write fails.
  host.SetReportMenuStale();
  CReportTemplateStore store(&host.Configuration().m_ConfigDb);
  if (!store.WriteCounterReports(record->wCounterId, g_wCopiedReportCount, g_CopiedReportIds)) {
    if (error) *error = store.m_strLastError;
    return FALSE;
  }
  return TRUE;
}
