#pragma once
// The two range dialogs (7002 "Диапазон дат", 7003 "Диапазон месяцев") over their models. Modal;
// exec gives QDialog::Accepted after an OK that the model took, and the model then holds the range.
#include "dialogs/common/ModelDialog.h"
#include "dialogs/poll_settings/DayRangeModel.h"
#include "dialogs/poll_settings/MonthRangeModel.h"

class CDayRangeDialog : public dlgqt::CModelDialog {
public:
  explicit CDayRangeDialog(dlg::CDayRangeModel& model, QWidget* parent = nullptr);

private:
  bool OnOk() override { return m_Model.OnOK(Boxes()); }
  dlg::CDayRangeModel& m_Model;
};

class CMonthRangeDialog : public dlgqt::CModelDialog {
public:
  explicit CMonthRangeDialog(dlg::CMonthRangeModel& model, QWidget* parent = nullptr);

private:
  bool OnOk() override { return m_Model.OnOK(Boxes()); }
  dlg::CMonthRangeModel& m_Model;
};

class QDateEdit;
class QLabel;

namespace dlgqt {
// A date picker with a calendar that drops down; its calendar marks no day as today.
QDateEdit* NewDatePicker(QWidget* parent, int id);
// A text that shows a range's kind, read-only.
QLabel* NewKindText(QWidget* parent, int id);
}  // namespace dlgqt
