/*
 * Supplies the contents of the journal list and the drawing of the device list, both reading
 * straight from the progress model. The journal keeps only a row count of its own, which moves
 * when Reset, Appended or FrontRemoved is called, so each change of the model's rows needs its
 * matching call, in the same order. The delegate paints whole cells itself and takes selection and
 * status from the model rather than from the view.
 */
#include "dialogs/poll_progress/detail/ProgressWidgets.h"

#include <QPainter>

#include "platform/qt/QtText.h"

namespace dlgqt {

CJournalItems::CJournalItems(const dlg::CProgressModel& model, QObject* parent)
    : QAbstractTableModel(parent), m_Model(model) {}

// A valid parent is a row of this flat table and has no children.
int CJournalItems::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_nRows; }

int CJournalItems::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant CJournalItems::data(const QModelIndex& index, int role) const {
  const auto& rows = m_Model.JournalRows();
  // Checked against the model's rows, not m_nRows, because the two can differ until the view has
  // been told of a change; a row the model lacks yields an empty value.
  if (!index.isValid() || index.row() >= static_cast<int>(rows.size())) return {};
  const dlg::JOURNAL_ROW& row = rows[static_cast<std::size_t>(index.row())];
  if (role == Qt::DisplayRole) return qtui::FromCp1251(index.column() == 0 ? row.time : row.text);
  if (role == Qt::TextAlignmentRole && index.column() == 0) return int(Qt::AlignCenter);
  return {};
}

QVariant CJournalItems::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return section == 0 ? QString::fromUtf8("Время") : QString::fromUtf8("Выполняемое действие");
}

void CJournalItems::Reset() {
  beginResetModel();
  m_nRows = static_cast<int>(m_Model.JournalRows().size());
  endResetModel();
}

// The new row's index is the old count: with 3 rows, row 3 is inserted. Qt requires the count to
// change between the begin and end calls.
void CJournalItems::Appended() {
  beginInsertRows({}, m_nRows, m_nRows);
  ++m_nRows;
  endInsertRows();
}

// Expects at least one counted row. The remaining rows each move up by one.
void CJournalItems::FrontRemoved() {
  beginRemoveRows({}, 0, 0);
  --m_nRows;
  endRemoveRows();
}

// The model and the picture are held by reference and must outlive the delegate.
CDeviceRowDelegate::CDeviceRowDelegate(const dlg::CProgressModel& model, const QPixmap& picture, int rowHeight,
                                       QObject* parent)
    : QStyledItemDelegate(parent), m_Model(model), m_Picture(picture), m_nRowHeight(rowHeight) {}

QSize CDeviceRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // The fixed height matches the one from which the window computes the list's height.
  return {QStyledItemDelegate::sizeHint(option, index).width(), m_nRowHeight};
}

void CDeviceRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const int row = index.row();
  if (row < 0 || row >= static_cast<int>(m_Model.Devices().size())) return;
  const QPalette& palette = option.palette;
  // The view's own selected state is not consulted, so a selected row looks ordinary while
  // highlighting is off.
  const bool selected = row == m_Model.Selected() && m_Model.IsHighlighting();
  const QColor background = palette.color(selected ? QPalette::Highlight : QPalette::Base);
  QColor text = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
  QString cell = index.data().toString();
  const int column = index.column();
  if (column == 2 && !selected) {
    const dlg::STATUS_COLOUR c = dlg::StatusColour(m_Model.Devices()[static_cast<std::size_t>(row)].status);
    if (!c.windowText) text = QColor(c.r, c.g, c.b);
  }
  const QRect r = option.rect;
  painter->save();
  painter->fillRect(r, background);
  painter->setPen(palette.color(QPalette::Mid));  // grid lines
  // Only the bottom and right edges are drawn, so neighbouring cells do not double their lines.
  painter->drawLine(r.bottomLeft(), r.bottomRight());
  painter->drawLine(r.topRight(), r.bottomRight());
  QRect textRect = r.adjusted(0, 0, -1, 0);
  if (column == 0) {
    const QPoint at = r.topLeft() + QPoint(2, 2);
    painter->drawPixmap(at, m_Picture);
    // The picture's two softened corners take the cell's own background.
    painter->setPen(background);
    // Offsets within the 16 x 16 picture: three pixels at the top right corner and three at the
    // bottom left.
    for (const QPoint p : {QPoint(15, 0), QPoint(14, 0), QPoint(15, 1), QPoint(0, 15), QPoint(0, 14), QPoint(1, 15)})
      painter->drawPoint(at + p);
    // Text starts right after the picture: its margin of 2 plus its width of 16.
    textRect.setLeft(r.left() + 2 + 16);
  }
  painter->setPen(text);
  painter->setFont(option.font);
  const Qt::Alignment align = (column == 2 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
  painter->drawText(textRect, static_cast<int>(align | Qt::TextSingleLine),
                    option.fontMetrics.elidedText(cell, Qt::ElideRight, textRect.width()));
  painter->restore();
}

QPixmap CalculatorPicture() {
  QPixmap picture(16, 16);
  // A new pixmap has undefined contents, so it is cleared before drawing.
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setPen(QColor(64, 64, 64));
  p.setBrush(QColor(200, 200, 190));
  // With a one-pixel pen the outline covers one pixel more each way, 14 x 16 in all, leaving
  // columns 0 and 15 transparent.
  p.drawRect(1, 0, 13, 15);
  p.fillRect(3, 2, 10, 4, QColor(40, 90, 60));
  // Three rows of three keys: y is 8, 10, 12 and x is 3, 6, 9.
  for (int y = 8; y <= 12; y += 2)
    for (int x = 3; x <= 11; x += 3) p.fillRect(x, y, 2, 1, QColor(50, 50, 50));
  return picture;
}

}  // namespace dlgqt
