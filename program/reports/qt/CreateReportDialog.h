#pragma once
// Dialog 201 "Создание отчета по шаблону" over CCreateReportModel. It stays open for further reports
// until "Закрыть".
#include <QDialog>

#include "program/reports/CreateReportModel.h"
#include "program/reports/qt/QtReportHost.h"

class CTemplateTable;

class CCreateReportDialog : public QDialog {
public:
  CCreateReportDialog(WORD counterId, QWidget* parent);

private:
  CQtReportHost m_Host;
  CCreateReportModel m_Model;
  CTemplateTable* m_pList;
};
