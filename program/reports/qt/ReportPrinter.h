#pragma once
// A printer that the caller (the preview's print dialog) has set up, as the report builder prints
// on it. The printer stays the caller's.
#include "program/reports/ReportCanvas.h"

class QPrinter;

class CReportPrinter final : public IReportPrinter {
public:
  explicit CReportPrinter(QPrinter* printer) : m_pPrinter(printer) {}
  bool IsReady() const override;
  std::unique_ptr<IReportCanvas> CreateCanvas() override;

private:
  QPrinter* m_pPrinter;
};
