/*
 * Shows template items in a table that is refilled whole on each Show. Row n is item n of the
 * vector, and Selected gives that same index back, so turning on sorting would break the match for
 * callers.
 */
#include "program/reports/qt/TemplateTable.h"

#include <QHeaderView>
#include <QSignalBlocker>

#include "platform/qt/DialogParts.h"
#include "platform/qt/QtText.h"
#include "platform/text/Cp1251.h"

CTemplateTable::CTemplateTable(int id, bool checkBoxes, QWidget* parent)
    : QTableWidget(0, 1, parent), m_bCheckBoxes(checkBoxes) {
  qtui::WithId(this, id);
  setHorizontalHeaderLabels({qtui::FromCp1251("Имена шаблонов"_cp)});
  horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(20);
  setShowGrid(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void CTemplateTable::Show(const std::vector<TEMPLATE_ITEM>& items, int selected) {
  // Setting ticks and items would emit itemChanged, which a listener would take for the user's
  // ticks.
  const QSignalBlocker block(this);
  setRowCount(static_cast<int>(items.size()));
  for (int row = 0; row < rowCount(); ++row) {
    auto* cell = new QTableWidgetItem(qtui::FromCp1251(items[row].strName));
    cell->setData(Qt::UserRole, items[row].wId);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_bCheckBoxes) {
      flags |= Qt::ItemIsUserCheckable;
      cell->setCheckState(items[row].bChecked ? Qt::Checked : Qt::Unchecked);
    }
    cell->setFlags(flags);
    // The table takes ownership of the cell and deletes the one that was there.
    setItem(row, 0, cell);
  }
  clearSelection();
  // With 3 items, rows 0 to 2 can be selected; 3 or -1 drops the current cell too.
  if (selected >= 0 && selected < rowCount()) {
    setCurrentCell(selected, 0);
    selectRow(selected);
  } else {
    setCurrentCell(-1, -1);
  }
}

int CTemplateTable::Selected() const {
  const auto rows = selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.constFirst().row();
}
