#pragma once
// Dialog 5003, the preview of a report (calculator id 0: of a template): its page on the screen,
// printing and saving as PDF, each a report of the builder on the program-wide connections.
#include <filesystem>

#include "include/ReportProp.h"
#include "program/reports/ReportCanvas.h"
#include "program/reports/ReportDialogHost.h"

// A rectangle in the dialog's client coordinates.
struct PAGE_RECT {
  int nLeft = 0;
  int nTop = 0;
  int nWidth = 0;
  int nHeight = 0;
  bool operator==(const PAGE_RECT&) const = default;
};

class CReportPreviewModel {
public:
  // The template is copied; null: nothing to show.
  CReportPreviewModel(WORD counterId, const REPORT_PROP* prop);

  const char* Caption() const;

  // The page in A4 proportions, centred in the client area and inside it both ways: 10 pixels free
  // above and below, and beside it on either side the width of the button column, whose right edge
  // (client coordinates) is buttonsRight.
  static PAGE_RECT PageRect(int clientWidth, int clientHeight, int buttonsRight);

  // Whether there is a report to show, print and save: a build that failed forgets the template.
  bool HasReport() const { return m_bHasReport; }
  // Draws the page into `page` for the window. False with the box to show.
  bool Show(IReportWindow& window, IReportPageImage& page, DIALOG_MESSAGE* message);
  // Prints on the printer that the print dialog set up. False with the box to show.
  bool Print(IReportPrinter& printer, DIALOG_MESSAGE* message);
  // Writes the report as a PDF file. False with the box to show.
  bool SavePdf(const std::filesystem::path& path, DIALOG_MESSAGE* message);

private:
  WORD m_wCounterId;
  REPORT_PROP m_Report;
  bool m_bHasReport;
};
