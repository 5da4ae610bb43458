#pragma once
// What the dialogs of the program build their widgets from: object names that carry the control ids
// ("id1002"), so that tests find a widget, and the OK and Cancel row.
#include <QString>
#include <functional>

#include "platform/qt/Export.h"

class QDialog;
class QLayout;

namespace qtui {

inline QString ControlName(int id) { return QStringLiteral("id%1").arg(id); }

template <typename Widget>
Widget* WithId(Widget* widget, int id) {
  widget->setObjectName(ControlName(id));
  return widget;
}

// The OK button (id 1, the default) and Cancel "Отмена" (id 2) in a row at the dialog's right. OK
// runs onOk; Cancel rejects the dialog.
ORVISTOQT_API QLayout* OkCancelRow(QDialog* dialog, const QString& okText, std::function<void()> onOk);

}  // namespace qtui
