// The three outputs of a report: their set-up, the scale that turns the template's millimetres into
// device units, and the end of the document.
#include <cmath>

#include "platform/text/Cp1251.h"
#include "program/reports/PdfCanvas.h"
#include "program/reports/ReportBuilder.h"

namespace {

// Width in millimetres, before scaling, of a time cell, and of an energy cell while the data font
// is no larger than 9.
constexpr float kBlockCellMm = 20;

}  // namespace

// Runs one report output from target check to delivery. The order is fixed: the scale must be
// known before the canvas is made, and the layout scaled before it is drawn. Each failure leaves
// its text in m_strLastError and returns FALSE.
BOOL CReportBuilder::DrawOutput() {
  auto fail = [this](const char* text) {
    m_strLastError = text;
    return FALSE;
  };
  std::unique_ptr<IReportPageImage> ownImage;
  IReportPageImage* image = nullptr;
  switch (m_wOutput) {
    case REPORT_OUTPUT_WINDOW: {
      if (!m_pWindow) return fail("Не задано окно для отображения отчета"_cp);
      int width = 0, height = 0;
      m_pWindow->GetClientSize(&width, &height);
      // Only the height sets the scale: a client area with twice as many pixels as the page has
      // millimetres in height gives 2 pixels per millimetre. The width follows from the page, not
      // from the window.
      m_fScale = static_cast<float>(height) / REPORT_PAGE_HEIGHT_MM;
      break;
    }
    case REPORT_OUTPUT_PRINTER:
      if (!m_pPrinterDC || !m_pPrinterDC->IsReady()) return fail("Не задан принтер для печати отчета"_cp);
      m_fScale = REPORT_POINTS_PER_MM * REPORT_TWIPS_PER_POINT;
      break;
    case REPORT_OUTPUT_PDF: m_fScale = REPORT_POINTS_PER_MM; break;
    default: return fail("Некорректный тип вывода отчета"_cp);
  }
  std::unique_ptr<IReportCanvas> canvas = CreateCanvas(&ownImage, &image);
  if (!canvas || !canvas->BeginDocument(m_Report.szName)) return fail("Ошибка печати документа"_cp);
  if (!canvas->BeginPage()) {
    canvas->AbortDocument();
    return fail("Ошибка печати страницы"_cp);
  }

  // Multiplies the layout in m_Report in place, so it may run only once per loaded template; a
  // second call would scale the lengths twice.
  ScaleLayout();
  DrawReport(*canvas);

  if (!canvas->EndPage()) {
    canvas->AbortDocument();
    return fail("Ошибка печати документа"_cp);
  }
  if (!canvas->EndDocument()) return fail("Ошибка печати документа"_cp);
  // The canvas is destroyed before the PDF is saved or the image shown. A page image made here
  // belongs to ownImage, which lives until the method returns, so `image` is still valid for
  // ShowPage.
  canvas.reset();
  switch (m_wOutput) {
    case REPORT_OUTPUT_PDF:
      if (!m_Pdf.Save(&m_strPdfPath, nullptr, nullptr)) return fail("Ошибка при создании PDF-файла"_cp);
      break;
    case REPORT_OUTPUT_WINDOW: m_pWindow->ShowPage(*image); break;
    default: break;
  }
  return TRUE;
}

// Sets *image only for a window: to m_pMemDC if there is one, otherwise to a new image that
// *ownImage owns. A null result makes DrawOutput fail before any document is begun.
std::unique_ptr<IReportCanvas> CReportBuilder::CreateCanvas(std::unique_ptr<IReportPageImage>* ownImage,
                                                            IReportPageImage** image) {
  switch (m_wOutput) {
    case REPORT_OUTPUT_WINDOW:
      *image = m_pMemDC;
      if (!*image) {
        *ownImage = m_pWindow->CreatePageImage();
        *image = ownImage->get();
      }
      if (!*image) return nullptr;
      // The page is as high as the client area; fractions of a pixel are dropped.
      return (*image)->NewPage(static_cast<int>(std::floor(REPORT_PAGE_WIDTH_MM * m_fScale)),
                               static_cast<int>(std::floor(REPORT_PAGE_HEIGHT_MM * m_fScale)), m_fScale);
    case REPORT_OUTPUT_PRINTER: return m_pPrinterDC->CreateCanvas();
    default: return std::make_unique<CPdfCanvas>(&m_Pdf);
  }
}

void CReportBuilder::ScaleLayout() {
  const float s = m_fScale;
  m_fPageHeight = REPORT_PAGE_HEIGHT_MM * s;
  m_fPageWidth = REPORT_PAGE_WIDTH_MM * s;
  // At size 12 an energy cell is 20 + 3 * (12 - 9) = 29 mm wide; at size 9 or below it stays at 20
  // mm.
  const int dataSize = m_Report.DataFont.nSize;
  // A larger data font needs wider energy cells for its numbers.
  m_fEnergyCellWidth = (dataSize > 9 ? kBlockCellMm + 3.0f * static_cast<float>(dataSize - 9) : kBlockCellMm) * s;
  m_fTimeCellWidth = kBlockCellMm * s;
  for (WORD i = 0; i < m_Report.wTitleCount; ++i) {
    REPORT_CELL& cell = m_Report.Titles[i];
    cell.fLeft *= s;
    cell.fTop *= s;
    cell.fRight *= s;
    cell.fBottom *= s;
  }
  for (WORD c = 0; c < m_Report.wColumnCount; ++c) {
    m_Report.Columns[c].fWidth *= s;
    m_Report.Columns[c].fGroupHeight *= s;
  }
  m_Report.fTableTop *= s;
  m_Report.fTableLeft *= s;
  m_Report.fHeaderHeight *= s;
  m_Report.fRowHeight *= s;
  m_Report.fEnergyBlockDistance *= s;
  m_Report.fTimeBlockDistance *= s;
}
