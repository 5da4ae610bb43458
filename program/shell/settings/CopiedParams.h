#pragma once
// The copy buffer of calculator parameters and the apply step. The tree's copy command fills the
// buffer; dialog 199 chooses which sets are applied; ApplyCopiedParams applies them to one record,
// which the caller then saves.
#include <string>

#include "program/shell/settings/SettingsHost.h"
#include "program/storage/ReportTemplateStore.h"

extern COUNTER_RECORD g_CopiedCounter;
extern WORD g_wCopiedReportCount;  // at most MAX_COUNTER_REPORTS
extern WORD g_CopiedReportIds[MAX_COUNTER_REPORTS];

// The choice of dialog 199, kept for the rest of the run (not saved).
extern BOOL g_bApplyManualQuery;
extern BOOL g_bApplyAutoQuery;
extern BOOL g_bApplyMonitor;
extern BOOL g_bApplyReports;

// Applies the chosen sets of g_CopiedCounter to the record; its ids, tree item and DEVICE_PROP are
// never touched. With the template list switched on, the copied list replaces the record's
// assignments. 0 for a null record, or when the template list could not be written (the sets are
// then already copied; the store's text in *error).
BOOL ApplyCopiedParams(ISettingsHost& host, COUNTER_RECORD* record, std::string* error = nullptr);
