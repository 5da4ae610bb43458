#pragma once
// SheetTemplateEditor: report templates and their files. One template is one file
// REPORT/<template name>.rpt in the data folder, holding one REPORT_PROP.
//
// Every call returns nonzero on success. On failure it puts the reason (CP1251, NUL-terminated) into
// the caller's error buffer of SHEET_TEMPLATE_ERROR_SIZE characters; the buffer may be null. Paths are
// file system paths (UTF-8).
#include <cstddef>

#include "include/ReportProp.h"

#define SHEETTEMPLATE_API __attribute__((visibility("default")))

inline constexpr std::size_t SHEET_TEMPLATE_ERROR_SIZE = 1024;

extern "C" {

// Fills the record from a template file. The file is checked strictly before anything reaches the
// record (an import reads files from anywhere): on failure the record is left as it was.
SHEETTEMPLATE_API int ReadReportProperties(REPORT_PROP* prop, const char* path, char* error);

// Writes the record to a template file, creating or replacing it. A record that could not be read
// back is refused, and the old file stays untouched on every failure.
SHEETTEMPLATE_API int WriteReportProperties(const REPORT_PROP* prop, const char* path, char* error);

// Runs the template editor modally over the active window. isNew 1: the record is filled from
// scratch (its content is not read); 0: the record is edited. caption is the caption of the editor's
// message boxes (CP1251). While the editor is open, "Просмотр" calls preview (when given) with a
// copy of the record as edited so far. Nonzero when the user confirmed: the record then holds the
// result and *changed (when given) is 1 if it differs from what was passed in (always for a new one).
// Cancel leaves the record and *changed untouched. The name is never edited here: the program names
// templates. Only in the build with windows.
SHEETTEMPLATE_API int GetReportProperties(REPORT_PROP* prop, int isNew, const char* caption,
                                          void (*preview)(REPORT_PROP*), int* changed);
}
