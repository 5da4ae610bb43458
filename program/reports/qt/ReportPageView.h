#pragma once
// A widget that shows a report page: the builder's window output. The page is copied in by
// ShowPage and painted at the client area's top left in paintEvent only.
#include <QImage>
#include <QWidget>

#include "program/reports/ReportCanvas.h"

class CReportPageView : public QWidget, public IReportWindow {
public:
  explicit CReportPageView(QWidget* parent = nullptr);

  void GetClientSize(int* width, int* height) const override;
  std::unique_ptr<IReportPageImage> CreatePageImage() override;
  void ShowPage(const IReportPageImage& page) override;

  const QImage& Page() const { return m_Page; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QImage m_Page;
};
