/*
 * Edits a group's name in one field, filled from the model when the dialog opens and handed back
 * to it only on OK, so a cancel leaves the model as it was.
 */
#include "program/shell/settings/GroupPropDialog.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/qt/Cp1251Validator.h"
#include "platform/qt/QtText.h"
#include "platform/text/Cp1251.h"
#include "program/shell/settings/DialogParts.h"

using namespace settingsui;

CGroupPropDialog::CGroupPropDialog(CGroupPropModel& model, ISettingsHost& host, QWidget* parent)
    : QDialog(parent), m_Model(model), m_Host(host) {
  setWindowTitle(Text("Свойства группы"_cp));
  auto* group = new QGroupBox(Text("Имя группы"_cp), this);
  m_pName = WithId(new QLineEdit(group), 1002);
  qtui::LimitToCp1251(m_pName, CGroupPropModel::kMaxName);
  m_pName->setText(Text(m_Model.Name().c_str()));
  // Room for 30 of the wide letter W in the field's own font.
  m_pName->setMinimumWidth(m_pName->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 30);
  auto* groupLayout = new QVBoxLayout(group);
  groupLayout->addWidget(m_pName);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(OkCancelRow(this, QStringLiteral("OK"), [this] {
    // Ok shows its own message, so a refusal needs only the focus back, and the typed text stays
    // for correction.
    if (m_Model.Ok(m_Host, qtui::ToCp1251Lossy(m_pName->text()))) {
      accept();
      return;
    }
    m_pName->setFocus();
  }));
  m_pName->setFocus();
}
