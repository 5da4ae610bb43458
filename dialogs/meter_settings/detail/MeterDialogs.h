#pragma once
// The calculator properties dialog (6000) and its sub-dialogs (6007 "Дополнительно...", 6008
// "Реквизиты...") over their models. Modal; exec gives QDialog::Accepted after an OK the model took.
#include "dialogs/common/ModelDialog.h"
#include "dialogs/meter_settings/MeterDetailsModel.h"
#include "dialogs/meter_settings/MeterOptionsModel.h"
#include "dialogs/meter_settings/MeterPropsModel.h"

class CMeterPropsDialog : public dlgqt::CModelDialog {
public:
  // The model is laid out (Open) by the caller before the dialog is made.
  explicit CMeterPropsDialog(dlg::CMeterPropsModel& model, QWidget* parent = nullptr);

private:
  bool OnOk() override { return m_Model.OnOK(Boxes()); }
  void OnButton(int id) override;
  dlg::CMeterPropsModel& m_Model;
};

class CMeterOptionsDialog : public dlgqt::CModelDialog {
public:
  explicit CMeterOptionsDialog(dlg::CMeterOptionsModel& model, QWidget* parent = nullptr);

private:
  bool OnOk() override { return m_Model.OnOK(Boxes()); }
  dlg::CMeterOptionsModel& m_Model;
};

class CMeterDetailsDialog : public dlgqt::CModelDialog {
public:
  explicit CMeterDetailsDialog(dlg::CMeterDetailsModel& model, QWidget* parent = nullptr);

private:
  bool OnOk() override {
    m_Model.OnOK();
    return true;
  }
  dlg::CMeterDetailsModel& m_Model;
};
