#pragma once
// Driving dialogs in window tests: widgets found by their control ids, and an action run on the
// modal dialog that the next exec shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/qt/DialogParts.h"

namespace testsupport {

// The widget of a control id; a missing one fails the test.
template <typename Widget>
Widget* Find(QWidget* dialog, int id) {
  auto* widget = dialog->findChild<Widget*>(qtui::ControlName(id));
  if (!widget) throw std::runtime_error("no widget id" + std::to_string(id));
  return widget;
}

// Runs `action` on the modal dialog that the next exec shows. A dialog the action left open is
// closed (even one that refuses Cancel), so that a failing test never hangs.
inline void WhenShown(std::function<void(QDialog*)> action) {
  QTimer::singleShot(0, [action = std::move(action)] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) {
      ADD_FAILURE() << "no modal dialog";
      return;
    }
    try {
      action(dialog);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
    if (dialog->isVisible()) dialog->done(QDialog::Rejected);
  });
}

}  // namespace testsupport
