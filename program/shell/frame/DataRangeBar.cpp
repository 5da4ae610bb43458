#include "program/shell/frame/DataRangeBar.h"

#include <QHBoxLayout>
#include <QTabBar>

namespace shell {

CDataRangeBar::CDataRangeBar(std::function<void(WORD)> onModeChanged, QWidget* parent)
    : QWidget(parent), m_pTabs(new QTabBar(this)), m_OnModeChanged(std::move(onModeChanged)) {
  setObjectName(QStringLiteral("id163"));
  m_pTabs->setObjectName(QStringLiteral("id1034"));
  m_pTabs->addTab(QString::fromUtf8("База данных"));
  m_pTabs->addTab(QString::fromUtf8("Мониторинг"));
  m_pTabs->setDrawBase(false);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 0);
  layout->addWidget(m_pTabs);
  layout->addStretch(1);
  connect(m_pTabs, &QTabBar::currentChanged, this, [this](int index) {
    if (index >= 0 && m_OnModeChanged) m_OnModeChanged(static_cast<WORD>(index));
  });
}

BOOL CDataRangeBar::SetMode(WORD mode) {
  if (mode > 1) return FALSE;
  if (m_pTabs->currentIndex() == mode) {
    if (m_OnModeChanged) m_OnModeChanged(mode);
  } else {
    m_pTabs->setCurrentIndex(mode);
  }
  return TRUE;
}

WORD CDataRangeBar::Mode() const { return static_cast<WORD>(m_pTabs->currentIndex()); }

}  // namespace shell
