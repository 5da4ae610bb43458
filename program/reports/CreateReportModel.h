#pragma once
// Dialog 201, a report from one of the calculator's assigned templates: the template goes through
// the parameters and the preview, and the dialog stays open for the next report.
#include <vector>

#include "program/reports/ReportDialogHost.h"
#include "program/reports/TemplateListItems.h"

class CCreateReportModel {
public:
  CCreateReportModel(WORD counterId, IReportDialogHost& host);

  // Opening: the assigned templates, sorted by name (an error box when they cannot be read).
  void Open();
  const std::vector<TEMPLATE_ITEM>& Items() const { return m_Items; }

  // OK on a row (-1: none): the requisite check, then the parameters and, on their OK, the preview.
  void Ok(int row);
  // "Изменить список шаблонов...": the calculator's template list; after its OK the list is read again.
  void EditTemplateList();

private:
  void ReadAssigned();

  WORD m_wCounterId;
  IReportDialogHost& m_Host;
  std::vector<TEMPLATE_ITEM> m_Items;
};

// A report of a calculator from a copy of the template: the parameters and, on their OK, the preview.
void RunReportOnCopy(IReportDialogHost& host, WORD counterId, const REPORT_PROP& prop);
