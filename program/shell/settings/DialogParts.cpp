#include "program/shell/settings/DialogParts.h"

#include <QHBoxLayout>

#include "platform/qt/QtText.h"
#include "platform/text/Cp1251.h"

namespace settingsui {

QString Text(const char* cp1251) { return qtui::FromCp1251(cp1251 ? cp1251 : ""); }

QComboBox* NumberBox(int id, int first, int step, int count, int digits, QWidget* parent) {
  auto* box = WithId(new QComboBox(parent), id);
  for (int i = 0; i < count; ++i) box->addItem(QStringLiteral("%1").arg(first + i * step, digits, 10, QLatin1Char('0')));
  return box;
}

void ShowEntry(QComboBox* box, int entry) { box->setCurrentIndex(entry >= 0 && entry < box->count() ? entry : -1); }

QLayout* OkCancelRow(QDialog* dialog, const QString& okText, std::function<void()> onOk) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* ok = WithId(new QPushButton(okText, dialog), 1);
  auto* cancel = WithId(new QPushButton(Text("Отмена"_cp), dialog), 2);
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, dialog, std::move(onOk));
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  row->addWidget(ok);
  row->addWidget(cancel);
  return row;
}

}  // namespace settingsui
