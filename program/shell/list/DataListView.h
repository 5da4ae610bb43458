#pragma once
// The right pane of the main window: a report-style list of what the tree's selection shows, or one
// line of text when there is nothing to show. The rules are CDataList's; this maps them onto a table
// view over CListTableModel. The engine's live display draws into it through the same list
// operations, on the user-interface thread.
#include <QTableView>
#include <functional>

#include "program/shell/control/DataList.h"
#include "program/shell/list/DataListHeaderCtrl.h"
#include "program/shell/list/ListTableModel.h"

namespace shell {

class CDataListView : public QTableView, public CDataList {
public:
  explicit CDataListView(const DATA_LIST_PORTS& ports, QWidget* parent = nullptr);

  void ClearList(DWORD extendedStyle) override;
  // One centred row across the whole width holding the text (CP1251), no title.
  void ShowMessage(const char* text) override;
  // The message shown now, empty when the list shows data (CP1251).
  std::string Message() const { return m_strMessage; }
  const CListTableModel& Model() const { return m_Model; }
  CDataListHeaderCtrl* Header() const { return m_pHeader; }
  // The font of the rows now: the list's or the configuration's.
  WORD ListFontKind() const { return m_wFont; }

  void InsertColumn(int index, const char* title, int align, int width) override;
  void DeleteColumn(int index) override;
  void SetHeaderOwnerDraw() override { m_pHeader->SetOwnerDraw(); }
  void InsertRow(int index) override;
  void SetItemText(int row, int column, const char* text) override;
  void DeleteRow(int index) override;
  void EnsureVisible(int row) override;
  int GetRowCount() override { return m_Model.rowCount(); }

  // Called after every size change: the frame lays its bars out again.
  std::function<void()> onResized;

protected:
  void SetListFont(WORD font) override;
  void ShowGrid(std::vector<LIST_COLUMN> columns, std::vector<std::vector<std::string>> rows) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void FitMessageColumn();

  CListTableModel m_Model;
  CDataListHeaderCtrl* m_pHeader;
  std::string m_strMessage;
  bool m_bMessage = false;
  WORD m_wFont = FONT_LIST;
};

// The fonts of the list: "Tahoma" 14 pixels for the rows, "Courier New Cyr" 18 pixels for the
// configuration, with the metric-compatible Liberation faces where those are not installed.
QFont DataListFont(WORD kind);

}  // namespace shell
