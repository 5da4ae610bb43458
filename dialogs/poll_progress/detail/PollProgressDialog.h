#pragma once
// The progress window (dialog 1000): a modeless window without owner that shows the progress model
// and hands the user's actions to it. It belongs to the GUI thread; engine calls reach it through
// Calls(), which queues a worker's call and drains the queue on the GUI thread.
#include <QDialog>
#include <QPixmap>
#include <QTimer>

#include "dialogs/poll_progress/ProgressCalls.h"
#include "dialogs/poll_progress/ProgressModel.h"

class QLabel;
class QProgressBar;
class QTreeView;
class QTreeWidget;

namespace dlgqt {
class CJournalItems;
}

class CPollProgressDialog : public QDialog, private dlg::IProgressView {
public:
  // Made on the GUI thread, hidden and centred on the screen.
  CPollProgressDialog(const char* caption, DWORD mode);
  ~CPollProgressDialog() override;

  dlg::CProgressCalls& Calls() { return m_Calls; }
  const dlg::CProgressModel& Model() const { return m_Model; }
  QTreeWidget* List() const { return m_pList; }
  QTreeView* JournalView() const { return m_pJournal; }
  // The height of one row of the calculator list, by which the window shrinks per missing row.
  int RowHeight() const { return m_nRowHeight; }
  const QPixmap& CalculatorPicture() const { return m_Picture; }

protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;

private:
  void ListReset() override;
  void RowChanged(int row) override;
  void JournalReset() override;
  void JournalAppended() override;
  void JournalFrontRemoved() override;
  void StateChanged() override;

  void BuildWidgets();
  void ApplySizing();
  void ApplyVisibility();
  void SyncSelection();

  dlg::CProgressModel m_Model;
  dlg::CProgressCalls m_Calls;
  QTreeWidget* m_pList = nullptr;
  QTreeView* m_pJournal = nullptr;
  dlgqt::CJournalItems* m_pJournalItems = nullptr;
  QProgressBar* m_pRunningBar = nullptr;
  QProgressBar* m_pResponseBar = nullptr;
  QLabel* m_pRunningLabel = nullptr;
  QTimer m_Timer;
  QPixmap m_Picture;
  int m_nRowHeight = 20;
  int m_nListHeight = 0;  // for ten rows
  int m_nAppliedShrink = 0;
  bool m_bAppliedVisible = false;
  bool m_bAppliedMinimized = false;
  bool m_bScrollPending = false;
};
