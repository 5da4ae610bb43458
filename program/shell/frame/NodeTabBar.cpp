#include "program/shell/frame/NodeTabBar.h"

#include <QHBoxLayout>
#include <QTabBar>

namespace shell {

CNodeTabBar::CNodeTabBar(QWidget* parent) : QWidget(parent), m_pTabs(new QTabBar(this)) {
  setObjectName(QStringLiteral("id162"));
  m_pTabs->setObjectName(QStringLiteral("id1003"));
  m_pTabs->setFixedHeight(25);
  m_pTabs->hide();
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_pTabs);
  layout->addStretch(1);
  setMinimumHeight(25);
}

}  // namespace shell
