/*
 * Lets the report builder draw on the caller's QPrinter, with a null pointer counted as not ready.
 */
#include "program/reports/qt/ReportPrinter.h"

#include <QPrinter>

#include "program/reports/qt/QtReportCanvas.h"

bool CReportPrinter::IsReady() const { return m_pPrinter && m_pPrinter->isValid(); }

std::unique_ptr<IReportCanvas> CReportPrinter::CreateCanvas() {
  return std::make_unique<CPrinterReportCanvas>(m_pPrinter);
}
