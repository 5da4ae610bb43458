/*
 * Builds the tree of groups and calculators from the configuration and shows the data of the
 * selected item. ShowSelection remembers the selected id for the current mode, then either passes
 * a calculator to ShowCounterData, which calls a filler of the list or the engine's live display,
 * or empties the view. FillTree uses the remembered ids to restore the selection. An item's kind
 * is read back from its image, so changing an image can change how the item is treated.
 */
#include "program/shell/control/DeviceTree.h"

#include "platform/text/Cp1251.h"
#include "program/reports/TemplateListItems.h"

namespace shell {

CDeviceTree::CDeviceTree(const TREE_PORTS& p)
    : m_Config(p.config), m_Engine(p.engine), m_Messages(p.messages), m_Dialogs(p.dialogs), m_Settings(p.settings),
      m_List(p.list), m_Frame(p.frame) {}

// A zero item stands for the selected one, and no selection gives ITEM_NONE.
WORD CDeviceTree::GetItemKind(HTREEITEM item) const {
  if (!item) item = GetSelectedItem();
  return item ? KindOfImage(GetItemImage(item)) : WORD{ITEM_NONE};
}

bool CDeviceTree::Fail(const std::string& text) {
  ShowErrorMessage(m_Messages, text.c_str());
  return false;
}

void CDeviceTree::Select(HTREEITEM item) {
  SetSelectedItem(item);
  ShowSelection();
}

void CDeviceTree::Expand(HTREEITEM item) {
  SetItemExpanded(item);
  OnItemExpanded(item, true);
}

void CDeviceTree::OnItemExpanded(HTREEITEM item, bool expanded) {
  if (GetItemKind(item) == ITEM_GROUP) SetItemImage(item, expanded ? kGroupOpenImage : kGroupClosedImage);
}

// Climbs one level at most, so the item must be a calculator or one of its data items.
HTREEITEM CDeviceTree::CounterItemOf(HTREEITEM item) const {
  return GetItemKind(item) == ITEM_COUNTER ? item : GetParentItem(item);
}

HTREEITEM CDeviceTree::GroupOrRootOf(HTREEITEM item) const {
  // The loop stops at zero before GetItemKind, which would take zero as the selected item.
  while (item) {
    const WORD kind = GetItemKind(item);
    if (kind == ITEM_GROUP || kind == ITEM_ROOT) return item;
    item = GetParentItem(item);
  }
  return GetRootItem();
}

void CDeviceTree::AddDataItems(HTREEITEM counterItem, WORD deviceType) {
  // Without data items under it, a calculator is itself the item that shows live values in
  // monitoring mode.
  if (m_wMode != MODE_DATABASE) return;
  for (WORD kind : DataItemKinds(deviceType)) InsertItem(counterItem, DataItemText(kind), ImageOfDataKind(kind));
}

HTREEITEM CDeviceTree::AddCounterItem(HTREEITEM parent, COUNTER_RECORD& record, HTREEITEM* remembered) {
  const HTREEITEM item = InsertItem(parent, record.DeviceProp.szDescription, CounterImage(record));
  // The handle goes into the configuration's own record, so item and record match again after the
  // tree is rebuilt.
  record.hTreeItem = item;
  if (record.wCounterId == m_wSelCounterId[m_wMode]) *remembered = item;
  AddDataItems(item, record.DeviceProp.wDeviceType);
  return item;
}

void CDeviceTree::FillTree() {
  DeleteAllItems();
  const HTREEITEM root = InsertItem(0, RootText(), kRootImage);
  HTREEITEM remembered = 0;
  // Marks the calculators already in the tree, so that two groups with the same id cannot both
  // take one, and the loop after the groups finds the rest.
  std::vector<bool> placed(m_Config.m_Counters.size(), false);
  for (GROUP_RECORD& group : m_Config.m_Groups) {
    const HTREEITEM item = InsertItem(root, group.szName, kGroupClosedImage);
    group.hTreeItem = item;
    if (group.wGroupId == m_wSelGroupId[m_wMode]) remembered = item;
    for (std::size_t i = 0; i < m_Config.m_Counters.size(); ++i)
      if (!placed[i] && m_Config.m_Counters[i].wGroupId == group.wGroupId) {
        placed[i] = true;
        AddCounterItem(item, m_Config.m_Counters[i], &remembered);
      }
    SortChildItems(item);
  }
  // Under the root: the calculators of no group, and those whose group is gone. Hidden, such a
  // calculator would still be polled and monitored, and no one could edit or delete it.
  for (std::size_t i = 0; i < m_Config.m_Counters.size(); ++i)
    if (!placed[i]) AddCounterItem(root, m_Config.m_Counters[i], &remembered);
  // The root is selected first as the fall-back, for when the remembered group or calculator is
  // gone.
  SetSelectedItem(root);
  SortChildItems(root);
  Expand(root);
  if (remembered) {
    // A calculator selected in a closed group shows that group opened, so with its open image.
    const HTREEITEM parent = GetParentItem(remembered);
    if (GetItemKind(parent) == ITEM_GROUP) Expand(parent);
    SetSelectedItem(remembered);
    Expand(remembered);
  }
}

void CDeviceTree::ShowSelection() {
  const HTREEITEM item = GetSelectedItem();
  const WORD kind = GetItemKind(item);
  const WORD mode = m_wMode == MODE_MONITORING ? 1 : 0;
  // The branches leave at most one remembered id non-zero: a group clears the calculator, a
  // calculator or data item clears the group, and the root clears both.
  if (kind == ITEM_GROUP) {
    m_wSelGroupId[mode] = m_Config.GetGroupIdByItem(item);
    m_wSelCounterId[mode] = 0;
  }
  if (kind == ITEM_COUNTER) UpdateReportTemplateMenu();
  if (kind >= ITEM_COUNTER) {
    m_wSelGroupId[mode] = 0;
    m_wSelCounterId[mode] = m_Config.GetCounterIdByItem(CounterItemOf(item));
  }
  if (kind <= ITEM_ROOT) m_wSelGroupId[mode] = m_wSelCounterId[mode] = 0;
  // In database mode a calculator item shows no data of its own, so the view is cleared; in
  // monitoring mode it shows the live values.
  if (kind > ITEM_COUNTER || (kind == ITEM_COUNTER && mode == MODE_MONITORING)) {
    ShowCounterData(kind, CounterItemOf(item));
    return;
  }
  ClearView();
}

void CDeviceTree::ClearView() {
  m_Frame.HideBarControls();
  m_Frame.ShowNodeTabs(FALSE, 0, 0);
  // A date change not yet used is dropped, or the next item filled would take it.
  m_List.m_bRangeChanged = FALSE;
  // The engine would draw the next cycle of the calculator shown before into the emptied list.
  if (m_wMode == MODE_MONITORING) m_Engine.ShowMonitoringValues(0, 0, nullptr);
  m_List.ClearList(kListNoStyle);
}

void CDeviceTree::ShowCounterData(WORD kind, HTREEITEM counterItem) {
  const WORD id = m_Config.GetCounterIdByItem(counterItem);
  if (id == 0) {
    // Copied first, so that nothing ClearView does can change the text shown.
    const std::string error = m_Config.m_strLastError;
    ClearView();
    Fail(error);
    return;
  }
  // Another calculator starts at node 0; moving between data items of the same one keeps the node.
  // Both fields are set before the fillers, which read them.
  if (id != m_List.m_wCounterId) m_List.m_wNode = 0;
  m_List.m_wCounterId = id;
  m_Frame.ShowNodeTabs(TRUE, id, m_List.m_wNode);
  if (m_wMode == MODE_MONITORING) {
    // Live values have no period: the range controls of the stored data do not stay behind.
    m_Frame.HideBarControls();
    m_List.m_bRangeChanged = FALSE;
    if (!m_Engine.ShowMonitoringValues(id, m_List.m_wNode, &m_List))
      m_List.ShowMessage("Для данного вычислителя не включен мониторинг."_cp);
    return;
  }
  switch (kind) {
    case ITEM_CONFIG: m_List.ShowConfiguration(); break;
    case ITEM_CURRENT: m_List.ShowCurrentValues(); break;
    case ITEM_HOURLY: m_List.ShowArchive(ARCHIVE_HOURLY, FALSE, FALSE); break;
    case ITEM_DAILY: m_List.ShowArchive(ARCHIVE_DAILY, FALSE, FALSE); break;
    case ITEM_MONTHLY: m_List.ShowArchive(ARCHIVE_MONTHLY, FALSE, FALSE); break;
    case ITEM_GAS: m_List.ShowArchive(ARCHIVE_DAILY, TRUE, FALSE); break;
    case ITEM_NS_MONTHLY: m_List.ShowArchive(ARCHIVE_MONTHLY, FALSE, TRUE); break;
    case ITEM_POWER_INTERVALS: m_List.ShowIntervalArchive(INTARCHIVE_POWER); break;
    case ITEM_NS_INTERVALS: m_List.ShowIntervalArchive(INTARCHIVE_ABNORMAL); break;
    default: break;
  }
}

void CDeviceTree::UpdateReportTemplateMenu() {
  m_bReportMenuStale = FALSE;
  m_wReportCount = 0;
  SetReportMenu(TRUE, {});
  const WORD id = m_Config.GetCounterIdByItem(CounterItemOf(GetSelectedItem()));
  if (id == 0) return;
  WORD count = 0;
  WORD ids[MAX_COUNTER_REPORTS]{};
  CReportTemplateStore store(&m_Config.m_ConfigDb);
  // A failed read is treated like a calculator without templates, with no message.
  if (!store.ReadCounterReports(id, &count, ids) || count == 0) {
    SetReportMenu(FALSE, {});
    return;
  }
  std::vector<TEMPLATE_ITEM> items;
  // The second limit keeps the loop inside ids, whatever count comes back.
  for (WORD i = 0; i < count && i < MAX_COUNTER_REPORTS; ++i) items.push_back(CachedTemplateItem(ids[i]));
  SortTemplateItems(items);
  std::vector<std::string> names;
  for (const TEMPLATE_ITEM& item : items) {
    // Filled in the same sorted order as the names, so that name i handed to the menu belongs to
    // m_wReportIds[i].
    m_wReportIds[m_wReportCount++] = item.wId;
    names.push_back(item.strName);
  }
  SetReportMenu(TRUE, names);
}

}  // namespace shell
