/*
 * Stores a grid of CP1251 strings and serves it to a Qt view, converting a text to QString when
 * the view asks for it. Titles and alignments are parallel arrays that change together, while a
 * row may hold fewer cells than there are columns and reads as empty past its end. Every change of
 * structure runs between the matching begin and end calls of QAbstractTableModel, so that attached
 * views keep their indexes and selection in step. Positions for insertion are clamped, and
 * deletions or cell writes outside the grid do nothing.
 */
#include "program/shell/list/ListTableModel.h"

#include <algorithm>

#include "platform/qt/QtText.h"

namespace shell {

int CListTableModel::rowCount(const QModelIndex& parent) const {
  // A table has no children: a valid parent is a cell, and answering with the full count there
  // would describe a tree.
  return parent.isValid() ? 0 : static_cast<int>(m_Rows.size());
}

int CListTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_Titles.size());
}

QVariant CListTableModel::data(const QModelIndex& index, int role) const {
  // This check also protects the unchecked m_Align lookup below; a row that is too short is dealt
  // with by Text.
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  if (role == Qt::DisplayRole) return qtui::FromCp1251(Text(index.row(), index.column()));
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(m_Align[index.column()] | Qt::AlignVCenter);
  return {};
}

QVariant CListTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  if (role == Qt::DisplayRole) return qtui::FromCp1251(m_Titles[section]);
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
  return {};
}

void CListTableModel::Clear() {
  beginResetModel();
  m_Titles.clear();
  m_Align.clear();
  m_Rows.clear();
  endResetModel();
}

void CListTableModel::SetGrid(std::vector<std::string> titles, std::vector<Qt::Alignment> align,
                              std::vector<std::vector<std::string>> rows) {
  beginResetModel();
  m_Titles = std::move(titles);
  m_Align = std::move(align);
  // Callers may give fewer alignments than titles: three titles with one alignment get two
  // left-aligned entries added, and extra alignments are dropped. data indexes m_Align by column
  // and relies on the equal length.
  m_Align.resize(m_Titles.size(), Qt::AlignLeft);
  m_Rows = std::move(rows);
  endResetModel();
}

int CListTableModel::InsertColumn(int index, const std::string& title, Qt::Alignment align) {
  // Clamping comes before beginInsertColumns because the views must be told the position really
  // used: with 3 columns, index 10 becomes 3 and appends.
  index = std::clamp(index, 0, columnCount());
  beginInsertColumns({}, index, index);
  m_Titles.insert(m_Titles.begin() + index, title);
  m_Align.insert(m_Align.begin() + index, align);
  // A row shorter than index is left alone, since its missing cells already read as empty. A row
  // with 1 cell is unchanged by an insertion at 3, but one at 0 moves its cell to column 1.
  for (auto& row : m_Rows)
    if (index <= static_cast<int>(row.size())) row.insert(row.begin() + index, std::string());
  endInsertColumns();
  return index;
}

void CListTableModel::DeleteColumn(int index) {
  if (index < 0 || index >= columnCount()) return;
  beginRemoveColumns({}, index, index);
  m_Titles.erase(m_Titles.begin() + index);
  m_Align.erase(m_Align.begin() + index);
  for (auto& row : m_Rows)
    if (index < static_cast<int>(row.size())) row.erase(row.begin() + index);
  endRemoveColumns();
}

int CListTableModel::InsertRow(int index) {
  index = std::clamp(index, 0, rowCount());
  beginInsertRows({}, index, index);
  // The new row starts with no cells at all; SetText lengthens it when a cell is written.
  m_Rows.insert(m_Rows.begin() + index, std::vector<std::string>());
  endInsertRows();
  return index;
}

void CListTableModel::DeleteRow(int index) {
  if (index < 0 || index >= rowCount()) return;
  beginRemoveRows({}, index, index);
  m_Rows.erase(m_Rows.begin() + index);
  endRemoveRows();
}

void CListTableModel::SetText(int row, int column, const std::string& text) {
  if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return;
  auto& cells = m_Rows[row];
  // Writing column 2 of an empty row makes three cells, the first two of them empty.
  if (static_cast<int>(cells.size()) <= column) cells.resize(column + 1);
  cells[column] = text;
  emit dataChanged(index(row, column), index(row, column));
}

std::string CListTableModel::Text(int row, int column) const {
  if (row < 0 || row >= rowCount() || column < 0) return {};
  const auto& cells = m_Rows[row];
  return column < static_cast<int>(cells.size()) ? cells[column] : std::string();
}

std::string CListTableModel::Title(int column) const {
  return column >= 0 && column < columnCount() ? m_Titles[column] : std::string();
}

Qt::Alignment CListTableModel::Alignment(int column) const {
  return column >= 0 && column < columnCount() ? m_Align[column] : Qt::Alignment(Qt::AlignLeft);
}

}  // namespace shell
