#pragma once
// Template 168 "Настройка мониторинга" (mode 0) or "Запуск мониторинга" (mode 1) over
// CMonitoringModel.
#include <QDialog>

#include "program/shell/settings/MonitoringModel.h"

class QCheckBox;
class QComboBox;

class CMonitoringDialog : public QDialog {
public:
  CMonitoringDialog(CMonitoringModel& model, ISettingsHost& host, QWidget* parent);

private:
  CMonitoringModel& m_Model;
  ISettingsHost& m_Host;
  QComboBox* m_pMinutes;
  QComboBox* m_pSeconds;
  QCheckBox* m_pBreak;
  QCheckBox* m_pAutostart;
};
