/*
 * Builds the row of confirm and cancel buttons for a dialog. The buttons belong to the dialog,
 * while the returned layout has no parent until the caller adds it to one.
 */
#include "platform/qt/DialogParts.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

#include "platform/qt/QtText.h"
#include "platform/text/Cp1251.h"

namespace qtui {

QLayout* OkCancelRow(QDialog* dialog, const QString& okText, std::function<void()> onOk) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* ok = WithId(new QPushButton(okText, dialog), 1);
  auto* cancel = WithId(new QPushButton(FromCp1251("Отмена"_cp), dialog), 2);
  ok->setDefault(true);
  // OK does not close the dialog by itself; onOk has to accept it.
  QObject::connect(ok, &QPushButton::clicked, dialog, std::move(onOk));
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  row->addWidget(ok);
  row->addWidget(cancel);
  return row;
}

}  // namespace qtui
