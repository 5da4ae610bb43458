/*
 * Runs a dialog around its model: a user's change goes through Connect into the model, and Refresh
 * then shows the whole model again, since one change may alter other controls. Bind looks widgets
 * up by object name, so a widget made after it stays unconnected.
 */
#include "dialogs/common/ModelDialog.h"

#include <QPushButton>

#include "dialogs/common/WidgetSync.h"
#include "platform/qt/MessageBox.h"

namespace dlgqt {

CModelDialog::CModelDialog(dlg::CDialogModel& model, QWidget* parent)
    : QDialog(parent ? parent : qtui::ActiveWindow()), m_Model(model) {
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

QPushButton* CModelDialog::OkButton() {
  QPushButton* ok = Find<QPushButton>(this, IDOK);
  if (!ok) {
    ok = Named(new QPushButton(this), IDOK);
    ok->setDefault(true);
  }
  return ok;
}

QPushButton* CModelDialog::CancelButton() {
  QPushButton* cancel = Find<QPushButton>(this, IDCANCEL);
  if (!cancel) cancel = Named(new QPushButton(this), IDCANCEL);
  return cancel;
}

void CModelDialog::Bind() {
  ApplyLimits(this, m_Model);
  Connect(this, m_Model, [this](int) { Refresh(); });
  for (QPushButton* button : findChildren<QPushButton*>()) {
    // Checkable buttons already report to the model through Connect.
    if (button->isCheckable()) continue;
    const QString name = button->objectName();
    if (!name.startsWith(QLatin1String("id"))) continue;
    // The number after "id" is the control id: "id1003" gives 1003.
    const int id = name.mid(2).toInt();
    connect(button, &QPushButton::clicked, this, [this, id] {
      if (id == IDOK) {
        // When OnOk returns false the dialog stays open.
        if (OnOk()) accept();
      } else if (id == IDCANCEL) {
        reject();
      } else {
        OnButton(id);
        Refresh();
      }
    });
  }
  Refresh();
  if (QWidget* focus = m_Model.FocusId() ? Find(this, m_Model.FocusId()) : nullptr) focus->setFocus();
}

void CModelDialog::Refresh() { Sync(this, m_Model); }

dlg::Ask CModelDialog::Boxes() {
  return [this](const dlg::MESSAGE_BOX& box) {
    return qtui::MessageBox(box.text.c_str(), box.caption.c_str(), box.type, this);
  };
}

}  // namespace dlgqt
