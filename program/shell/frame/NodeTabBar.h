#pragma once
// The main frame's bottom bar: one tab per metering node of the selected calculator, "Узел учета %d"
// numbered from 1. Tabs rebuilt by code never act as the user's choice.
#include <QWidget>
#include <functional>

#include "include/WinTypes.h"

class QTabBar;

namespace shell {

class CNodeTabBar : public QWidget {
public:
  // onNodeChosen gets the tab the user selected, 0-based.
  explicit CNodeTabBar(std::function<void(WORD)> onNodeChosen, QWidget* parent = nullptr);
  QTabBar* Tabs() const { return m_pTabs; }

  // count tabs with the node's selected, shown; 0 hides the tab control.
  void ShowTabs(int count, WORD node);
  // The tab control at x, as wide as given, 25 pixels high.
  void LayoutTabs(int x, int width);

private:
  QTabBar* m_pTabs;
  std::function<void(WORD)> m_OnNodeChosen;
};

}  // namespace shell
