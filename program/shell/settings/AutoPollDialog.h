/*
 * Declares the schedule dialog, whose handlers write to the model and whose Refresh sets the
 * widgets from it.
 */
#pragma once
// Template 7006 "Настройка автоматического опроса" over CAutoPollModel.
#include <QDialog>

#include "program/shell/settings/AutoPollModel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;

class CAutoPollDialog : public QDialog {
public:
  CAutoPollDialog(CAutoPollModel& model, ISettingsHost& host, QWidget* parent);

private:
  void Refresh();

  // Held by reference, like the host: both must outlive the dialog, whose handlers use them.
  CAutoPollModel& m_Model;
  ISettingsHost& m_Host;
  QCheckBox* m_pEnabled;
  QRadioButton* m_pDaily;
  QRadioButton* m_pMonthly;
  QRadioButton* m_pHourly;
  QComboBox* m_pDay;
  QComboBox* m_pHour;
  QLabel* m_pHourLabel;
  QComboBox* m_pMinute;
  QCheckBox* m_pMaximize;
};
