#pragma once
// The calculator tree without a window: one root, the groups, the calculators and, in database mode,
// the data items under each calculator; what a selection shows in the data list and the bars; the
// report template submenu; and the command handlers that change the configuration. The window
// underneath (CDeviceTreeView) holds the items, named by the tokens that the group and calculator
// records keep; every change made here by code is quiet, and the selection is then shown explicitly.
#include <functional>
#include <string>
#include <vector>

#include "program/shell/control/DataList.h"
#include "program/shell/control/ShellPorts.h"
#include "program/shell/control/TreeRules.h"
#include "program/storage/Configuration.h"
#include "program/storage/ReportTemplateStore.h"

class ISettingsHost;

namespace shell {

struct TREE_PORTS {
  CConfiguration& config;
  IShellEngine& engine;
  IShellMessages& messages;
  IShellDialogs& dialogs;
  ISettingsHost& settings;  // the copy buffer's apply step
  CDataList& list;
  ITreeFrame& frame;
};

class CDeviceTree {
public:
  explicit CDeviceTree(const TREE_PORTS& ports);
  virtual ~CDeviceTree() = default;
  CDeviceTree(const CDeviceTree&) = delete;
  CDeviceTree& operator=(const CDeviceTree&) = delete;

  // The kind of the item (the selected one for 0); ITEM_NONE without an item.
  WORD GetItemKind(HTREEITEM item = 0) const;
  // The selected item's token, 0 for none.
  virtual HTREEITEM GetSelectedItem() const = 0;
  virtual HTREEITEM GetRootItem() const = 0;
  virtual HTREEITEM GetParentItem(HTREEITEM item) const = 0;
  virtual std::vector<HTREEITEM> GetChildItems(HTREEITEM item) const = 0;
  // -1 for a token that names no item.
  virtual int GetItemImage(HTREEITEM item) const = 0;
  // CP1251.
  virtual std::string GetItemText(HTREEITEM item) const = 0;

  void FillTree();
  void ShowSelection();
  void UpdateReportTemplateMenu();
  // A group's image follows its expansion.
  void OnItemExpanded(HTREEITEM item, bool expanded);

  // The command handlers of the tree's commands.
  void OnAddCounter();
  void OnAddGroup();
  void OnProperties();
  void OnCopyParams();
  void OnApplyParams();
  void OnDelete();
  void OnAutoPollParams();
  void OnMonitorParams();
  void OnCreateReportFromTemplate(WORD index);

  WORD m_wMode = MODE_DATABASE;
  WORD m_wSelGroupId[2]{};
  WORD m_wSelCounterId[2]{};
  WORD m_wReportCount = 0;
  WORD m_wReportIds[MAX_COUNTER_REPORTS]{};
  BOOL m_bReportMenuStale = FALSE;

protected:
  // The item operations of the window; none shows the selection.
  // A new last child (parent 0: a top-level item); 0 when it could not be made.
  virtual HTREEITEM InsertItem(HTREEITEM parent, const char* text, int image) = 0;
  // The item with everything under it; its tokens are never used again.
  virtual void DeleteItem(HTREEITEM item) = 0;
  virtual void DeleteAllItems() = 0;
  virtual void SetItemText(HTREEITEM item, const char* text) = 0;
  virtual void SetItemImage(HTREEITEM item, int image) = 0;
  virtual void SetSelectedItem(HTREEITEM item) = 0;
  virtual void SetItemExpanded(HTREEITEM item) = 0;
  // Orders the item's children by CompareItems, keeping the order of equal ones.
  virtual void SortChildItems(HTREEITEM item) = 0;
  // The calculator menu's report template submenu: enabled or greyed, and its items in order.
  virtual void SetReportMenu(BOOL enabled, const std::vector<std::string>& names) = 0;
  // The requisite check's question, over the tree.
  virtual IQuestionBox& Questions() = 0;

private:
  HTREEITEM AddCounterItem(HTREEITEM parent, COUNTER_RECORD& record, HTREEITEM* remembered);
  // A new item for a record that add puts into the configuration with the item's token; 0 after
  // the error message (itemError when no item could be made), the item removed again.
  HTREEITEM AddRecordItem(HTREEITEM parent, const char* text, int image, const char* itemError,
                          const std::function<BOOL(HTREEITEM)>& add);
  void AddDataItems(HTREEITEM counterItem, WORD deviceType);
  void Select(HTREEITEM item);
  void Expand(HTREEITEM item);
  // A calculator's item, or its parent for a data item.
  HTREEITEM CounterItemOf(HTREEITEM item) const;
  // The group or the root above the item (the item itself when it is one).
  HTREEITEM GroupOrRootOf(HTREEITEM item) const;
  void ShowCounterData(WORD kind, HTREEITEM counterItem);
  void ClearView();
  void ShowItemOfCounter(const COUNTER_RECORD& record);
  // The calculator of the selected item and its record; false after the error message.
  bool SelectedCounter(WORD* id, COUNTER_RECORD* record);
  bool SelectedGroup(WORD* id, GROUP_RECORD* record);
  // The default record's properties that the dialog made the new defaults; a refused store goes
  // unreported.
  void StoreDefaults(COUNTER_RECORD& defaults, const DEVICE_PROP& properties);
  // The copied sets onto one calculator and its record saved; false after the error message.
  bool ApplyTo(COUNTER_RECORD& record);
  void DeleteGroupItem(WORD id, HTREEITEM item);
  void DeleteCounterItem(WORD id, HTREEITEM item);
  // The list forgets a calculator that is no longer in the configuration: a new calculator given
  // the freed id would otherwise open on the old one's node, past its own tabs.
  void ForgetDeletedListCounter();
  bool Fail(const std::string& text);

  CConfiguration& m_Config;
  IShellEngine& m_Engine;
  IShellMessages& m_Messages;
  IShellDialogs& m_Dialogs;
  ISettingsHost& m_Settings;
  CDataList& m_List;
  ITreeFrame& m_Frame;
};

}  // namespace shell
