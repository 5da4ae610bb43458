/*
 * Edits a model it holds only by reference; model and host must outlive the dialog.
 */
#pragma once
// Template 180 "Единицы измерения" over CUnitsModel.
#include <QDialog>

#include "program/shell/settings/UnitsModel.h"

class CUnitsDialog : public QDialog {
public:
  CUnitsDialog(CUnitsModel& model, ISettingsHost& host, QWidget* parent);

private:
  CUnitsModel& m_Model;
  ISettingsHost& m_Host;
};
