#pragma once
// The right pane of the main window: a report-style list of what the tree's selection shows, or one
// line of text when there is nothing to show. Monitoring draws its live values into it through the
// engine's list interface, on the user-interface thread.
#include <QTableView>

#include "program/engine/MonitorDisplay.h"
#include "program/shell/list/ListTableModel.h"

namespace shell {

class CDataListView : public QTableView, public engine::IDataListView {
public:
  explicit CDataListView(QWidget* parent = nullptr);

  // Deletes every row and column; extended style 0 none, 0x21 grid and full-row selection, 0x31 the
  // same with movable columns.
  void ClearList(DWORD extendedStyle);
  // One centred row across the whole width holding the text (CP1251), no title.
  void ShowMessage(const char* text) override;
  // The message shown now, empty when the list shows data (CP1251).
  std::string Message() const { return m_strMessage; }
  const CListTableModel& Model() const { return m_Model; }

  BOOL PrepareList() override;
  void InsertColumn(int index, const char* title, int align, int width) override;
  void DeleteColumn(int index) override;
  void SetHeaderOwnerDraw() override {}
  void InsertRow(int index) override;
  void SetItemText(int row, int column, const char* text) override;
  void DeleteRow(int index) override;
  void EnsureVisible(int row) override;
  int GetRowCount() override { return m_Model.rowCount(); }

  WORD m_wCounterId = 0;  // the calculator shown
  WORD m_wNode = 0;       // its metering node shown, 0-based
  BOOL m_bRangeChanged = FALSE;  // the next fill takes its dates from the top bar

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void FitMessageColumn();

  CListTableModel m_Model;
  std::string m_strMessage;
  bool m_bMessage = false;
};

}  // namespace shell
