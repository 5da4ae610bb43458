#pragma once
// Dialog 5003 "Предварительный просмотр отчета" over CReportPreviewModel: maximised, the page centred
// in the client area beside the button column; printing through the print dialog, saving as PDF
// through a save dialog.
#include <QDialog>
#include <QTimer>

#include "program/reports/ReportPreviewModel.h"
#include "program/reports/qt/ReportPageImage.h"

class CReportPageView;
class QPushButton;

class CReportPreviewDialog : public QDialog {
public:
  // Calculator id 0: the preview of a template. The template is copied.
  CReportPreviewDialog(WORD counterId, const REPORT_PROP* prop, QWidget* parent);

  // The page control, where the page is shown.
  CReportPageView* PageView() const { return m_pPage; }

protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  // The page's place for the client size; true when it moved or changed its size.
  bool PlacePage();
  void BuildPage();
  void OnPrint();
  void OnSave();
  void ShowBox(const DIALOG_MESSAGE& message);

  CReportPreviewModel m_Model;
  QWidget* m_pButtons;
  CReportPageView* m_pPage;
  CReportPageImage m_PageImage;
  QTimer m_Rebuild;
};
