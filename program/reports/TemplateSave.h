#pragma once
// Saving a template from the template list: its file REPORT/<name>.rpt, then its row (cached when
// the id is new). Files and rows stay in step whatever fails: a file that was at that path before is
// kept aside and put back, byte for byte, when the write or the row fails; a file that was not there
// is removed again. So a failed row never costs a file that was there, an unrelated one included.
#include "program/reports/ReportDialogHost.h"

// False after the error box.
bool SaveTemplateAndFile(WORD id, const REPORT_PROP& prop, IReportDialogHost& host);
