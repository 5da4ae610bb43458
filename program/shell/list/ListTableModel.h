#pragma once
// The data list's rows and columns: texts (CP1251, turned into QString only when a cell is drawn),
// column titles and alignments. A whole grid comes in at once; the live display edits it through
// the list operations (insert and delete columns and rows, set a cell).
#include <QAbstractTableModel>
#include <string>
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
  // Titles and alignments of the columns, and the rows (each as many cells as there are titles).
  void SetGrid(std::vector<std::string> titles, std::vector<Qt::Alignment> align,
               std::vector<std::vector<std::string>> rows);
  // Index past the end appends. Returns the index used.
  int InsertColumn(int index, const std::string& title, Qt::Alignment align);
  void DeleteColumn(int index);
  int InsertRow(int index);
  void DeleteRow(int index);
  void SetText(int row, int column, const std::string& text);
  // CP1251; empty outside the grid.
  std::string Text(int row, int column) const;
  std::string Title(int column) const;
  Qt::Alignment Alignment(int column) const;

private:
  std::vector<std::string> m_Titles;
  std::vector<Qt::Alignment> m_Align;
  std::vector<std::vector<std::string>> m_Rows;
};

}  // namespace shell
