#pragma once
// The one mapping between a dialog model and its widgets. A widget named "id" + control id shows that
// control: its text, entries, choice, check, date, visibility and enabling. Only the user's actions
// reach the model; the window then shows the model again.
#include <QDate>
#include <QString>
#include <QWidget>
#include <functional>

#include "dialogs/common/DialogModel.h"

namespace dlgqt {

QString ControlName(int id);

template <typename W = QWidget>
W* Find(const QWidget* root, int id) {
  return root->findChild<W*>(ControlName(id));
}

// Names a widget for its control.
template <typename W>
W* Named(W* widget, int id) {
  widget->setObjectName(ControlName(id));
  return widget;
}

// A widget without an id of its own (a label, a frame) that is shown and enabled with a control.
void Follow(QWidget* widget, int id);

QDate ToQDate(const SYSTEMTIME& date);
SYSTEMTIME FromQDate(const QDate& date);

// Gives the edits the limits of their controls: CP1251 only, at most `limit` bytes, digits only.
void ApplyLimits(QWidget* root, const dlg::CDialogModel& model);
// Shows the model; the widgets' signals are blocked meanwhile.
void Sync(QWidget* root, const dlg::CDialogModel& model);
// Hands every user action on a mapped widget to the model, then calls changed(id).
void Connect(QWidget* root, dlg::CDialogModel& model, std::function<void(int id)> changed);

}  // namespace dlgqt
