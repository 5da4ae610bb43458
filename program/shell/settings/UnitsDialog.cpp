/*
 * Builds the window for choosing units from a table of rows, passes each choice straight to the
 * model and closes only when the model's Ok succeeds.
 */
#include "program/shell/settings/UnitsDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include "platform/text/Cp1251.h"
#include "program/shell/settings/DialogParts.h"

using namespace settingsui;

CUnitsDialog::CUnitsDialog(CUnitsModel& model, ISettingsHost& host, QWidget* parent)
    : QDialog(parent), m_Model(model), m_Host(host) {
  setWindowTitle(Text("Единицы измерения"_cp));
  struct Row {
    CUnitsModel::BOX box;
    int id;
    const char* label;
    const char* units[CUnitsModel::kUnits];
  };
  // Units stand in the order of their unit words, because the entry index is stored as the
  // setting: choosing "Гкал (Гкал/ч)" gives SetUnit(HEAT, 1).
  const Row rows[] = {
      {CUnitsModel::HEAT, 1042, "Тепловая энергия (мощность):"_cp, {"ГДж (ГДж/ч)"_cp, "Гкал (Гкал/ч)"_cp}},
      {CUnitsModel::GAS_VOLUME, 1040, "Объем газа в рабочих условиях:"_cp, {"куб. м"_cp, "тыс. куб. м"_cp}},
      {CUnitsModel::STD_GAS_VOLUME,
       1041,
       "Объем газа, приведенный к стандартным условиям:"_cp,
       {"куб. м"_cp, "тыс. куб. м"_cp}},
  };
  auto* form = new QFormLayout;
  for (const Row& row : rows) {
    auto* combo = WithId(new QComboBox(this), row.id);
    for (const char* unit : row.units) combo->addItem(Text(unit));
    ShowEntry(combo, m_Model.Unit(row.box));
    // Connected after ShowEntry, so showing the first value does not write back to the model. The
    // box is captured by value because row ends with the loop.
    connect(combo, &QComboBox::currentIndexChanged, this, [this, box = row.box](int i) { m_Model.SetUnit(box, i); });
    form->addRow(Text(row.label), combo);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(OkCancelRow(this, QStringLiteral("OK"), [this] {
    if (m_Model.Ok(m_Host)) accept();
  }));
}
