/*
 * Lets the user pick a template and start a report from it for one counter. The widgets only
 * forward: the model supplies the rows and acts on the selected one, and the table is refilled
 * from the model after each call that may change the rows. Boxes and further dialogs of the model
 * go through m_Host, which has this dialog as its parent.
 */
#include "program/reports/qt/CreateReportDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/DialogParts.h"
#include "platform/qt/QtText.h"
#include "platform/text/Cp1251.h"
#include "program/reports/qt/TemplateTable.h"

using qtui::FromCp1251;
using qtui::WithId;

// The model is handed m_Host, so m_Host must stay declared before m_Model to be constructed first.
CCreateReportDialog::CCreateReportDialog(WORD counterId, QWidget* parent)
    : QDialog(parent), m_Host(this), m_Model(counterId, m_Host) {
  setWindowTitle(FromCp1251("Создание отчета по шаблону"_cp));
  auto* text = WithId(new QLabel(FromCp1251("Выберите шаблон из списка и нажмите OK"_cp), this), 1131);
  m_pList = new CTemplateTable(1134, false, this);
  auto* change = WithId(new QPushButton(FromCp1251("Изменить список шаблонов..."_cp), this), 1073);
  auto* ok = WithId(new QPushButton(QStringLiteral("OK"), this), 1);
  auto* close = WithId(new QPushButton(FromCp1251("Закрыть"_cp), this), 2);
  ok->setDefault(true);
  connect(change, &QPushButton::clicked, this, [this] {
    // The edited list may have other rows, so the table is filled anew, with -1 in place of a row.
    m_Model.EditTemplateList();
    m_pList->Show(m_Model.Items(), -1);
  });
  // Nothing here accepts the dialog, so it is still open after a report.
  connect(ok, &QPushButton::clicked, this, [this] { m_Model.Ok(m_pList->Selected()); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(change);
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addWidget(m_pList, 1);
  layout->addLayout(buttons);
  resize(420, 360);

  // Open runs last, when the table exists to take the rows that it prepares.
  m_Model.Open();
  m_pList->Show(m_Model.Items(), -1);
}
