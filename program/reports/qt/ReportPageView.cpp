/*
 * Shows a finished report page in a widget: ShowPage stores the image and requests a repaint, and
 * paintEvent draws the stored image without rebuilding the report.
 */
#include "program/reports/qt/ReportPageView.h"

#include <QPainter>

#include "program/reports/qt/ReportPageImage.h"

CReportPageView::CReportPageView(QWidget* parent) : QWidget(parent) {}

void CReportPageView::GetClientSize(int* width, int* height) const {
  const QRect client = contentsRect();
  *width = client.width();
  *height = client.height();
}

std::unique_ptr<IReportPageImage> CReportPageView::CreatePageImage() { return std::make_unique<CReportPageImage>(); }

void CReportPageView::ShowPage(const IReportPageImage& page) {
  const auto* image = dynamic_cast<const CReportPageImage*>(&page);
  // A page of another class clears the view. QImage shares its pixels until one side writes, so
  // keeping it here costs no pixel copy.
  m_Page = image ? image->Image() : QImage();
  update();
}

void CReportPageView::paintEvent(QPaintEvent*) {
  if (m_Page.isNull()) return;
  QPainter painter(this);
  const QRect client = contentsRect();
  // A page larger than the client area is cut at its edge, not scaled.
  painter.setClipRect(client);
  painter.drawImage(client.topLeft(), m_Page);
}
