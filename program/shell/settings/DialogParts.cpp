/*
 * Small builders shared by the settings dialogs.
 */
#include "program/shell/settings/DialogParts.h"

#include "platform/qt/QtText.h"
#include "platform/text/Cp1251.h"

namespace settingsui {

// A null pointer gives an empty text.
QString Text(const char* cp1251) { return qtui::FromCp1251(cp1251 ? cp1251 : ""); }

// Entry i stands for first + i * step: first 10, step 10 and count 6 list 10 to 60, and two digits
// turn 0 into "00".
QComboBox* NumberBox(int id, int first, int step, int count, int digits, QWidget* parent) {
  auto* box = WithId(new QComboBox(parent), id);
  for (int i = 0; i < count; ++i)
    box->addItem(QStringLiteral("%1").arg(first + i * step, digits, 10, QLatin1Char('0')));
  return box;
}

void ShowEntry(QComboBox* box, int entry) { box->setCurrentIndex(entry >= 0 && entry < box->count() ? entry : -1); }

}  // namespace settingsui
