/*
 * Builds a report from a private copy of a template for the screen, a printer or a PDF file. Show,
 * Print and SavePdf take the same path: without a report they return true at once, otherwise they
 * give a fresh CReportBuilder its one target, call BuildReport and turn a failure into a message
 * box. They share m_bHasReport, which a failed Show clears, so that later calls do nothing.
 * PageRect uses none of this state.
 */
#include "program/reports/ReportPreviewModel.h"

#include <algorithm>

#include "platform/text/Cp1251.h"
#include "program/reports/ReportBuilder.h"

namespace {

constexpr int kPageWidth = 2100;  // A4, tenths of a millimetre
constexpr int kPageHeight = 2970;
constexpr int kVerticalMargin = 10;

// Returns false so that a caller can fill the box and leave in one statement. With a null message
// the text is dropped.
bool Refuse(DIALOG_MESSAGE* message, std::string text) {
  if (message) *message = {std::move(text), MB_OK | MB_ICONERROR};
  return false;
}

}  // namespace

CReportPreviewModel::CReportPreviewModel(WORD counterId, const REPORT_PROP* prop)
    : m_wCounterId(counterId), m_bHasReport(prop != nullptr) {
  ZeroRecord(m_Report);
  if (prop) CopyRecord(m_Report, *prop);
}

const char* CReportPreviewModel::Caption() const {
  return m_wCounterId == 0 ? "Предварительный просмотр шаблона отчета"_cp : "Предварительный просмотр отчета"_cp;
}

PAGE_RECT CReportPreviewModel::PageRect(int clientWidth, int clientHeight, int buttonsRight) {
  // The button column is taken off on both sides to keep the page centred. A window too small for
  // the margins gives 0, not a negative size.
  const int width = std::max(0, clientWidth - 2 * buttonsRight);
  const int height = std::max(0, clientHeight - 2 * kVerticalMargin);
  PAGE_RECT page;
  // The larger A4 page that both the free width and the free height hold.
  if (static_cast<long long>(width) * kPageHeight >= static_cast<long long>(height) * kPageWidth) {
    // The height is the limit here. A client area of 1000 by 620 with buttonsRight 100 leaves 800
    // by 600; the page is 600 high, 600 * 2100 / 2970 = 424 wide, and starts at 288, 10.
    page.nHeight = height;
    page.nWidth = height * kPageWidth / kPageHeight;
  } else {
    page.nWidth = width;
    page.nHeight = width * kPageHeight / kPageWidth;
  }
  page.nLeft = (clientWidth - page.nWidth) / 2;
  page.nTop = (clientHeight - page.nHeight) / 2;
  return page;
}

bool CReportPreviewModel::Show(IReportWindow& window, IReportPageImage& page, DIALOG_MESSAGE* message) {
  if (!m_bHasReport) return true;
  CReportBuilder builder(nullptr, nullptr);
  builder.m_pWindow = &window;
  builder.m_pMemDC = &page;
  if (builder.BuildReport(m_wCounterId, REPORT_OUTPUT_WINDOW, &m_Report)) return true;
  // Another Show then returns true without a new build or a second box. A failed print or save
  // keeps the report, so it can be tried again.
  m_bHasReport = false;
  return Refuse(message, "Ошибка при создании отчета:\n"_cp + builder.m_strLastError);
}

bool CReportPreviewModel::Print(IReportPrinter& printer, DIALOG_MESSAGE* message) {
  if (!m_bHasReport) return true;
  if (!printer.IsReady()) return Refuse(message, "Не задан принтер для печати отчета."_cp);
  CReportBuilder builder(nullptr, nullptr);
  builder.m_pPrinterDC = &printer;
  if (builder.BuildReport(m_wCounterId, REPORT_OUTPUT_PRINTER, &m_Report)) return true;
  return Refuse(message, "Ошибка при выводе отчета на печать:\n"_cp + builder.m_strLastError);
}

bool CReportPreviewModel::SavePdf(const std::filesystem::path& path, DIALOG_MESSAGE* message) {
  if (!m_bHasReport) return true;
  CReportBuilder builder(nullptr, nullptr);
  builder.m_strPdfPath = path;
  if (builder.BuildReport(m_wCounterId, REPORT_OUTPUT_PDF, &m_Report)) return true;
  return Refuse(message, builder.m_strLastError);
}
