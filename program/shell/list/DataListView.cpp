#include "program/shell/list/DataListView.h"

#include <QHeaderView>

#include "platform/qt/QtText.h"

namespace shell {
namespace {

constexpr DWORD kGridLines = 0x1;
constexpr DWORD kFullRowSelect = 0x20;
constexpr DWORD kMovableColumns = 0x10;

Qt::Alignment AlignmentOf(int align) {
  switch (align) {
    case engine::IDataListView::ALIGN_RIGHT: return Qt::AlignRight;
    case engine::IDataListView::ALIGN_CENTER: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
  }
}

}  // namespace

CDataListView::CDataListView(QWidget* parent) : QTableView(parent) {
  setModel(&m_Model);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  horizontalHeader()->setHighlightSections(false);
  ClearList(0);
}

void CDataListView::ClearList(DWORD style) {
  m_strMessage.clear();
  m_bMessage = false;
  m_Model.Clear();
  setShowGrid(style & kGridLines);
  setSelectionBehavior(style & kFullRowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
  horizontalHeader()->setSectionsMovable(style & kMovableColumns);
  horizontalHeader()->show();
}

BOOL CDataListView::PrepareList() {
  ClearList(0x31);
  return TRUE;
}

void CDataListView::ShowMessage(const char* text) {
  ClearList(0);
  m_Model.InsertColumn(0, QString(), Qt::AlignHCenter);
  m_Model.InsertRow(0);
  m_Model.SetText(0, 0, qtui::FromCp1251(text ? text : ""));
  m_strMessage = text ? text : "";
  m_bMessage = true;
  horizontalHeader()->hide();
  FitMessageColumn();
}

void CDataListView::FitMessageColumn() {
  if (m_bMessage) setColumnWidth(0, std::max(1, viewport()->width() - 1));
}

void CDataListView::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  FitMessageColumn();
}

void CDataListView::InsertColumn(int index, const char* title, int align, int width) {
  m_strMessage.clear();
  m_bMessage = false;
  horizontalHeader()->show();
  const int at = m_Model.InsertColumn(index, qtui::FromCp1251(title ? title : ""), AlignmentOf(align));
  setColumnWidth(at, width);
}

void CDataListView::DeleteColumn(int index) { m_Model.DeleteColumn(index); }

void CDataListView::InsertRow(int index) { m_Model.InsertRow(index); }

void CDataListView::SetItemText(int row, int column, const char* text) {
  m_Model.SetText(row, column, qtui::FromCp1251(text ? text : ""));
}

void CDataListView::DeleteRow(int index) { m_Model.DeleteRow(index); }

void CDataListView::EnsureVisible(int row) {
  if (row >= 0 && row < m_Model.rowCount()) scrollTo(m_Model.index(row, 0));
}

}  // namespace shell
