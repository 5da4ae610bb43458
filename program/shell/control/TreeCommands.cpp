// The calculator tree's command handlers: groups and calculators added, edited and deleted, their
// poll and monitoring parameters, the copy buffer of parameters, and reports from templates.
#include "dialogs/meter_settings/MeterDialogFlags.h"
#include "platform/text/Cp1251.h"
#include "program/shell/control/DeviceTree.h"
#include "program/shell/settings/CopiedParams.h"

namespace shell {
namespace {

// Flags of the poll parameters dialog for the automatic polls of one calculator.
constexpr DWORD kAutoPollDialogFlags = 0x11;

}  // namespace

// The id comes from the selected tree item and the record from that id. Zero means no calculator
// was found, and the || then skips GetCounter. Callers stop on false without calling Fail again,
// because it has already been called here. *id is written even on failure.
bool CDeviceTree::SelectedCounter(WORD* id, COUNTER_RECORD* record) {
  *id = m_Config.GetCounterIdByItem(GetSelectedItem());
  if (*id == 0 || !m_Config.GetCounter(*id, record)) return Fail(m_Config.m_strLastError);
  return true;
}

bool CDeviceTree::SelectedGroup(WORD* id, GROUP_RECORD* record) {
  *id = m_Config.GetGroupIdByItem(GetSelectedItem());
  if (*id == 0 || !m_Config.GetGroup(*id, record)) return Fail(m_Config.m_strLastError);
  return true;
}

// An item whose image index is negative is left alone. Otherwise text and image are both
// recomputed from the record, so this must follow a change of description, automatic polls or
// monitoring. The record must carry the calculator's own hTreeItem, as copies read from the
// configuration do.
void CDeviceTree::ShowItemOfCounter(const COUNTER_RECORD& record) {
  if (GetItemImage(record.hTreeItem) < 0) return;
  SetItemText(record.hTreeItem, record.DeviceProp.szDescription);
  SetItemImage(record.hTreeItem, CounterImage(record));
}

// SetCounter takes a whole record, so the caller passes the default record it has read and only
// the device properties in it are replaced.
void CDeviceTree::StoreDefaults(COUNTER_RECORD& defaults, const DEVICE_PROP& properties) {
  CopyRecord(defaults.DeviceProp, properties);
  m_Config.SetCounter(kDefaultRecordId, &defaults);
}

// The tree item is created before the record because the record has to hold its handle: add
// receives the handle, puts it in the record and stores that. The result is the new item, or 0
// after Fail has been called, so callers just return on 0.
HTREEITEM CDeviceTree::AddRecordItem(HTREEITEM parent, const char* text, int image, const char* itemError,
                                     const std::function<BOOL(HTREEITEM)>& add) {
  const HTREEITEM item = InsertItem(parent, text, image);
  if (!item) {
    Fail(itemError);
    return 0;
  }
  if (add(item)) return item;
  // The tree stays as it was before the command.
  DeleteItem(item);
  Fail(m_Config.m_strLastError);
  return 0;
}

void CDeviceTree::OnAddCounter() {
  COUNTER_RECORD defaults;
  if (!m_Config.GetCounter(kDefaultRecordId, &defaults)) {
    Fail(m_Config.m_strLastError);
    return;
  }
  // The dialog edits two separate copies: the properties of the new calculator and the defaults
  // offered for later ones.
  DEVICE_PROP properties, newDefaults;
  CopyRecord(properties, defaults.DeviceProp);
  CopyRecord(newDefaults, defaults.DeviceProp);
  BOOL changed = FALSE, defaultChanged = FALSE;
  const BOOL ok = m_Dialogs.CounterProperties(&properties, &newDefaults, 0, &changed, &defaultChanged);
  // Changed defaults are stored before ok is tested, so they are kept even when no calculator is
  // added.
  if (defaultChanged) StoreDefaults(defaults, newDefaults);
  if (!ok) return;
  const HTREEITEM parent = GroupOrRootOf(GetSelectedItem());
  // Group id 0 stands for a calculator directly under the root. When the parent is a group, a 0
  // from the lookup is a failure instead, and the command ends before anything is inserted.
  WORD groupId = 0;
  if (GetItemKind(parent) == ITEM_GROUP) {
    groupId = m_Config.GetGroupIdByItem(parent);
    if (groupId == 0) {
      Fail(m_Config.m_strLastError);
      return;
    }
  }
  COUNTER_RECORD record;
  CopyRecord(record, defaults);
  // The copy of the defaults still carries the default record's id, which must not go into the new
  // record. The id in use after adding is looked up through the tree item.
  record.wCounterId = 0;
  record.wGroupId = groupId;
  CopyRecord(record.DeviceProp, properties);
  const char* itemError = "Ошибка добавления вычислителя в дерево устройств!"_cp;
  // The item starts with an empty text and the plain calculator image; ShowItemOfCounter fills in
  // both from the stored record.
  const HTREEITEM item = AddRecordItem(parent, "", kCounterImage, itemError, [&](HTREEITEM token) {
    record.hTreeItem = token;
    return m_Config.AddCounter(&record);
  });
  if (!item) return;
  // The record is read back after adding, so the item's text, its image and the data items below
  // it follow what the configuration holds. Sorting comes last, once the text is in place.
  COUNTER_RECORD added;
  m_Config.GetCounter(m_Config.GetCounterIdByItem(item), &added);
  ShowItemOfCounter(added);
  Expand(parent);
  Select(item);
  AddDataItems(item, added.DeviceProp.wDeviceType);
  SortChildItems(parent);
}

void CDeviceTree::OnAddGroup() {
  GROUP_RECORD group;
  // A new group has no earlier record to start from, so its fields begin as zeros and the dialog
  // gets nullptr for the existing group.
  ZeroRecord(group);
  BOOL changed = FALSE;
  // Only acceptance counts here; the changed flag is not consulted, unlike in OnProperties, where
  // an unchanged group is not written.
  if (!m_Dialogs.GroupProperties(nullptr, &group, &changed)) return;
  const HTREEITEM root = GetRootItem();
  const char* itemError = "Ошибка добавления группы в дерево устройств!"_cp;
  const HTREEITEM item = AddRecordItem(root, group.szName, kGroupClosedImage, itemError, [&](HTREEITEM token) {
    group.hTreeItem = token;
    return m_Config.AddGroup(&group);
  });
  if (!item) return;
  Expand(root);
  Select(item);
  SortChildItems(root);
}

// Serves groups and calculators and ignores other kinds. The dialogs work on local copies, so
// cancelling leaves the configuration and the tree as they were. After a successful store the item
// is redrawn and its siblings are sorted again, since a new name can change its place.
void CDeviceTree::OnProperties() {
  const HTREEITEM item = GetSelectedItem();
  const WORD kind = GetItemKind(item);
  if (kind == ITEM_GROUP) {
    WORD id = 0;
    GROUP_RECORD group;
    if (!SelectedGroup(&id, &group)) return;
    GROUP_RECORD edited;
    BOOL changed = FALSE;
    if (!m_Dialogs.GroupProperties(&group, &edited, &changed) || !changed) return;
    if (!m_Config.SetGroup(id, &edited)) {
      Fail(m_Config.m_strLastError);
      return;
    }
    SetItemText(item, edited.szName);
    SortChildItems(GetRootItem());
    return;
  }
  if (kind != ITEM_COUNTER) return;
  WORD id = 0;
  COUNTER_RECORD defaults, record;
  if (!SelectedCounter(&id, &record)) return;
  if (!m_Config.GetCounter(kDefaultRecordId, &defaults)) {
    Fail(m_Config.m_strLastError);
    return;
  }
  DEVICE_PROP newDefaults;
  CopyRecord(newDefaults, defaults.DeviceProp);
  BOOL changed = FALSE, defaultChanged = FALSE;
  const BOOL ok =
      m_Dialogs.CounterProperties(&record.DeviceProp, &newDefaults, METER_DIALOG_EXISTING, &changed, &defaultChanged);
  // As when adding, new defaults are stored even if the calculator's own properties were cancelled
  // or left unchanged.
  if (defaultChanged) StoreDefaults(defaults, newDefaults);
  if (!ok || !changed) return;
  if (!m_Config.SetCounter(id, &record)) {
    Fail(m_Config.m_strLastError);
    return;
  }
  ShowItemOfCounter(record);
  SortChildItems(GetParentItem(item));
}

void CDeviceTree::OnCopyParams() {
  // The flag is cleared first and set again only at the end, so each early return leaves it off.
  m_Frame.SetParamsCopied(FALSE);
  if (GetItemKind() != ITEM_COUNTER) return;
  WORD id = 0;
  COUNTER_RECORD record;
  if (!SelectedCounter(&id, &record)) return;
  WORD count = 0;
  WORD ids[MAX_COUNTER_REPORTS]{};
  CReportTemplateStore store(&m_Config.m_ConfigDb);
  if (!store.ReadCounterReports(id, &count, ids)) {
    Fail(store.m_strLastError);
    return;
  }
  // The shared buffer is written only after both the record and its report list have been read, so
  // a failed read leaves the earlier contents whole.
  CopyRecord(g_CopiedCounter, record);
  g_wCopiedReportCount = count;
  // Slots past the count are zeroed so that no ids from an earlier copy remain. With a count of 2,
  // slots 0 and 1 get ids and the rest get 0.
  for (WORD i = 0; i < MAX_COUNTER_REPORTS; ++i) g_CopiedReportIds[i] = i < count ? ids[i] : 0;
  m_Messages.Show("Параметры вычислителя скопированы в буфер обмена."_cp, "Orvisto", MB_OK);
  m_Frame.SetParamsCopied(TRUE);
}

// Merges the copy buffer into the caller's record, stores it under the record's own wCounterId and
// then redraws the item. If the merge fails, nothing is stored; if storing fails, the item keeps
// its old look.
bool CDeviceTree::ApplyTo(COUNTER_RECORD& record) {
  std::string error;
  if (!ApplyCopiedParams(m_Settings, &record, &error)) return Fail(error);
  if (!m_Config.SetCounter(record.wCounterId, &record)) return Fail(m_Config.m_strLastError);
  ShowItemOfCounter(record);
  return true;
}

void CDeviceTree::OnApplyParams() {
  const WORD kind = GetItemKind();
  if (kind != ITEM_ROOT && kind != ITEM_GROUP && kind != ITEM_COUNTER) return;
  if (!m_Dialogs.ApplyParams(kind == ITEM_GROUP, kind == ITEM_ROOT)) return;
  // Cleared as soon as the dialog is accepted, so the flag stays off whether or not the steps
  // below succeed.
  m_Frame.SetParamsCopied(FALSE);
  std::string result;
  if (kind == ITEM_COUNTER) {
    WORD id = 0;
    COUNTER_RECORD record;
    if (!SelectedCounter(&id, &record) || !ApplyTo(record)) return;
    result = "к вычислителю \""_cp + std::string(record.DeviceProp.szDescription) + "\"";
  } else {
    WORD groupId = 0;
    GROUP_RECORD group;
    // For the root no group is looked up; groupId stays 0 and the loop does not use it.
    if (kind == ITEM_GROUP && !SelectedGroup(&groupId, &group)) return;
    // Each record is read afresh from the configuration: SetCounter changes the elements in place.
    for (std::size_t i = 0; i < m_Config.m_Counters.size(); ++i) {
      // From the root the loop takes every calculator, including those inside groups; from a
      // group, only those with its id.
      if (kind == ITEM_GROUP && m_Config.m_Counters[i].wGroupId != groupId) continue;
      COUNTER_RECORD record;
      CopyRecord(record, m_Config.m_Counters[i]);
      // Any failure ends the command: the success message would tell the user what did not happen.
      if (!ApplyTo(record)) return;
    }
    result = kind == ITEM_GROUP ? "ко всем вычислителям группы \""_cp + std::string(group.szName) + "\""
                                : std::string("ко всем вычислителям."_cp);
  }
  m_Messages.Show(("Скопированные параметры успешно применены "_cp + result).c_str(), "Orvisto", MB_OK);
}

// Must run after the deletion, because it decides by searching the configuration for the id the
// list holds. This also covers a group deletion that removes many calculators at once. The node is
// cleared together with the id, as it has no meaning without its calculator.
void CDeviceTree::ForgetDeletedListCounter() {
  for (const COUNTER_RECORD& c : m_Config.m_Counters)
    if (c.wCounterId == m_List.m_wCounterId) return;
  m_List.m_wCounterId = 0;
  m_List.m_wNode = 0;
}

void CDeviceTree::DeleteGroupItem(WORD id, HTREEITEM item) {
  const BOOL deleted = m_Config.DeleteGroup(id, TRUE);
  // Called before the result is tested, since a deletion that failed halfway may already have
  // removed the list's calculator.
  ForgetDeletedListCounter();
  if (!deleted) {
    // The text is copied before the tree is refilled, so that nothing done meanwhile can replace
    // the message to report.
    const std::string error = m_Config.m_strLastError;
    // Calculators deleted before the failure are gone from the configuration: so are their items.
    FillTree();
    ShowSelection();
    Fail(error);
    return;
  }
  // The selection moves to the parent while the item still exists, so the deleted item is never
  // the selected one.
  Select(GetParentItem(item));
  DeleteItem(item);
}

void CDeviceTree::DeleteCounterItem(WORD id, HTREEITEM item) {
  // On failure the tree item is kept and the list's calculator is not touched, in contrast to the
  // group case, where the tree is rebuilt.
  if (!m_Config.DeleteCounter(id, TRUE)) {
    Fail(m_Config.m_strLastError);
    return;
  }
  ForgetDeletedListCounter();
  const HTREEITEM parent = GetParentItem(item);
  Select(parent);
  DeleteItem(item);
  // A group that has lost its last calculator has nothing to unfold, so it gets the closed image.
  // The root keeps its own image.
  if (GetItemKind(parent) == ITEM_GROUP && GetChildItems(parent).empty()) SetItemImage(parent, kGroupClosedImage);
}

void CDeviceTree::OnDelete() {
  const HTREEITEM item = GetSelectedItem();
  const WORD kind = GetItemKind(item);
  if (kind == ITEM_GROUP) {
    WORD id = 0;
    GROUP_RECORD group;
    if (!SelectedGroup(&id, &group)) return;
    const std::string question = "Удалить группу \""_cp + std::string(group.szName) + "\" ?";
    if (m_Messages.Show(question.c_str(), "Orvisto", MB_YESNO) == IDYES) DeleteGroupItem(id, item);
  } else if (kind == ITEM_COUNTER) {
    WORD id = 0;
    COUNTER_RECORD record;
    if (!SelectedCounter(&id, &record)) return;
    const std::string question = "Удалить вычислитель \""_cp + std::string(record.DeviceProp.szDescription) + "\" ?";
    if (m_Messages.Show(question.c_str(), "Orvisto", MB_YESNO) == IDYES) DeleteCounterItem(id, item);
  }
}

// Edits a copy of the automatic poll properties and stores it only if the dialog was accepted and
// reported a change. The redraw is needed because automatic polls add 1 to the image; the
// description is untouched, so no sorting follows.
void CDeviceTree::OnAutoPollParams() {
  WORD id = 0;
  COUNTER_RECORD record;
  if (!SelectedCounter(&id, &record)) return;
  QUERY_PROP prop;
  CopyRecord(prop, record.AutoQueryProp);
  int changed = 0;
  if (!m_Dialogs.PollParameters(&prop, record.DeviceProp.wDeviceType, "Orvisto", kAutoPollDialogFlags, &changed) ||
      !changed)
    return;
  CopyRecord(record.AutoQueryProp, prop);
  if (!m_Config.SetCounter(id, &record)) {
    Fail(m_Config.m_strLastError);
    return;
  }
  ShowItemOfCounter(record);
}

// Works like OnAutoPollParams on the monitoring properties, which add 2 to the calculator's image
// when enabled.
void CDeviceTree::OnMonitorParams() {
  WORD id = 0;
  COUNTER_RECORD record;
  if (!SelectedCounter(&id, &record)) return;
  MONITOR_PROP prop;
  CopyRecord(prop, record.MonitorProp);
  int changed = 0;
  if (!m_Dialogs.MonitorParameters(&prop, record.DeviceProp.wDeviceType, &changed) || !changed) return;
  CopyRecord(record.MonitorProp, prop);
  if (!m_Config.SetCounter(id, &record)) {
    Fail(m_Config.m_strLastError);
    return;
  }
  ShowItemOfCounter(record);
}

void CDeviceTree::OnCreateReportFromTemplate(WORD index) {
  // The lookup goes through CounterItemOf rather than using the selected item directly, as the
  // other commands do.
  const WORD id = m_Config.GetCounterIdByItem(CounterItemOf(GetSelectedItem()));
  if (id == 0) {
    Fail(m_Config.m_strLastError);
    return;
  }
  // The index is a position in the current list of report ids, not a template id; one beyond the
  // list is ignored without a message.
  if (index >= m_wReportCount) return;
  const REPORT_PROP* prop = CReportTemplateStore::FindTemplate(m_wReportIds[index]);
  if (!prop) {
    Fail("Не найден идентификатор выбранного шаблона отчета!"_cp);
    return;
  }
  CReportTemplateStore store(&m_Config.m_ConfigDb);
  // The report dialog opens only when the requisites check succeeds.
  if (!store.CheckRequisites(id, prop, &Questions())) return;
  m_Dialogs.ReportFromTemplate(id, *prop);
}

}  // namespace shell
