#pragma once
// The main frame's top bar: the tabs of the database and monitoring modes, and the controls through
// which the data list's period and source are chosen. Values set by code are set with the signals
// blocked, so that only the user's changes act.
#include <QDate>
#include <QWidget>
#include <functional>
#include <map>

#include "program/shell/control/DataList.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTabBar;

namespace shell {

struct RANGE_BAR_HANDLERS {
  std::function<void(WORD)> modeChanged;       // 1034: the selected tab, 0 database, 1 monitoring
  std::function<void()> apply;                 // 1024 clicked
  std::function<void()> monthChanged;          // 1018: the user chose a month
  std::function<void(DWORD)> sourceConfirmed;  // 1027: the user confirmed a source
};

class CDataRangeBar : public QWidget, public IRangeBar {
public:
  // today: the day the pickers' calendars leave unmarked (besides the system's today).
  CDataRangeBar(RANGE_BAR_HANDLERS handlers, const QDate& today, QWidget* parent = nullptr);

  // For 0 or 1 selects that tab and handles it as a tab change; other values do nothing.
  BOOL SetMode(WORD mode);
  WORD Mode() const;
  QTabBar* ModeTabs() const { return m_pTabs; }
  // The control of an id (GetBarControls), or nullptr.
  QWidget* Control(UINT id) const;

  // The controls from x0 on, in one row; x0 never lies under the mode tabs.
  void LayoutControls(int x0);

  // IRangeBar
  void HideControls() override;
  void ShowControl(UINT id, BOOL show) override;
  void EnableControl(UINT id, BOOL enable) override;
  BOOL IsControlShown(UINT id) const override;
  void SetDate(UINT id, const SYSTEMTIME& date) override;
  SYSTEMTIME GetDate(UINT id) const override;
  void SetCaption(const char* text) override;
  void SetDataSource(DWORD source) override;

private:
  QLabel* AddLabel(UINT id, const char* utf8);
  QDateEdit* AddPicker(UINT id, bool months, const QDate& today);
  void Place(QWidget* control, int x);

  RANGE_BAR_HANDLERS m_Handlers;
  QTabBar* m_pTabs;
  std::map<UINT, QWidget*> m_Controls;
  QPushButton* m_pApply = nullptr;
  QComboBox* m_pSource = nullptr;
  QLabel* m_pTime = nullptr;
};

}  // namespace shell
