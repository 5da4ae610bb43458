#pragma once
// The pieces every settings dialog builds its widgets from: object names that carry the control
// ids, CP1251 texts on widgets, number boxes and the OK and Cancel buttons.
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QString>
#include <functional>

namespace settingsui {

// A CP1251 text for a widget.
QString Text(const char* cp1251);

// Names the widget after its control id ("id1010"), so that tests find it.
template <typename Widget>
Widget* WithId(Widget* widget, int id) {
  widget->setObjectName(QStringLiteral("id%1").arg(id));
  return widget;
}

// A box listing first, first + step, ... (count entries), each with at least `digits` digits.
QComboBox* NumberBox(int id, int first, int step, int count, int digits, QWidget* parent);

// Shows an entry of a box; kNoChoice or an entry the box does not list leaves it without a choice.
void ShowEntry(QComboBox* box, int entry);

// The OK button (id 1, the default) and Cancel (id 2) in a row at the dialog's right. OK runs
// onOk; Cancel rejects the dialog.
QLayout* OkCancelRow(QDialog* dialog, const QString& okText, std::function<void()> onOk);

}  // namespace settingsui
