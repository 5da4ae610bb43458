/*
 * Supplies a white page image and the canvas that draws on it.
 */
#include "program/reports/qt/ReportPageImage.h"

#include "program/reports/qt/QtReportCanvas.h"

std::unique_ptr<IReportCanvas> CReportPageImage::NewPage(int width, int height, float scale) {
  // A zero or negative size gives a null image, on which fill does nothing.
  m_Image = width > 0 && height > 0 ? QImage(width, height, QImage::Format_RGB32) : QImage();
  m_Image.fill(Qt::white);
  // The canvas points at m_Image, so this object must outlive it, and another NewPage replaces the
  // image under an earlier canvas.
  return std::make_unique<CImageReportCanvas>(&m_Image, scale);
}
