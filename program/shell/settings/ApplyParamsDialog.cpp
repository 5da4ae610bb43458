/*
 * Builds the check boxes for the copied parameter sets and passes each toggle straight to the
 * model. The switches behind the model change on OK alone, so Cancel leaves the earlier choice in
 * force.
 */
#include "program/shell/settings/ApplyParamsDialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

#include "platform/text/Cp1251.h"
#include "program/shell/settings/DialogParts.h"

using namespace settingsui;

CApplyParamsDialog::CApplyParamsDialog(CApplyParamsModel& model, QWidget* parent) : QDialog(parent), m_Model(model) {
  setWindowTitle(Text("Применение скопированных параметров"_cp));
  struct Box {
    CApplyParamsModel::SET set;
    int id;
    const char* text;
  };
  // The order here is the order on screen; each box is tied to its set by the enum value, not by
  // its position.
  const Box boxes[] = {
      {CApplyParamsModel::MANUAL_QUERY, 1119, "Параметры ручного опроса"_cp},
      {CApplyParamsModel::AUTO_QUERY, 1120, "Параметры автоматического опроса"_cp},
      {CApplyParamsModel::MONITOR, 1121, "Параметры мониторинга"_cp},
      {CApplyParamsModel::REPORTS, 1123, "Список назначенных шаблонов отчетов"_cp},
  };
  auto* group = WithId(new QGroupBox(Text(m_Model.GroupBoxText().c_str()), this), 1122);
  auto* groupLayout = new QVBoxLayout(group);
  for (const Box& b : boxes) {
    auto* check = WithId(new QCheckBox(Text(b.text), group), b.id);
    check->setChecked(m_Model.Checked(b.set));
    // The set is captured by value because the boxes array is gone once the constructor returns.
    // Connecting after setChecked keeps the initial state from being written back to the model.
    connect(check, &QCheckBox::toggled, this, [this, set = b.set](bool on) { m_Model.SetChecked(set, on); });
    groupLayout->addWidget(check);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(OkCancelRow(this, QStringLiteral("OK"), [this] {
    // The choice is stored before accept, so the switches are already up to date when the caller
    // sees the dialog close.
    m_Model.Ok();
    accept();
  }));
}
