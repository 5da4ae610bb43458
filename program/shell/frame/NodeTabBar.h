#pragma once
// The main frame's bottom bar: one tab per metering node of the selected calculator.
#include <QWidget>

class QTabBar;

namespace shell {

class CNodeTabBar : public QWidget {
public:
  explicit CNodeTabBar(QWidget* parent = nullptr);
  QTabBar* Tabs() const { return m_pTabs; }

private:
  QTabBar* m_pTabs;
};

}  // namespace shell
