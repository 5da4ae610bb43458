/*
 * One edit shows the model's group name, and its text goes back to the model on OK.
 */
#pragma once
// Template 160 "Свойства группы" over CGroupPropModel.
#include <QDialog>

#include "program/shell/settings/GroupPropModel.h"

class QLineEdit;

class CGroupPropDialog : public QDialog {
public:
  CGroupPropDialog(CGroupPropModel& model, ISettingsHost& host, QWidget* parent);

private:
  CGroupPropModel& m_Model;
  ISettingsHost& m_Host;
  QLineEdit* m_pName;
};
