/*
 * Shows the model's templates in a table and turns button clicks into model commands. A click goes
 * through Run, which calls the command on the selected row, redraws the list from the model and
 * refreshes the buttons; ticks go to the model through itemChanged. The model also decides whether
 * OK may close the dialog. The stale hook is one pointer for the whole process, and until it is
 * set MarkTreeStale does nothing.
 */
#include "program/reports/qt/ReportTemplatesDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/DialogParts.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/QtText.h"
#include "platform/text/Cp1251.h"
#include "program/reports/ReportCommands.h"
#include "program/reports/qt/ReportPreviewDialog.h"
#include "program/reports/qt/TemplateTable.h"

using qtui::FromCp1251;
using qtui::WithId;

namespace {

void (*g_pReportMenuStaleHook)() = nullptr;

}  // namespace

void SetReportMenuStaleHook(void (*hook)()) { g_pReportMenuStaleHook = hook; }

void CReportTemplatesDialog::MarkTreeStale() {
  if (g_pReportMenuStaleHook) g_pReportMenuStaleHook();
}

void CReportTemplatesDialog::PreviewTemplate(REPORT_PROP* prop) {
  if (!prop) return;
  CReportPreviewDialog dialog(0, prop, qtui::ActiveWindow());
  dialog.exec();
}

// m_Host must stay declared before m_Model in the class: members are built in that order, and the
// model's constructor takes the host.
CReportTemplatesDialog::CReportTemplatesDialog(WORD counterId, QWidget* parent)
    : QDialog(parent), m_Host(this), m_Model(counterId, m_Host) {
  setWindowTitle(FromCp1251(m_Model.Caption()));
  auto* text = WithId(new QLabel(FromCp1251(m_Model.StaticText()), this), 1131);
  text->setWordWrap(true);
  m_pList = new CTemplateTable(1134, m_Model.IsCounterMode(), this);
  // Qt also emits itemChanged for changes made by code; CTemplateTable::Show blocks it, so
  // refilling the list does not come back here as ticks.
  connect(m_pList, &QTableWidget::itemChanged, this,
          [this](QTableWidgetItem* item) { m_Model.SetChecked(item->row(), item->checkState() == Qt::Checked); });

  struct Button {
    int id;
    const char* text;
    int (CReportTemplatesModel::*command)(int);
  };
  const Button buttons[] = {
      {1133, "Создать..."_cp, &CReportTemplatesModel::Create},
      {1076, "Редактировать..."_cp, &CReportTemplatesModel::Edit},
      {1079, "Копировать..."_cp, &CReportTemplatesModel::Copy},
      {1077, "Переименовать..."_cp, &CReportTemplatesModel::Rename},
      {1080, "Импорт из файла..."_cp, &CReportTemplatesModel::Import},
      {1074, "Удалить"_cp, &CReportTemplatesModel::Delete},
  };
  auto* column = new QVBoxLayout;
  int newCount = 0, editCount = 0;
  for (const Button& b : buttons) {
    auto* button = WithId(new QPushButton(FromCp1251(b.text), this), b.id);
    connect(button, &QPushButton::clicked, this, [this, command = b.command] { Run(command); });
    // Ids 1133 and 1080 fill the two slots of m_pNewButtons, the other four entries those of
    // m_pEditButtons. Another entry in the table needs a larger array in the header.
    const bool needsNone = b.id == 1133 || b.id == 1080;
    (needsNone ? m_pNewButtons[newCount++] : m_pEditButtons[editCount++]) = button;
    column->addWidget(button);
  }
  column->addStretch(1);
  auto* ok = WithId(new QPushButton(FromCp1251(m_Model.OkText()), this), 1);
  auto* cancel = WithId(new QPushButton(FromCp1251(m_Model.CancelText()), this), 2);
  ok->setDefault(true);
  // When the model refuses, the dialog stays open with its list as it was.
  connect(ok, &QPushButton::clicked, this, [this] {
    if (m_Model.Ok(m_pList->Selected())) accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  column->addWidget(ok);
  column->addWidget(cancel);

  auto* left = new QVBoxLayout;
  left->addWidget(text);
  left->addWidget(m_pList, 1);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left, 1);
  layout->addLayout(column);
  resize(520, 420);

  m_Model.Open();
  m_pList->Show(m_Model.Items(), -1);
  UpdateButtons();
}

// The command gets -1 when no row is selected. The row it returns is selected in the redrawn list;
// one outside the list leaves nothing selected.
void CReportTemplatesDialog::Run(int (CReportTemplatesModel::*command)(int)) {
  const int row = (m_Model.*command)(m_pList->Selected());
  m_pList->Show(m_Model.Items(), row);
  UpdateButtons();
}

// Runs at construction and after each command, not when the selection moves, so an enabled button
// does not prove that a row is selected.
void CReportTemplatesDialog::UpdateButtons() {
  for (QPushButton* b : m_pNewButtons) b->setEnabled(m_Model.AreNewButtonsEnabled());
  for (QPushButton* b : m_pEditButtons) b->setEnabled(m_Model.AreEditButtonsEnabled());
}
