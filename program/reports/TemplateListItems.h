#pragma once
// The rows of a template list: the template's name as text, its id as item data, and the tick of the
// per-calculator list.
#include <string>
#include <vector>

#include "include/WinTypes.h"

struct TEMPLATE_ITEM {
  std::string strName;  // CP1251; empty for an id without a cached template
  WORD wId = 0;
  bool bChecked = false;
  bool operator==(const TEMPLATE_ITEM&) const = default;
};

// Sorts by name in unsigned CP1251 byte order, ascending; rows of equal names keep their order.
void SortTemplateItems(std::vector<TEMPLATE_ITEM>& items);

// The row of an id, or -1.
int FindTemplateItem(const std::vector<TEMPLATE_ITEM>& items, WORD id);

// A row with the cached template's name of an id.
TEMPLATE_ITEM CachedTemplateItem(WORD id);
