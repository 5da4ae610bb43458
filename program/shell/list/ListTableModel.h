#pragma once
// The data list's rows and columns: texts, column titles and alignments. The list view edits it
// through the list operations (insert and delete columns and rows, set a cell).
#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

namespace shell {

class CListTableModel : public QAbstractTableModel {
public:
  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  void Clear();
  // Index past the end appends. Returns the index used.
  int InsertColumn(int index, const QString& title, Qt::Alignment align);
  void DeleteColumn(int index);
  int InsertRow(int index);
  void DeleteRow(int index);
  void SetText(int row, int column, const QString& text);
  QString Text(int row, int column) const;

private:
  QStringList m_Titles;
  std::vector<Qt::Alignment> m_Align;
  std::vector<QStringList> m_Rows;
};

}  // namespace shell
