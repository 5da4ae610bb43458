#pragma once
// The progress window of one poll or monitoring run, without a window: the table of calculators with
// their statuses, the journal and its history, sorting, the journal mode, the running indicator and
// the sizing rule. It lives on the thread that owns the window; workers reach it through the queue
// of ProgressCalls. Texts are CP1251.
#include <deque>
#include <string>
#include <vector>

#include "dialogs/common/DialogModel.h"
#include "include/ProgressWindow.h"

namespace dlg {

struct PROGRESS_DEVICE {
  std::string name;
  std::string group;
  WORD id = 0;
  WORD type = 0;  // kept, not used
  WORD status = 0;
  WORD requests = 0;  // not displayed
  WORD responses = 0;
};

struct JOURNAL_RECORD {
  WORD id = 0;  // 0: a line of no calculator
  SYSTEMTIME time{};
  std::string full;
  std::string shortText;  // without the calculator's designation
};

// One row of the journal list: "hh:mm:ss" and the full or the short text.
struct JOURNAL_ROW {
  std::string time;
  std::string text;
};

struct STATUS_COLOUR {
  bool windowText;  // the system's window text colour; else r, g, b
  BYTE r, g, b;
};
std::string StatusText(WORD status);
STATUS_COLOUR StatusColour(WORD status);
// The short text of a calculator's journal line.
std::string ShortJournalText(const std::string& text);

// What changed, so that a window redraws only that.
class IProgressView {
public:
  virtual ~IProgressView() = default;
  virtual void ListReset() = 0;            // every row of the calculator list anew
  virtual void RowChanged(int row) = 0;    // one row's status cell
  virtual void JournalReset() = 0;         // every journal row anew
  virtual void JournalAppended() = 0;      // one row at the end, to scroll into view
  virtual void JournalFrontRemoved() = 0;  // the first row deleted
  virtual void StateChanged() = 0;         // labels, bars, controls, selection, visibility, sizing
};

class CProgressModel : public CDialogModel {
public:
  static constexpr int kBarRange = 50;
  static constexpr int kListRows = 10;  // rows the calculator list is laid out for
  static constexpr int kNameColumn = 390, kGroupColumn = 200, kStatusColumn = 150;

  // caption NULL: empty. mode: engine::PROGRESS_MODE_AUTOMATIC, PROGRESS_MODE_MONITORING.
  CProgressModel(const char* caption, DWORD mode);
  void SetView(IProgressView* view) { m_pView = view; }

  // The calls of engine::IProgressWindow, on the owning thread.
  void Reset();
  int Init(DWORD count, const WORD* ids, const WORD* types, const char* const* names, const char* const* groups);
  int ShowWindow(long nCmdShow);
  int IsWindowVisible() const { return m_bVisible; }
  void EnableSurveyIndication(int enable);
  void SetStatus(WORD id, WORD status);
  void ShowQuery(WORD id);
  void ShowResponse(WORD id);
  void AddString(WORD id, const SYSTEMTIME& time, const std::string& text);
  void ResetStatus();

  // The user: a row of the calculator list selected (-1: the selection lost without a new one), the
  // close box or Escape, a tick of the indicator's timer.
  void SelectRow(int row);
  void RequestClose(const Ask& ask);
  void Tick();

  bool IsMonitoring() const { return (m_dwMode & engine::PROGRESS_MODE_MONITORING) != 0; }
  const std::vector<PROGRESS_DEVICE>& Devices() const { return m_Devices; }
  const std::deque<JOURNAL_RECORD>& Journal() const { return m_Journal; }
  const std::deque<JOURNAL_ROW>& JournalRows() const { return m_JournalRows; }
  // The cells of a calculator row as shown: " " + name, " " + group, the status text.
  std::string NameCell(int row) const { return " " + m_Devices.at(static_cast<std::size_t>(row)).name; }
  std::string GroupCell(int row) const { return " " + m_Devices.at(static_cast<std::size_t>(row)).group; }
  int SortBy() const { return m_nSortBy; }
  bool IsRunning() const { return m_bRunning; }
  bool IsJournalAll() const { return m_bJournalAll; }
  // The selected row, which the list also draws as selected while highlighting is on; -1 none.
  int Selected() const { return m_nSelected; }
  bool IsHighlighting() const { return m_bHighlight; }
  bool IsMinimized() const { return m_bMinimized; }
  int RunningBar() const { return m_nRunningBar; }
  int ResponseBar() const { return m_nResponseBar; }
  // The limit of journal lines; 0 none.
  std::size_t JournalLimit() const;
  // Sizing after Init: rows the list is shorter than kListRows, and the width of the name column.
  int ShrinkRows() const { return m_nShrinkRows; }
  int NameColumnWidth() const { return m_nNameWidth; }

private:
  void Changed(int id) override;
  void Sort(int criterion);
  void RebuildJournal(int row);
  void ApplyStatus(int row, WORD status);
  int RowOf(WORD id) const;
  void SetJournalAll(bool all, int rebuildRow);
  void Notify(void (IProgressView::*what)()) {
    if (m_pView) (m_pView->*what)();
  }
  JOURNAL_ROW RowFor(const JOURNAL_RECORD& record) const;
  static int Step(int bar) { return bar >= kBarRange ? 0 : bar + 1; }

  IProgressView* m_pView = nullptr;
  std::string m_strCaption;
  DWORD m_dwMode;
  int m_nSortBy = 0;
  bool m_bRunning = false;
  bool m_bJournalAll = true;
  bool m_bHighlight = false;
  bool m_bVisible = false;
  bool m_bMinimized = false;
  int m_nSelected = -1;
  int m_nRunningBar = 0;
  int m_nResponseBar = 0;
  int m_nShrinkRows = 0;
  int m_nNameWidth = kNameColumn;
  std::vector<PROGRESS_DEVICE> m_Devices;
  std::deque<JOURNAL_RECORD> m_Journal;
  std::deque<JOURNAL_ROW> m_JournalRows;
};

}  // namespace dlg
