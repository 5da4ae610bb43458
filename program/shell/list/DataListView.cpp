/*
 * Shows either a grid of data or a single message in a table view, both through the same model.
 * ClearList resets the view and sets its style; a grid then comes whole from ShowGrid or piece by
 * piece from InsertColumn, InsertRow and SetItemText. A message is a grid of one cell with the
 * header hidden, and m_bMessage keeps its column fitted to the view until a grid replaces it.
 */
#include "program/shell/list/DataListView.h"

#include <QHeaderView>

#include "platform/qt/QtText.h"

namespace shell {
namespace {

constexpr DWORD kGridLines = 0x1;
constexpr DWORD kMovableColumns = 0x10;
constexpr DWORD kFullRowSelect = 0x20;
// Rows are the font's height and this much.
constexpr int kRowPadding = 4;

Qt::Alignment AlignmentOf(int align) {
  switch (align) {
    case engine::IDataListView::ALIGN_RIGHT: return Qt::AlignRight;
    case engine::IDataListView::ALIGN_CENTER: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
  }
}

}  // namespace

// Sizes are in pixels, so they do not change with the screen's resolution setting. The families
// are tried in order, and the later ones serve systems that lack the first.
QFont DataListFont(WORD kind) {
  QFont font;
  if (kind == FONT_CONFIGURATION) {
    font.setFamilies(
        {QStringLiteral("Courier New Cyr"), QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")});
    font.setPixelSize(18);
  } else {
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans")});
    font.setPixelSize(14);
  }
  font.setWeight(QFont::Normal);
  return font;
}

CDataListView::CDataListView(const DATA_LIST_PORTS& ports, QWidget* parent)
    : QTableView(parent), CDataList(ports), m_pHeader(new CDataListHeaderCtrl(this)) {
  setObjectName(QStringLiteral("dataList"));
  setHorizontalHeader(m_pHeader);
  setModel(&m_Model);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
  verticalHeader()->hide();
  // Every row is as high as the others: a year of hourly rows is never measured row by row.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  SetListFont(FONT_LIST);
  ClearList(kListNoStyle);
}

// The header's window font is made one pixel larger while its titles are drawn in the list's own
// size: 14 for the list gives 15 for the header. The row height is derived from the font, so it
// must be set again with each change.
void CDataListView::SetListFont(WORD kind) {
  m_wFont = kind;
  const QFont font = DataListFont(kind);
  setFont(font);
  QFont larger = font;
  larger.setPixelSize(font.pixelSize() + 1);
  m_pHeader->setFont(larger);
  m_pHeader->SetDrawFont(font);
  verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + kRowPadding);
}

// The style's bits set the grid lines, the movable columns and the selection of whole rows. A
// style of 0x21 gives grid lines and full rows with fixed columns.
void CDataListView::ClearList(DWORD style) {
  m_strMessage.clear();
  m_bMessage = false;
  m_Model.Clear();
  m_pHeader->ResetOwnerDraw();
  setShowGrid(style & kGridLines);
  setSelectionBehavior(style & kFullRowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
  m_pHeader->setSectionsMovable(style & kMovableColumns);
  m_pHeader->show();
}

void CDataListView::ShowMessage(const char* text) {
  ClearList(kListNoStyle);
  m_strMessage = text ? text : "";
  m_Model.InsertColumn(0, std::string(), Qt::AlignHCenter);
  m_Model.InsertRow(0);
  m_Model.SetText(0, 0, m_strMessage);
  // Set after ClearList, which resets it, and before FitMessageColumn, which does nothing without
  // it.
  m_bMessage = true;
  m_pHeader->hide();
  FitMessageColumn();
}

void CDataListView::FitMessageColumn() {
  // The column is one pixel narrower than the view, so a view of 400 gives 399; max keeps the
  // width positive in a very small window.
  if (m_bMessage) setColumnWidth(0, std::max(1, viewport()->width() - 1));
}

void CDataListView::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  FitMessageColumn();
  if (onResized) onResized();
}

// Replaces columns and rows in one model call. The grid lines, selection mode and owner-draw mark
// stay as the last ClearList or later calls left them.
void CDataListView::ShowGrid(std::vector<LIST_COLUMN> columns, std::vector<std::vector<std::string>> rows) {
  m_strMessage.clear();
  m_bMessage = false;
  std::vector<std::string> titles;
  std::vector<Qt::Alignment> align;
  std::vector<int> widths;
  for (LIST_COLUMN& c : columns) {
    titles.push_back(std::move(c.title));
    align.push_back(AlignmentOf(c.align));
    widths.push_back(c.width);
  }
  m_Model.SetGrid(std::move(titles), std::move(align), std::move(rows));
  // Widths are applied after SetGrid because the header's sections must exist before they can be
  // sized.
  for (std::size_t i = 0; i < widths.size(); ++i) setColumnWidth(static_cast<int>(i), widths[i]);
  m_pHeader->show();
}

void CDataListView::InsertColumn(int index, const char* title, int align, int width) {
  m_strMessage.clear();
  m_bMessage = false;
  m_pHeader->show();
  const int at = m_Model.InsertColumn(index, title ? title : "", AlignmentOf(align));
  // A width of -1 fits the column to its title, as the list control does.
  const int fitted = m_pHeader->fontMetrics().horizontalAdvance(qtui::FromCp1251(title ? title : "")) + 2 * kRowPadding;
  // The width goes to the position the model returned, not to the index asked for. A title 60
  // pixels wide is fitted to 68, and any negative width is treated like -1.
  setColumnWidth(at, width >= 0 ? width : fitted);
}

void CDataListView::DeleteColumn(int index) { m_Model.DeleteColumn(index); }

void CDataListView::InsertRow(int index) { m_Model.InsertRow(index); }

void CDataListView::SetItemText(int row, int column, const char* text) {
  m_Model.SetText(row, column, text ? text : "");
}

void CDataListView::DeleteRow(int index) { m_Model.DeleteRow(index); }

void CDataListView::EnsureVisible(int row) {
  // A row outside the model, as in an empty list, is ignored.
  if (row >= 0 && row < m_Model.rowCount()) scrollTo(m_Model.index(row, 0));
}

}  // namespace shell
