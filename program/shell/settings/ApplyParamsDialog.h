#pragma once
// Template 199 "Применение скопированных параметров" over CApplyParamsModel.
#include <QDialog>

#include "program/shell/settings/ApplyParamsModel.h"

class CApplyParamsDialog : public QDialog {
public:
  CApplyParamsDialog(CApplyParamsModel& model, QWidget* parent);

private:
  CApplyParamsModel& m_Model;
};
