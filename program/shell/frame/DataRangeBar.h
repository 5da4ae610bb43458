#pragma once
// The main frame's top bar: the tabs of the database and monitoring modes, and the controls through
// which the data list's period and source are chosen.
#include <QWidget>
#include <functional>

#include "include/WinTypes.h"

class QTabBar;

namespace shell {

class CDataRangeBar : public QWidget {
public:
  // onModeChanged gets the selected tab: 0 database, 1 monitoring.
  CDataRangeBar(std::function<void(WORD)> onModeChanged, QWidget* parent = nullptr);

  // For 0 or 1 selects that tab and handles it as a tab change; other values do nothing.
  BOOL SetMode(WORD mode);
  WORD Mode() const;

private:
  QTabBar* m_pTabs;
  std::function<void(WORD)> m_OnModeChanged;
};

}  // namespace shell
