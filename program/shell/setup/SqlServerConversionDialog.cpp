/*
 * Collects two connection strings and hands them to the conversion. The constructor builds the
 * edits and OnInitDialog fills both with the same template; accept() turns the texts into CP1251,
 * converts, and closes the dialog only on success. The conversion runs on the GUI thread, so the
 * window does not respond until it returns.
 */
#include "program/shell/setup/SqlServerConversionDialog.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/Cp1251Validator.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/QtText.h"
#include "platform/text/Cp1251.h"

namespace {

// Makes a titled frame with one edit and returns the edit. Qt's parent chain owns both: the edit
// belongs to the frame and the frame to the parent, so the caller keeps a plain pointer.
QLineEdit* AddStringBox(QVBoxLayout* layout, const char* title, const char* id, QWidget* parent) {
  auto* box = new QGroupBox(qtui::FromCp1251(title), parent);
  auto* inner = new QVBoxLayout(box);
  auto* edit = new QLineEdit(box);
  edit->setObjectName(id);
  // Limits what the user can type; setText bypasses such a limit, which is why accept() checks
  // again.
  qtui::LimitToCp1251(edit);
  inner->addWidget(edit);
  layout->addWidget(box);
  return edit;
}

}  // namespace

CSqlServerConversionDialog::CSqlServerConversionDialog(CDatabaseConnection* source, QWidget* parent,
                                                       const std::filesystem::path& programFolder)
    : QDialog(parent), m_Conversion(source, programFolder) {
  setWindowTitle(qtui::FromCp1251("Преобразование текущей базы данных в формат Microsoft SQL Server "_cp));
  auto* layout = new QVBoxLayout(this);
  m_pMainStringEdit = AddStringBox(layout, "Строка подключения к основной базе данных"_cp, "id1113", this);
  m_pMonitorStringEdit = AddStringBox(layout,
                                      "Строка подключения к базе данных мониторинга (база данных мониторинга может "
                                      "совпадать с основной базой данных)"_cp,
                                      "id1114", this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName("id1");
  // Enter presses OK, so it starts the conversion from either edit.
  ok->setDefault(true);
  auto* cancel = new QPushButton(qtui::FromCp1251("Отмена"_cp), this);
  cancel->setObjectName("id2");
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &CSqlServerConversionDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &CSqlServerConversionDialog::reject);
  // 567 dialog units: room for a whole connection string.
  setMinimumWidth(860);
  // Comes last because it writes to both edits, which must exist by then.
  OnInitDialog();
}

void CSqlServerConversionDialog::OnInitDialog() {
  const QString text = qtui::FromCp1251(CSqlServerConversion::TemplateText());
  m_pMainStringEdit->setText(text);
  m_pMonitorStringEdit->setText(text);
  m_pMainStringEdit->setFocus();
}

int CSqlServerConversionDialog::DoModal() { return exec() == QDialog::Accepted ? IDOK : IDCANCEL; }

// Checks the main string first and stops at the first failure, so one press shows at most one
// message. Each early return skips QDialog::accept, which keeps the dialog and its texts.
void CSqlServerConversionDialog::accept() {
  std::string mainString, monitorString;
  // The edits take only CP1251; a text set by code may still hold another character.
  if (!qtui::ToCp1251(m_pMainStringEdit->text(), mainString)) {
    // The argument picks the string the message is about: FALSE for the main database, TRUE for
    // monitoring.
    qtui::MessageBox(CSqlServerConversion::CharacterMessage(FALSE).c_str(), nullptr, MB_OK | MB_ICONERROR, this);
    return;
  }
  if (!qtui::ToCp1251(m_pMonitorStringEdit->text(), monitorString)) {
    qtui::MessageBox(CSqlServerConversion::CharacterMessage(TRUE).c_str(), nullptr, MB_OK | MB_ICONERROR, this);
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const BOOL converted = m_Conversion.Convert(mainString, monitorString);
  // Restored before the result is looked at, so a failure message does not appear under the wait
  // cursor.
  QApplication::restoreOverrideCursor();
  if (!converted) {
    qtui::MessageBox(m_Conversion.m_strMessage.c_str(), nullptr, MB_OK | MB_ICONERROR, this);
    return;
  }
  // The base version closes the dialog and makes exec() return Accepted, which DoModal turns into
  // IDOK.
  QDialog::accept();
}
