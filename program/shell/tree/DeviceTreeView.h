#pragma once
// The left pane of the main window: the configuration as a tree (the root, the groups, the
// calculators and, in database mode, one item per kind of stored data under each calculator).
// Its selection decides what the data list shows.
#include <QTreeWidget>
#include <unordered_map>

#include "program/shell/control/ShellPorts.h"
#include "program/shell/control/TreeItemKind.h"
#include "program/storage/Configuration.h"

namespace shell {

class CDataListView;

enum TREE_MODE : WORD { MODE_DATABASE = 0, MODE_MONITORING = 1 };

// The data items under a calculator of the device type, in tree order.
std::vector<WORD> DataItemKinds(WORD deviceType);
// A calculator's image: 3, plus 1 with automatic polls on, plus 2 with monitoring on.
int CounterImage(const COUNTER_RECORD& record);

struct TREE_PORTS {
  CConfiguration& config;
  IShellEngine& engine;
  IShellMessages& messages;
  CDataListView& list;
};

class CDeviceTreeView : public QTreeWidget {
public:
  CDeviceTreeView(const TREE_PORTS& ports, QWidget* parent = nullptr);

  // The kind of the item (the selected one when null); ITEM_NONE without an item.
  WORD GetItemKind(QTreeWidgetItem* item = nullptr) const;
  // The token that the records of groups and calculators keep for their item; 0 for none.
  HTREEITEM SelectedToken() const;
  HTREEITEM TokenOf(const QTreeWidgetItem* item) const;
  QTreeWidgetItem* ItemOf(HTREEITEM token) const;

  void FillTree();
  void ShowSelection();

  WORD m_wMode = MODE_DATABASE;
  WORD m_wSelGroupId[2]{};
  WORD m_wSelCounterId[2]{};

private:
  QTreeWidgetItem* AddItem(QTreeWidgetItem* parent, const char* text, int image);
  void AddCounter(QTreeWidgetItem* parent, COUNTER_RECORD& record, QTreeWidgetItem** remembered);
  // A calculator's item, or its parent for a data item.
  QTreeWidgetItem* CounterItem(QTreeWidgetItem* item) const;
  void ShowCounterData(QTreeWidgetItem* counterItem);
  void SetGroupImage(QTreeWidgetItem* item, int image);

  CConfiguration& m_Config;
  IShellEngine& m_Engine;
  IShellMessages& m_Messages;
  CDataListView& m_List;
  // Tokens are never used twice in a run: a record still holding an old one finds no item.
  HTREEITEM m_NextToken = 1;
  std::unordered_map<HTREEITEM, QTreeWidgetItem*> m_Items;
};

}  // namespace shell
