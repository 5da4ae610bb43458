#pragma once
// The pieces of the progress window's two lists: the journal rows as an item model over the
// progress model, and the delegate that draws the calculator rows with their status colours.
#include <QAbstractTableModel>
#include <QStyledItemDelegate>

#include "dialogs/poll_progress/ProgressModel.h"

namespace dlgqt {

// The journal list's rows; the progress model holds them, this only counts what the view was told.
class CJournalItems : public QAbstractTableModel {
public:
  CJournalItems(const dlg::CProgressModel& model, QObject* parent);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  void Reset();
  void Appended();
  void FrontRemoved();

private:
  const dlg::CProgressModel& m_Model;
  int m_nRows = 0;
};

// Draws a calculator row: the selected row in the highlight colours while highlighting is on,
// otherwise the status cell in its status colour; the name cell starts with the calculator picture.
class CDeviceRowDelegate : public QStyledItemDelegate {
public:
  CDeviceRowDelegate(const dlg::CProgressModel& model, const QPixmap& picture, int rowHeight, QObject* parent);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
  const dlg::CProgressModel& m_Model;
  const QPixmap& m_Picture;
  int m_nRowHeight;
};

// A 16 x 16 calculator; the list softens two of its corners as it draws it.
QPixmap CalculatorPicture();

}  // namespace dlgqt
