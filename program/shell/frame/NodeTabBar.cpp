/*
 * Shows a row of tabs that ShowTabs rebuilds and LayoutTabs places, and passes the index of a
 * newly chosen tab to the handler given at construction.
 */
#include "program/shell/frame/NodeTabBar.h"

#include <QTabBar>

#include "program/shell/control/BarLayout.h"

namespace shell {

CNodeTabBar::CNodeTabBar(std::function<void(WORD)> onNodeChosen, QWidget* parent)
    : QWidget(parent), m_pTabs(new QTabBar(this)), m_OnNodeChosen(std::move(onNodeChosen)) {
  setObjectName(QStringLiteral("id162"));
  m_pTabs->setObjectName(QStringLiteral("id1003"));
  m_pTabs->setShape(QTabBar::RoundedSouth);
  m_pTabs->setUsesScrollButtons(true);
  m_pTabs->setExpanding(false);
  m_pTabs->hide();
  setFixedHeight(kNodeTabsHeight);
  connect(m_pTabs, &QTabBar::currentChanged, this, [this](int index) {
    // Qt reports -1 when no tab is current, which is no node.
    if (index >= 0 && m_OnNodeChosen) m_OnNodeChosen(static_cast<WORD>(index));
  });
}

void CNodeTabBar::ShowTabs(int count, WORD node) {
  // Removing, adding and selecting tabs would each emit currentChanged.
  const QSignalBlocker quiet(m_pTabs);
  while (m_pTabs->count() > 0) m_pTabs->removeTab(0);
  if (count <= 0) {
    m_pTabs->hide();
    return;
  }
  for (int i = 1; i <= count; ++i) m_pTabs->addTab(QString::fromUtf8("Узел учета %1").arg(i));
  // A node outside the new range falls back to the first tab: with 2 tabs, node 2 selects index 0.
  m_pTabs->setCurrentIndex(node < count ? node : 0);
  m_pTabs->show();
}

void CNodeTabBar::LayoutTabs(int x, int width) {
  m_pTabs->setGeometry(x, 0, std::max(1, width), kNodeTabsHeight);
  m_pTabs->update();
}

}  // namespace shell
