/*
 * Asks for a template name and leaves the decisions to the model: the texts, whether the dialog
 * may be cancelled and whether a name is accepted. OK converts the typed text to CP1251 and hands
 * it over; a refusal shows the model's message and keeps the dialog open.
 */
#include "program/reports/qt/TemplateNameDialog.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/Cp1251Validator.h"
#include "platform/qt/DialogParts.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/QtText.h"
#include "platform/text/Cp1251.h"

using qtui::FromCp1251;
using qtui::WithId;

CTemplateNameDialog::CTemplateNameDialog(WORD id, const char* initialName, bool copyMode, QWidget* parent)
    : QDialog(parent), m_Model(id, initialName, copyMode) {
  setWindowTitle(FromCp1251(m_Model.Caption()));
  // The flag only asks the window system to drop the button, so closeEvent refuses a close request
  // as well.
  if (!m_Model.CanCancel()) setWindowFlag(Qt::WindowCloseButtonHint, false);
  auto* group = WithId(new QGroupBox(FromCp1251(m_Model.GroupText()), this), 1136);
  m_pName = WithId(new QLineEdit(group), 1002);
  qtui::LimitToCp1251(m_pName, CTemplateNameModel::kMaxChars);
  m_pName->setText(FromCp1251(m_Model.InitialText()));
  m_pName->setMinimumWidth(m_pName->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 28);
  auto* groupLayout = new QVBoxLayout(group);
  groupLayout->addWidget(m_pName);

  QLayout* buttons = qtui::OkCancelRow(this, QStringLiteral("OK"), [this] { OnOk(); });
  // A new template must be named: its Cancel is neither shown nor usable.
  auto* cancel = findChild<QPushButton*>(qtui::ControlName(2));
  cancel->setEnabled(m_Model.CanCancel());
  cancel->setVisible(m_Model.CanCancel());

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(buttons);
  m_pName->setFocus();
}

// Text that does not convert to CP1251 reaches the model as nullopt, which keeps it apart from an
// empty name.
void CTemplateNameDialog::OnOk() {
  std::string text;
  const bool fits = qtui::ToCp1251(m_pName->text(), text);
  DIALOG_MESSAGE message;
  if (m_Model.Ok(fits ? std::optional<std::string>(text) : std::nullopt, &message)) {
    accept();
    return;
  }
  qtui::MessageBox(message.text.c_str(), nullptr, message.type, this);
  m_pName->setFocus();
}

// QDialog sends Esc here, so skipping the base call is what keeps the dialog open.
void CTemplateNameDialog::reject() {
  if (m_Model.CanCancel()) QDialog::reject();
}

// An ignored close event makes Qt leave the window open.
void CTemplateNameDialog::closeEvent(QCloseEvent* event) {
  if (m_Model.CanCancel()) {
    QDialog::closeEvent(event);
    return;
  }
  event->ignore();
}
