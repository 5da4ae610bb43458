#include "program/reports/qt/QtReportCanvas.h"

#include <QPrinter>
#include <algorithm>
#include <cmath>

#include "platform/qt/QtText.h"

namespace {

constexpr float kPointsPerMm = 2.83465f;
constexpr float kTwipsPerPoint = 20;
constexpr qreal kTwipsPerInch = 1440;

// A device draws whole units: the fraction is dropped.
int Whole(float value) { return static_cast<int>(value); }

Qt::Alignment AlignmentOf(int flags) {
  Qt::Alignment a = Qt::AlignLeft;
  if (flags & REPORT_TEXT_RIGHT)
    a = Qt::AlignRight;
  else if (flags & REPORT_TEXT_CENTER)
    a = Qt::AlignHCenter;
  if (flags & REPORT_TEXT_BOTTOM) return a | Qt::AlignBottom;
  if (flags & REPORT_TEXT_VCENTER) return a | Qt::AlignVCenter;
  return a | Qt::AlignTop;
}

}  // namespace

void CQtReportCanvas::SetLineWidth(float width) {
  if (!m_Painter.isActive()) return;
  QPen pen(Qt::black);
  pen.setStyle(Qt::SolidLine);
  pen.setWidth(std::max(1, static_cast<int>(std::lround(width))));
  pen.setCapStyle(Qt::SquareCap);
  pen.setJoinStyle(Qt::MiterJoin);
  m_Painter.setPen(pen);
}

void CQtReportCanvas::Frame(float left, float top, float right, float bottom) {
  if (!m_Painter.isActive()) return;
  const QPoint points[] = {{Whole(left), Whole(top)},
                           {Whole(right), Whole(top)},
                           {Whole(right), Whole(bottom)},
                           {Whole(left), Whole(bottom)},
                           {Whole(left), Whole(top)}};
  m_Painter.drawPolyline(points, 5);
}

void CQtReportCanvas::SelectFont(const REPORT_TEXT_STYLE& style) {
  if (!m_Painter.isActive() || (m_bHasStyle && style == m_Style)) return;
  QFont font(qtui::FromCp1251(style.strFace));
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(style.nSize * m_fUnitsPerPoint))));
  font.setBold(style.bBold);
  font.setItalic(style.bItalic);
  m_Painter.setFont(font);
  m_Style = style;
  m_bHasStyle = true;
}

void CQtReportCanvas::TextInBox(const std::string& text, float left, float top, float right, float bottom, int flags) {
  if (!m_Painter.isActive()) return;
  const int l = Whole(left), t = Whole(top);
  const QRect box(l, t, Whole(right) - l, Whole(bottom) - t);
  m_Painter.drawText(box, static_cast<int>(AlignmentOf(flags)) | Qt::TextSingleLine, qtui::FromCp1251(text));
}

CImageReportCanvas::CImageReportCanvas(QImage* image, float pixelsPerMm)
    : CQtReportCanvas(pixelsPerMm / kPointsPerMm), m_pImage(image) {}

bool CImageReportCanvas::BeginDocument(const std::string&) {
  // An empty client area gives an empty page: there is nothing to draw on.
  if (m_pImage->isNull()) return true;
  return m_Painter.begin(m_pImage);
}

bool CImageReportCanvas::EndDocument() { return !m_Painter.isActive() || m_Painter.end(); }

void CImageReportCanvas::AbortDocument() {
  if (m_Painter.isActive()) m_Painter.end();
}

CPrinterReportCanvas::CPrinterReportCanvas(QPrinter* printer) : CQtReportCanvas(kTwipsPerPoint), m_pPrinter(printer) {}

bool CPrinterReportCanvas::BeginDocument(const std::string& name) {
  m_pPrinter->setDocName(qtui::FromCp1251(name));
  if (!m_Painter.begin(m_pPrinter)) return false;
  // The painter starts at the printable area unless the printer was set to the full sheet.
  QPointF origin;
  if (!m_pPrinter->fullPage()) origin = -m_pPrinter->pageRect(QPrinter::DevicePixel).topLeft();
  m_Painter.translate(origin);
  m_Painter.scale(m_pPrinter->logicalDpiX() / kTwipsPerInch, m_pPrinter->logicalDpiY() / kTwipsPerInch);
  return true;
}

bool CPrinterReportCanvas::EndDocument() {
  return m_Painter.end() && m_pPrinter->printerState() != QPrinter::Error;
}

void CPrinterReportCanvas::AbortDocument() {
  m_pPrinter->abort();
  if (m_Painter.isActive()) m_Painter.end();
}
