#pragma once
// A modal dialog over a model: it builds its widgets, hands the user's actions to the model and
// shows the model again after each. Subclasses lay out the widgets and say what OK does.
#include <QDialog>

#include "dialogs/common/DialogModel.h"

class QPushButton;

namespace dlgqt {

class CModelDialog : public QDialog {
public:
  // parent null: the active window, as every modal dialog of the system takes.
  CModelDialog(dlg::CDialogModel& model, QWidget* parent);

  // Shows the model again; a subclass adds what the generic mapping does not cover.
  virtual void Refresh();
  // The model's message boxes, shown over this dialog.
  dlg::Ask Boxes();

protected:
  // Call once the widgets exist: limits, connections, the first showing, the focus.
  void Bind();
  // The OK button: true closes the dialog with OK.
  virtual bool OnOk() = 0;
  // A push button of the dialog other than OK and Cancel.
  virtual void OnButton(int) {}
  // The OK and Cancel buttons, named IDOK and IDCANCEL.
  QPushButton* OkButton();
  QPushButton* CancelButton();

private:
  dlg::CDialogModel& m_Model;
};

}  // namespace dlgqt
