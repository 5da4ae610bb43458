#pragma once
// Dialog 7007 "Шаблоны отчетов" over CReportTemplatesModel: all templates (calculator id 0) or the
// templates of one calculator. exec() gives Accepted when a calculator's assignment was saved.
#include <QDialog>

#include "program/reports/ReportTemplatesModel.h"
#include "program/reports/qt/QtReportHost.h"

class CTemplateTable;
class QPushButton;

class CReportTemplatesDialog : public QDialog {
public:
  CReportTemplatesDialog(WORD counterId, QWidget* parent);

  // The template editor's preview: the template's preview over the active modal window.
  static void PreviewTemplate(REPORT_PROP* prop);
  // The tree rebuilds its report submenu before it shows next (the hook of SetReportMenuStaleHook).
  static void MarkTreeStale();

private:
  void Run(int (CReportTemplatesModel::*command)(int));
  void UpdateButtons();

  CQtReportHost m_Host;
  CReportTemplatesModel m_Model;
  CTemplateTable* m_pList;
  QPushButton* m_pNewButtons[2] = {};
  QPushButton* m_pEditButtons[4] = {};
};
