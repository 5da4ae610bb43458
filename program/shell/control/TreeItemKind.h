#pragma once
// The kinds of the calculator tree's items; 0 when there is no item.
#include "include/WinTypes.h"

namespace shell {

enum TREE_ITEM_KIND : WORD {
  ITEM_NONE = 0,
  ITEM_ROOT = 1,
  ITEM_GROUP = 2,
  ITEM_COUNTER = 3,
  ITEM_CONFIG = 4,
  ITEM_CURRENT = 5,
  ITEM_HOURLY = 6,
  ITEM_DAILY = 7,
  ITEM_MONTHLY = 8,
  ITEM_GAS = 9,
  ITEM_NS_MONTHLY = 10,
  ITEM_POWER_INTERVALS = 11,
  ITEM_NS_INTERVALS = 12,
};

}  // namespace shell
