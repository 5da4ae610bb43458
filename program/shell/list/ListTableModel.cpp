#include "program/shell/list/ListTableModel.h"

#include <algorithm>

namespace shell {

int CListTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_Rows.size());
}

int CListTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_Titles.size(); }

QVariant CListTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  if (role == Qt::DisplayRole) return Text(index.row(), index.column());
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(m_Align[index.column()] | Qt::AlignVCenter);
  return {};
}

QVariant CListTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= m_Titles.size()) return {};
  if (role == Qt::DisplayRole) return m_Titles[section];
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

int CListTableModel::InsertColumn(int index, const QString& title, Qt::Alignment align) {
  index = std::clamp(index, 0, static_cast<int>(m_Titles.size()));
  beginInsertColumns({}, index, index);
  m_Titles.insert(index, title);
  m_Align.insert(m_Align.begin() + index, align);
  for (QStringList& row : m_Rows)
    if (index <= row.size()) row.insert(index, QString());
  endInsertColumns();
  return index;
}

void CListTableModel::DeleteColumn(int index) {
  if (index < 0 || index >= m_Titles.size()) return;
  beginRemoveColumns({}, index, index);
  m_Titles.removeAt(index);
  m_Align.erase(m_Align.begin() + index);
  for (QStringList& row : m_Rows)
    if (index < row.size()) row.removeAt(index);
  endRemoveColumns();
}

int CListTableModel::InsertRow(int index) {
  index = std::clamp(index, 0, rowCount());
  beginInsertRows({}, index, index);
  m_Rows.insert(m_Rows.begin() + index, QStringList());
  endInsertRows();
  return index;
}

void CListTableModel::DeleteRow(int index) {
  if (index < 0 || index >= rowCount()) return;
  beginRemoveRows({}, index, index);
  m_Rows.erase(m_Rows.begin() + index);
  endRemoveRows();
}

void CListTableModel::SetText(int row, int column, const QString& text) {
  if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return;
  QStringList& cells = m_Rows[row];
  while (cells.size() <= column) cells.append(QString());
  cells[column] = text;
  emit dataChanged(index(row, column), index(row, column));
}

QString CListTableModel::Text(int row, int column) const {
  const QStringList& cells = m_Rows[row];
  return column < cells.size() ? cells[column] : QString();
}

}  // namespace shell
