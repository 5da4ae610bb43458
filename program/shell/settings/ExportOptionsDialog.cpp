/*
 * Shows the export model in widgets. A change of source, option or folder goes to the model first,
 * and Refresh then copies the model's whole state back into the widgets. The model thus stays the
 * one place that holds the state, and a change that touches other widgets, such as a new source
 * with its own folder, needs no code of its own.
 */
#include "program/shell/settings/ExportOptionsDialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "platform/text/Cp1251.h"
#include "program/shell/settings/DialogParts.h"

using namespace settingsui;

namespace {

struct OPTION_BOX {
  EXPORT_OPTION option;
  int id;
  const char* text;
};
// The order counts beyond the layout: Refresh enables the box at index 2 by the requisites option,
// so the labels entry has to stay last.
const OPTION_BOX kOptions[3] = {
    {EXPORT_OPTION_FORMATTED, 1143, "Макросы для форматирования отчетов"_cp},
    {EXPORT_OPTION_REQUISITES, 1144, "Реквизиты вычислителя"_cp},
    {EXPORT_OPTION_LABELS, 1145, "Наименования реквизитов"_cp},
};

}  // namespace

CExportOptionsDialog::CExportOptionsDialog(CExportOptionsModel& model, ISettingsHost& host, QWidget* parent)
    : QDialog(parent), m_Model(model), m_Host(host) {
  setWindowTitle(Text("Экспорт в Microsoft Excel"_cp));
  auto* source = new QGroupBox(Text("Источник данных"_cp), this);
  m_pPoll = WithId(new QRadioButton(Text("Данные опросов"_cp), source), 1043);
  m_pMonitor = WithId(new QRadioButton(Text("Данные мониторинга"_cp), source), 1044);
  auto* sourceLayout = new QVBoxLayout(source);
  sourceLayout->addWidget(m_pPoll);
  sourceLayout->addWidget(m_pMonitor);

  auto* options = new QGroupBox(Text("Добавить в файлы Microsoft Excel"_cp), this);
  auto* optionsLayout = new QVBoxLayout(options);
  for (int i = 0; i < 3; ++i) {
    m_pOptions[i] = WithId(new QCheckBox(Text(kOptions[i].text), options), kOptions[i].id);
    optionsLayout->addWidget(m_pOptions[i]);
    // The option is captured by value, because the loop variable is gone when a click arrives.
    connect(m_pOptions[i], &QCheckBox::toggled, this, [this, option = kOptions[i].option](bool on) {
      m_Model.SetOption(option, on);
      Refresh();
    });
  }

  m_pFolderGroup = WithId(new QGroupBox(this), 1047);
  m_pFolder = WithId(new QLineEdit(m_pFolderGroup), 1046);
  m_pFolder->setReadOnly(true);
  m_pFolder->setMinimumWidth(360);
  auto* change = WithId(new QPushButton(Text("Изменить..."_cp), m_pFolderGroup), 1045);
  // Qt makes push buttons in a dialog auto-default, so without this Enter could open the folder
  // browser.
  change->setAutoDefault(false);
  auto* folderLayout = new QHBoxLayout(m_pFolderGroup);
  folderLayout->addWidget(m_pFolder, 1);
  folderLayout->addWidget(change);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(source);
  layout->addWidget(options);
  layout->addWidget(m_pFolderGroup);
  layout->addLayout(OkCancelRow(this, QStringLiteral("OK"), [this] {
    if (m_Model.Ok(m_Host)) accept();
  }));

  connect(m_pPoll, &QRadioButton::toggled, this, [this](bool on) {
    // A switch of source toggles both buttons, one off and one on. Only the one going on sets the
    // source, so the model changes once.
    if (!on) return;
    m_Model.SetSource(CExportOptionsModel::SOURCE_POLL);
    Refresh();
  });
  connect(m_pMonitor, &QRadioButton::toggled, this, [this](bool on) {
    if (!on) return;
    m_Model.SetSource(CExportOptionsModel::SOURCE_MONITOR);
    Refresh();
  });
  connect(change, &QPushButton::clicked, this, [this] {
    m_Model.ChooseFolder(m_Host);
    Refresh();
  });
  // No widget has had its state set so far; this first call fills them from the model.
  Refresh();
}

void CExportOptionsDialog::Refresh() {
  // setChecked emits toggled when the state changes, which would set the model and enter Refresh
  // again from within. The blockers hold the signals back until the array goes out of scope.
  const QSignalBlocker blockers[] = {QSignalBlocker(m_pPoll), QSignalBlocker(m_pMonitor), QSignalBlocker(m_pOptions[0]),
                                     QSignalBlocker(m_pOptions[1]), QSignalBlocker(m_pOptions[2])};
  m_pPoll->setChecked(m_Model.Source() == CExportOptionsModel::SOURCE_POLL);
  m_pMonitor->setChecked(m_Model.Source() == CExportOptionsModel::SOURCE_MONITOR);
  for (int i = 0; i < 3; ++i) m_pOptions[i]->setChecked(m_Model.Option(kOptions[i].option));
  // The box is greyed but keeps its check, so switching the requisites off and on again brings the
  // earlier choice back.
  m_pOptions[2]->setEnabled(m_Model.RequisiteNamesEnabled());
  m_pFolderGroup->setTitle(Text(m_Model.FolderTitle()));
  m_pFolder->setText(Text(m_Model.Folder().c_str()));
  // A path wider than the edit then shows its beginning.
  m_pFolder->setCursorPosition(0);
}
