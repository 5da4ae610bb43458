#include "program/reports/qt/ReportPrinter.h"

#include <QPrinter>

#include "program/reports/qt/QtReportCanvas.h"

// Without a printer in the system Qt falls back to a PDF printer without a file: that is no printer.
bool CReportPrinter::IsReady() const {
  return m_pPrinter && m_pPrinter->isValid() &&
         (m_pPrinter->outputFormat() != QPrinter::PdfFormat || !m_pPrinter->outputFileName().isEmpty());
}

std::unique_ptr<IReportCanvas> CReportPrinter::CreateCanvas() {
  return std::make_unique<CPrinterReportCanvas>(m_pPrinter);
}
