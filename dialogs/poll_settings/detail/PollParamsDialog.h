#pragma once
// The poll parameters dialog (7000) over its model. Its "Диапазон..." buttons open the range dialogs
// on the working ranges.
#include "dialogs/common/ModelDialog.h"
#include "dialogs/poll_settings/PollParamsModel.h"

class CPollParamsDialog : public dlgqt::CModelDialog {
public:
  // The model is laid out (Open) by the caller before the dialog is made.
  explicit CPollParamsDialog(dlg::CPollParamsModel& model, QWidget* parent = nullptr);

private:
  bool OnOk() override { return m_Model.OnOK(Boxes()); }
  void OnButton(int id) override;
  dlg::CPollParamsModel& m_Model;
};
