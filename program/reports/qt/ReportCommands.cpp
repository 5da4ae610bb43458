/*
 * Entry points that open the report dialogs modally over a given parent, or run one report
 * straight from a template record.
 */
#include "program/reports/ReportCommands.h"

#include "program/reports/CreateReportModel.h"
#include "program/reports/qt/CreateReportDialog.h"
#include "program/reports/qt/QtReportHost.h"
#include "program/reports/qt/ReportTemplatesDialog.h"

bool OpenReportTemplates(WORD counterId, QWidget* parent) {
  CReportTemplatesDialog dialog(counterId, parent);
  return dialog.exec() == QDialog::Accepted;
}

void OpenCreateReport(WORD counterId, QWidget* parent) {
  CCreateReportDialog dialog(counterId, parent);
  dialog.exec();
}

void RunReportFromTemplate(WORD counterId, const REPORT_PROP& prop, QWidget* parent) {
  // The host lives on the stack, so it serves the run only until RunReportOnCopy returns.
  CQtReportHost host(parent);
  RunReportOnCopy(host, counterId, prop);
}
