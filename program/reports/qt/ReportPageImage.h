#pragma once
// The screen page of a report as a QImage: the builder draws it, a window shows it and repaints from
// it. It keeps the last page drawn.
#include <QImage>

#include "program/reports/ReportCanvas.h"

class CReportPageImage final : public IReportPageImage {
public:
  std::unique_ptr<IReportCanvas> NewPage(int width, int height, float scale) override;
  const QImage& Image() const { return m_Image; }

private:
  QImage m_Image;
};
