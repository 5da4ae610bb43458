#pragma once
// The report dialogs as the main frame and the tree open them, each modally over the given window.
#include "include/ReportProp.h"

class QWidget;

// The template list: all templates (counter id 0) or one calculator's. True when a calculator's
// assignment was saved.
bool OpenReportTemplates(WORD counterId, QWidget* parent);

// The create-report dialog of a calculator; it stays open for further reports until closed.
void OpenCreateReport(WORD counterId, QWidget* parent);

// A report of a calculator from a template (the tree's report submenu, after its requisite check):
// the parameters on a copy of the template and, on their OK, the preview.
void RunReportFromTemplate(WORD counterId, const REPORT_PROP& prop, QWidget* parent);

// What the report dialogs call after every change of templates or assignments, so that the tree
// rebuilds its report submenu; nullptr: nothing.
void SetReportMenuStaleHook(void (*hook)());
