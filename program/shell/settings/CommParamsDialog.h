/*
 * Declares a dialog that keeps no widget pointers, since its boxes are filled once and then only
 * report changes.
 */
#pragma once
// Template 178 "Параметры связи" over CCommParamsModel.
#include <QDialog>

#include "program/shell/settings/CommParamsModel.h"

class CCommParamsDialog : public QDialog {
public:
  CCommParamsDialog(CCommParamsModel& model, ISettingsHost& host, QWidget* parent);

private:
  CCommParamsModel& m_Model;
  ISettingsHost& m_Host;
};
