/*
 * Shows the monitoring settings model as check boxes and a table, and writes each edit to the
 * model as soon as the widget reports it. Table row r stands for model row r, so adding and
 * removing must change both sides together. The handlers find their row when they fire, because
 * removals shift the rows below. OK asks the model to check the whole list and closes the dialog
 * if it passes. Cancel closes it without undoing edits already in the model.
 */
#include "platform/watch_settings/detail/WatchSettingsWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/qt/DialogParts.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/QtText.h"
#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"

namespace watchsettings {
namespace {

constexpr int kColumnQuantity = 0;
// Indexed by table column. Column 0 holds the quantity and has no flag, so its entry is a
// placeholder that keeps columns 1 to 3 aligned.
constexpr WORD kFlagOfColumn[] = {0, kFlagShow, kFlagStore, kFlagLatest};

// For the UTF-8 literals of this window. Texts from the model are CP1251 and go through
// qtui::FromCp1251 instead.
QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

// The model is held by reference and must outlive the window. The controls are built first, since
// filling the table and updating the buttons use their pointers.
CWatchSettingsWindow::CWatchSettingsWindow(CWatchSettingsModel& model, QWidget* parent)
    : QDialog(parent), m_Model(model) {
  setWindowTitle(Text("Параметры мониторинга"));
  BuildControls();
  FillTable();
  UpdateButtons();
}

void CWatchSettingsWindow::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  m_pEnabled = new QCheckBox(Text("Мониторинг разрешен"), this);
  qtui::WithId(m_pEnabled, 1001);
  // Set before the signal is connected, so showing the initial state does not write to the model.
  // The node and flag boxes follow the same order.
  m_pEnabled->setChecked(m_Model.IsEnabled());
  connect(m_pEnabled, &QCheckBox::toggled, this, [this](bool on) { m_Model.SetEnabled(on); });
  layout->addWidget(m_pEnabled);

  if (m_Model.NodeCount() > 0) {
    auto* nodes = new QGroupBox(Text("Узлы учета"), this);
    auto* grid = new QGridLayout(nodes);
    for (int i = 0; i < m_Model.NodeCount(); ++i) {
      // The label counts from 1, while the control id and the model index count from 0: node 0 is
      // shown as 1 and has id 1100.
      auto* box = new QCheckBox(qtui::FromCp1251(cnum::Format("%s %d", "Узел учета"_cp, i + 1)), nodes);
      qtui::WithId(box, 1100 + i);
      box->setChecked(m_Model.IsNodeChecked(i));
      connect(box, &QCheckBox::toggled, this, [this, i](bool on) { m_Model.SetNodeChecked(i, on); });
      grid->addWidget(box, i / 4, i % 4);
      m_NodeBoxes.push_back(box);
    }
    layout->addWidget(nodes);
  }

  m_pTable = new QTableWidget(0, 4, this);
  qtui::WithId(m_pTable, 1002);
  m_pTable->setHorizontalHeaderLabels(
      {Text("Параметр"), Text("Дисплей"), Text("Запись в архив"), Text("Последнее значение")});
  m_pTable->horizontalHeader()->setSectionResizeMode(kColumnQuantity, QHeaderView::Stretch);
  for (int c = 1; c < 4; ++c) m_pTable->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
  m_pTable->verticalHeader()->setVisible(false);
  // A highlighted title turns bold and no longer fits the width taken for it.
  m_pTable->horizontalHeader()->setHighlightSections(false);
  m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_pTable->setSelectionMode(QAbstractItemView::SingleSelection);
  connect(m_pTable, &QTableWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  layout->addWidget(m_pTable, 1);

  auto* rowButtons = new QHBoxLayout;
  m_pAdd = new QPushButton(Text("Добавить"), this);
  qtui::WithId(m_pAdd, 1003);
  m_pRemove = new QPushButton(Text("Удалить"), this);
  qtui::WithId(m_pRemove, 1004);
  connect(m_pAdd, &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(m_pRemove, &QPushButton::clicked, this, [this] { OnRemove(); });
  rowButtons->addWidget(m_pAdd);
  rowButtons->addWidget(m_pRemove);
  rowButtons->addStretch();
  layout->addLayout(rowButtons);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(Text("OK"), QDialogButtonBox::AcceptRole);
  qtui::WithId(ok, 1);
  ok->setDefault(true);
  QPushButton* cancel = buttons->addButton(Text("Отмена"), QDialogButtonBox::RejectRole);
  qtui::WithId(cancel, 2);
  // accept is virtual, so this connection reaches the override below and its check, although it
  // names QDialog.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(640, 520);
}

void CWatchSettingsWindow::FillTable() {
  // The rows must exist before FillRow places widgets in them.
  m_pTable->setRowCount(static_cast<int>(m_Model.Rows().size()));
  for (int r = 0; r < m_pTable->rowCount(); ++r) FillRow(r);
}

// Expects the row to exist in both the model and the table. The widgets are created here and
// handed to the table, which deletes them with the row.
void CWatchSettingsWindow::FillRow(int row) {
  const WATCH_ROW& entry = m_Model.Rows()[static_cast<std::size_t>(row)];
  auto* combo = new QComboBox(m_pTable);
  const auto& quantities = SelectableQuantities();
  int current = -1;
  for (std::size_t i = 0; i < quantities.size(); ++i) {
    // The item carries its position in SelectableQuantities, which the handler below uses to find
    // the quantity again.
    combo->addItem(qtui::FromCp1251(QuantityTitle(quantities[i])), static_cast<int>(i));
    if (quantities[i] == entry.Quantity) current = static_cast<int>(i);
  }
  if (current < 0) {
    // A stored entry the list does not offer stays as it is until the user picks another.
    combo->addItem(qtui::FromCp1251(QuantityTitle(entry.Quantity)), -1);
    current = combo->count() - 1;
  }
  combo->setCurrentIndex(current);
  // activated fires for a user's choice and not for setCurrentIndex. The row is looked up from the
  // combo's position because a captured number would go stale: after row 2 is removed, the widgets
  // of row 3 stand in row 2.
  connect(combo, &QComboBox::activated, this, [this, combo](int index) {
    const int row = m_pTable->indexAt(combo->pos()).row();
    const int which = combo->itemData(index).toInt();
    if (row >= 0 && which >= 0) m_Model.SetRowQuantity(static_cast<std::size_t>(row), SelectableQuantities()[which]);
  });
  m_pTable->setCellWidget(row, kColumnQuantity, combo);
  for (int c = 1; c < 4; ++c) {
    // The box sits in a container so that it can be centred. The handler must use the container's
    // position, as the box's own is relative to the container and would not identify the row.
    auto* cell = new QWidget(m_pTable);
    auto* box = new QCheckBox(cell);
    auto* centre = new QHBoxLayout(cell);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(box, 0, Qt::AlignCenter);
    // Flags of 5 tick columns 1 and 3, whose values are 1 and 4.
    box->setChecked((entry.wFlags & kFlagOfColumn[c]) != 0);
    connect(box, &QCheckBox::toggled, this, [this, cell, c](bool on) {
      const int row = m_pTable->indexAt(cell->pos()).row();
      if (row >= 0) m_Model.SetRowFlag(static_cast<std::size_t>(row), kFlagOfColumn[c], on);
    });
    m_pTable->setCellWidget(row, c, cell);
  }
}

void CWatchSettingsWindow::UpdateButtons() {
  m_pAdd->setEnabled(m_Model.CanAddRow());
  m_pRemove->setEnabled(m_pTable->currentRow() >= 0);
}

void CWatchSettingsWindow::OnAdd() {
  // The model grows first, because FillRow reads the new entry from it. At the row limit it
  // refuses and the table stays as it is.
  if (!m_Model.AddRow()) return;
  const int row = m_pTable->rowCount();
  m_pTable->insertRow(row);
  FillRow(row);
  m_pTable->setCurrentCell(row, kColumnQuantity);
  UpdateButtons();
}

void CWatchSettingsWindow::OnRemove() {
  const int row = m_pTable->currentRow();
  // The model row goes first, so a selection signal raised by removeRow already sees the shorter
  // list.
  if (row < 0 || !m_Model.RemoveRow(static_cast<std::size_t>(row))) return;
  m_pTable->removeRow(row);
  UpdateButtons();
}

void CWatchSettingsWindow::accept() {
  WATCH_MESSAGE message;
  // Null outputs make this a check alone: the packed record is not taken here.
  if (!m_Model.Accept(nullptr, nullptr, &message)) {
    qtui::MessageBox(message.text.c_str(), message.caption.c_str(), message.type, this);
    return;  // an invalid entry keeps the dialog open
  }
  QDialog::accept();
}

}  // namespace watchsettings
