#pragma once
// What the calculator tree shows, without a window: the data items under a calculator by its
// device type, the images that give every item its kind, the order of the children of the root
// and of a group, and the items of the context menus.
#include <string>
#include <vector>

#include "include/ConfigRecords.h"
#include "program/shell/control/TreeItemKind.h"

namespace shell {

enum TREE_MODE : WORD { MODE_DATABASE = 0, MODE_MONITORING = 1 };

// Image 0 root, 1 and 2 a group closed and open, 3 to 6 a calculator, 7 to 15 the data kinds 4 to 12.
inline constexpr int kRootImage = 0;
inline constexpr int kGroupClosedImage = 1;
inline constexpr int kGroupOpenImage = 2;
inline constexpr int kCounterImage = 3;
inline constexpr int kImageCount = 16;

// The kind of an item from its image; ITEM_NONE for an image no item has.
WORD KindOfImage(int image);
// The image of a data item's kind (4..12).
int ImageOfDataKind(WORD kind);
// The data items under a calculator of the device type, in tree order.
std::vector<WORD> DataItemKinds(WORD deviceType);
// The text of a data item (CP1251).
const char* DataItemText(WORD kind);
const char* RootText();
// A calculator's image: 3, plus 1 with automatic polls on, plus 2 with monitoring on.
int CounterImage(const COUNTER_RECORD& record);

// The order of two children of the root or of a group: a group before a calculator, otherwise the
// texts byte by byte in CP1251 (unsigned bytes, case counts). Negative, 0 or positive.
int CompareItems(WORD kindA, const std::string& textA, WORD kindB, const std::string& textB);

// One entry of a context menu: a command, a separator (id 0, no submenu), or a submenu (its name,
// CP1251) whose entries follow up to the entry that closes it (id 0, bEnd).
struct MENU_ENTRY {
  UINT id = 0;
  const char* submenu = nullptr;
  bool bEnd = false;
};
// The menu of the root, a group or a calculator; empty for any other kind. The calculator's
// submenu "Создать отчет" holds the report templates and is filled apart.
std::vector<MENU_ENTRY> ContextMenuLayout(WORD kind);
// The text of a command in a context menu (CP1251); empty when the main menu has no such command.
std::string ContextMenuText(UINT id);
// The name of the report template submenu (CP1251).
const char* ReportSubmenuName();

// The report template commands of the calculator menu: 32834 + index, index 0..9.
inline constexpr UINT ID_REPORT_FROM_TEMPLATE = 32834;

}  // namespace shell
