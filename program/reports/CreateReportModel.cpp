/*
 * Turns a calculator's assigned template ids into a sorted list and runs a report from the chosen
 * row. Message boxes, parameter entry and the preview go through the host, while template data
 * comes from the shared template store. Open or an accepted list edit fills the items that Ok
 * later indexes by row.
 */
#include "program/reports/CreateReportModel.h"

#include "platform/text/Cp1251.h"
#include "program/reports/ReportBuilder.h"

CCreateReportModel::CCreateReportModel(WORD counterId, IReportDialogHost& host)
    : m_wCounterId(counterId), m_Host(host) {}

void CCreateReportModel::Open() { ReadAssigned(); }

void CCreateReportModel::ReadAssigned() {
  CReportBuilder builder(nullptr, nullptr);
  WORD count = 0;
  WORD ids[MAX_COUNTER_REPORTS] = {};
  // A failed read does not end the method: the list is rebuilt from whatever count and ids the
  // read left, both zero beforehand.
  if (!builder.ReadCounterReports(m_wCounterId, &count, ids))
    m_Host.ShowMessage("Ошибка при чтении списка назначенных шаблонов отчетов:\n"_cp + builder.m_strLastError,
                       MB_OK | MB_ICONERROR);
  m_Items.clear();
  for (WORD i = 0; i < count; ++i) m_Items.push_back(CachedTemplateItem(ids[i]));
  SortTemplateItems(m_Items);
}

void CCreateReportModel::Ok(int row) {
  if (row < 0 || row >= static_cast<int>(m_Items.size())) {
    m_Host.ShowMessage("Не выбран шаблон для создания отчета!"_cp, MB_OK);
    return;
  }
  // The items keep only what the list needs, so the full template is looked up again by id and may
  // be absent.
  const REPORT_PROP* cached = CReportTemplateStore::FindTemplate(m_Items[row].wId);
  if (!cached) {
    m_Host.ShowMessage("Не найден идентификатор выбранного шаблона отчета!"_cp, MB_OK | MB_ICONERROR);
    return;
  }
  CReportBuilder builder(nullptr, nullptr);
  if (!builder.CheckRequisites(m_wCounterId, cached, &m_Host.Questions())) return;
  RunReportOnCopy(m_Host, m_wCounterId, *cached);
}

void CCreateReportModel::EditTemplateList() {
  if (m_Host.EditCounterTemplates(m_wCounterId)) ReadAssigned();
}

void RunReportOnCopy(IReportDialogHost& host, WORD counterId, const REPORT_PROP& prop) {
  // The parameter step gets a writable pointer; working on a copy keeps its changes out of the
  // cached template.
  REPORT_PROP copy;
  CopyRecord(copy, prop);
  if (host.EnterReportParams(&copy)) host.ShowReport(counterId, copy);
}
