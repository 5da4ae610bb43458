#pragma once
// Dialog 202 "Ввод параметров отчета" over CReportParamsModel: the node box and the two day pickers.
#include <QDialog>

#include "platform/os/LocalClock.h"
#include "program/reports/ReportParamsModel.h"

class QComboBox;
class QDateEdit;

class CReportParamsDialog : public QDialog {
public:
  // The copy holds the node and the range after OK. clock: today (empty: the system's).
  CReportParamsDialog(REPORT_PROP* prop, QWidget* parent, const osfs::LocalClock& clock = {});

private:
  QDateEdit* DayPicker(int id, const SYSTEMTIME& day, const SYSTEMTIME& today);
  void OnOk();

  CReportParamsModel m_Model;
  QComboBox* m_pNode;
  QDateEdit* m_pFirst;
  QDateEdit* m_pLast;
};
