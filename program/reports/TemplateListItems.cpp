/*
 * Builds rows for template lists from the template cache, orders them by name and finds a row by
 * its id.
 */
#include "program/reports/TemplateListItems.h"

#include <algorithm>
#include <cstring>

#include "program/storage/ReportTemplateStore.h"

void SortTemplateItems(std::vector<TEMPLATE_ITEM>& items) {
  // std::string compares its characters as unsigned bytes, which is CP1251's byte order.
  std::stable_sort(items.begin(), items.end(),
                   [](const TEMPLATE_ITEM& a, const TEMPLATE_ITEM& b) { return a.strName < b.strName; });
}

int FindTemplateItem(const std::vector<TEMPLATE_ITEM>& items, WORD id) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].wId == id) return static_cast<int>(i);
  return -1;
}

TEMPLATE_ITEM CachedTemplateItem(WORD id) {
  TEMPLATE_ITEM item;
  item.wId = id;
  // The name ends at its terminator or at the array's full size, so a szName filled to its last
  // byte is still read within bounds.
  if (const REPORT_PROP* prop = CReportTemplateStore::FindTemplate(id))
    item.strName.assign(prop->szName, strnlen(prop->szName, sizeof prop->szName));
  return item;
}
