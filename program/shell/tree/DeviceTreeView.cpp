#include "program/shell/tree/DeviceTreeView.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyle>

#include "platform/qt/QtText.h"
#include "platform/text/Cp1251.h"
#include "program/shell/list/DataListView.h"

namespace shell {
namespace {

constexpr int kTokenRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;

// Image index 0 root, 1 and 2 group, 3 to 6 calculator, 7 to 15 the data kinds 4 to 12.
WORD KindOfImage(int image) {
  if (image == 0) return ITEM_ROOT;
  if (image <= 2) return ITEM_GROUP;
  if (image <= 6) return ITEM_COUNTER;
  return static_cast<WORD>(image - 3);
}
int ImageOfKind(WORD kind) { return kind + 3; }

const char* DataItemText(WORD kind) {
  switch (kind) {
    case ITEM_CONFIG: return "Конфигурация узлов учета"_cp;
    case ITEM_CURRENT: return "Текущие значения"_cp;
    case ITEM_HOURLY: return "Архив за часы"_cp;
    case ITEM_DAILY: return "Архив за сутки"_cp;
    case ITEM_MONTHLY: return "Архив за месяцы"_cp;
    case ITEM_GAS: return "Архив параметров газа"_cp;
    case ITEM_NS_MONTHLY: return "Архив НС за месяцы"_cp;
    case ITEM_POWER_INTERVALS: return "Архив интервалов ПП"_cp;
    default: return "Архив интервалов НС"_cp;
  }
}

QIcon ImageIcon(int image) {
  QStyle* style = QApplication::style();
  if (image == 0) return style->standardIcon(QStyle::SP_ComputerIcon);
  if (image == 1) return style->standardIcon(QStyle::SP_DirClosedIcon);
  if (image == 2) return style->standardIcon(QStyle::SP_DirOpenIcon);
  if (image <= 6) return style->standardIcon(QStyle::SP_DriveHDIcon);
  return style->standardIcon(QStyle::SP_FileIcon);
}

}  // namespace

std::vector<WORD> DataItemKinds(WORD type) {
  std::vector<WORD> kinds = {ITEM_CONFIG, ITEM_CURRENT, ITEM_HOURLY, ITEM_DAILY};
  if (type == 3 || type == 4 || type == 5) kinds.push_back(ITEM_MONTHLY);
  if (type == 1 || type == 3 || type == 4) kinds.push_back(ITEM_GAS);
  kinds.push_back(ITEM_NS_MONTHLY);
  if (type == 4 || type == 5) {
    kinds.push_back(ITEM_POWER_INTERVALS);
    kinds.push_back(ITEM_NS_INTERVALS);
  }
  return kinds;
}

int CounterImage(const COUNTER_RECORD& r) {
  return 3 + (r.AutoQueryProp.bAutoPoll ? 1 : 0) + (r.MonitorProp.bEnabled ? 2 : 0);
}

CDeviceTreeView::CDeviceTreeView(const TREE_PORTS& p, QWidget* parent)
    : QTreeWidget(parent), m_Config(p.config), m_Engine(p.engine), m_Messages(p.messages), m_List(p.list) {
  setHeaderHidden(true);
  setRootIsDecorated(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setDragDropMode(QAbstractItemView::NoDragDrop);
  setIconSize(QSize(16, 16));
  // Names are shown whole; a narrow column scrolls, as a tree control does.
  header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  header()->setStretchLastSection(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  connect(this, &QTreeWidget::currentItemChanged, this, [this] { ShowSelection(); });
  connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { SetGroupImage(item, 2); });
  connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { SetGroupImage(item, 1); });
}

void CDeviceTreeView::SetGroupImage(QTreeWidgetItem* item, int image) {
  if (GetItemKind(item) != ITEM_GROUP) return;
  item->setIcon(0, ImageIcon(image));
  item->setData(0, kImageRole, image);
}

QTreeWidgetItem* CDeviceTreeView::AddItem(QTreeWidgetItem* parent, const char* text, int image) {
  auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
  const HTREEITEM token = m_NextToken++;
  item->setText(0, qtui::FromCp1251(text));
  item->setIcon(0, ImageIcon(image));
  item->setData(0, kTokenRole, token);
  item->setData(0, kImageRole, image);
  m_Items[token] = item;
  return item;
}

void CDeviceTreeView::AddCounter(QTreeWidgetItem* parent, COUNTER_RECORD& record, QTreeWidgetItem** remembered) {
  QTreeWidgetItem* item = AddItem(parent, record.DeviceProp.szDescription, CounterImage(record));
  record.hTreeItem = TokenOf(item);
  if (record.wCounterId == m_wSelCounterId[m_wMode]) *remembered = item;
  if (m_wMode == MODE_DATABASE)
    for (WORD kind : DataItemKinds(record.DeviceProp.wDeviceType)) AddItem(item, DataItemText(kind), ImageOfKind(kind));
}

void CDeviceTreeView::FillTree() {
  const QSignalBlocker quiet(this);
  clear();
  m_Items.clear();
  QTreeWidgetItem* root = AddItem(nullptr, "ВЫЧИСЛИТЕЛИ И ГРУППЫ"_cp, 0);
  QTreeWidgetItem* remembered = nullptr;
  std::vector<bool> placed(m_Config.m_Counters.size(), false);
  for (GROUP_RECORD& group : m_Config.m_Groups) {
    QTreeWidgetItem* item = AddItem(root, group.szName, 1);
    group.hTreeItem = TokenOf(item);
    if (group.wGroupId == m_wSelGroupId[m_wMode]) remembered = item;
    for (std::size_t i = 0; i < m_Config.m_Counters.size(); ++i)
      if (!placed[i] && m_Config.m_Counters[i].wGroupId == group.wGroupId) {
        placed[i] = true;
        AddCounter(item, m_Config.m_Counters[i], &remembered);
      }
  }
  for (std::size_t i = 0; i < m_Config.m_Counters.size(); ++i)
    if (!placed[i] && m_Config.m_Counters[i].wGroupId == 0) AddCounter(root, m_Config.m_Counters[i], &remembered);
  setCurrentItem(root);
  root->setExpanded(true);
  if (remembered) {
    setCurrentItem(remembered);
    remembered->setExpanded(true);
  }
}

HTREEITEM CDeviceTreeView::TokenOf(const QTreeWidgetItem* item) const {
  return item ? item->data(0, kTokenRole).toUInt() : 0;
}

QTreeWidgetItem* CDeviceTreeView::ItemOf(HTREEITEM token) const {
  const auto it = m_Items.find(token);
  return it == m_Items.end() ? nullptr : it->second;
}

HTREEITEM CDeviceTreeView::SelectedToken() const { return TokenOf(currentItem()); }

WORD CDeviceTreeView::GetItemKind(QTreeWidgetItem* item) const {
  if (!item) item = currentItem();
  return item ? KindOfImage(item->data(0, kImageRole).toInt()) : WORD{ITEM_NONE};
}

QTreeWidgetItem* CDeviceTreeView::CounterItem(QTreeWidgetItem* item) const {
  return GetItemKind(item) == ITEM_COUNTER ? item : item->parent();
}

void CDeviceTreeView::ShowSelection() {
  QTreeWidgetItem* item = currentItem();
  const WORD kind = GetItemKind(item);
  if (kind == ITEM_GROUP) {
    m_wSelGroupId[m_wMode] = m_Config.GetGroupIdByItem(TokenOf(item));
    m_wSelCounterId[m_wMode] = 0;
  } else if (kind >= ITEM_COUNTER) {
    m_wSelGroupId[m_wMode] = 0;
    m_wSelCounterId[m_wMode] = m_Config.GetCounterIdByItem(TokenOf(CounterItem(item)));
  } else {
    m_wSelGroupId[m_wMode] = m_wSelCounterId[m_wMode] = 0;
  }
  if (kind > ITEM_COUNTER || (kind == ITEM_COUNTER && m_wMode == MODE_MONITORING)) {
    ShowCounterData(CounterItem(item));
    return;
  }
  m_List.m_bRangeChanged = FALSE;
  m_List.ClearList(0);
}

void CDeviceTreeView::ShowCounterData(QTreeWidgetItem* counterItem) {
  const WORD id = m_Config.GetCounterIdByItem(TokenOf(counterItem));
  if (id == 0) {
    m_List.m_bRangeChanged = FALSE;
    m_List.ClearList(0);
    ShowErrorMessage(m_Messages, m_Config.m_strLastError.c_str());
    return;
  }
  if (id != m_List.m_wCounterId) m_List.m_wNode = 0;
  m_List.m_wCounterId = id;
  if (m_wMode == MODE_MONITORING) {
    if (!m_Engine.ShowMonitoringValues(id, m_List.m_wNode, &m_List))
      m_List.ShowMessage("Для данного вычислителя не включен мониторинг."_cp);
    return;
  }
  // Database mode: the stored data of the item's kind, which the data list's fillers show.
  m_List.ClearList(0);
}

}  // namespace shell
