/*
 * Holds the tree's rules as plain functions of kinds, images, records and texts, with no state
 * between calls. An item's image number doubles as its kind: CounterImage and ImageOfDataKind pick
 * the number, and KindOfImage reads the kind back, so their arithmetic must change together. Menus
 * are described as flat lists of entries, whose command texts are looked up separately by id.
 */
#include "program/shell/control/TreeRules.h"

#include <algorithm>

#include "platform/text/Cp1251.h"
#include "program/shell/control/CommandTable.h"

namespace shell {

WORD KindOfImage(int image) {
  if (image < kRootImage || image >= kImageCount) return ITEM_NONE;
  if (image == kRootImage) return ITEM_ROOT;
  if (image <= kGroupOpenImage) return ITEM_GROUP;
  // The four calculator images, 3 to 6, all mean the same kind.
  if (image <= kCounterImage + 3) return ITEM_COUNTER;
  // The inverse of ImageOfDataKind: image 7 gives 4, ITEM_CONFIG, and image 15 gives 12,
  // ITEM_NS_INTERVALS.
  return static_cast<WORD>(image - 3);
}

// Valid only for data kinds: ITEM_COUNTER, 3, would give 6, which is a calculator's image.
int ImageOfDataKind(WORD kind) { return kind + 3; }

// Kinds are pushed in the order they appear in the tree. Type 4 gets all nine; type 1 gets six,
// with gas but no months; a type named in no condition gets the four common ones and
// ITEM_NS_MONTHLY.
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
    case ITEM_NS_INTERVALS: return "Архив интервалов НС"_cp;
    default: return "";
  }
}

const char* RootText() { return "ВЫЧИСЛИТЕЛИ И ГРУППЫ"_cp; }

int CounterImage(const COUNTER_RECORD& r) {
  // The two additions are independent, so each combination has its own image: polls only gives 4,
  // monitoring only 5, both 6.
  return kCounterImage + (r.AutoQueryProp.bAutoPoll ? 1 : 0) + (r.MonitorProp.bEnabled ? 2 : 0);
}

int CompareItems(WORD kindA, const std::string& textA, WORD kindB, const std::string& textB) {
  const bool groupA = kindA == ITEM_GROUP, groupB = kindB == ITEM_GROUP;
  // Reached with different flags only, so exactly one side is a group. Two groups, or two items
  // that are not groups, go on to the texts.
  if (groupA != groupB) return groupA ? -1 : 1;
  // char is signed here: compare as the unsigned bytes of the code page.
  const std::size_t n = std::min(textA.size(), textB.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto a = static_cast<unsigned char>(textA[i]), b = static_cast<unsigned char>(textB[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  // When one text begins with the other, the shorter comes first: "AB" stands before "ABC".
  return textA.size() == textB.size() ? 0 : (textA.size() < textB.size() ? -1 : 1);
}

std::vector<MENU_ENTRY> ContextMenuLayout(WORD kind) {
  // Both have id 0 and no submenu name; only bEnd tells the end of a submenu from a separator.
  const MENU_ENTRY separator{}, end{0, nullptr, true};
  const char* edit = "Редактировать"_cp;
  switch (kind) {
    case ITEM_ROOT: return {{ID_ADD_COUNTER}, {ID_ADD_GROUP}, separator, {ID_APPLY_PARAMS}};
    case ITEM_GROUP:
      return {{ID_POLL_GROUP}, {ID_ADD_COUNTER},  separator, {ID_EXPORT_GROUP}, separator, {0, edit},
              {ID_PROPERTIES}, {ID_APPLY_PARAMS}, separator, {ID_DELETE},       end};
    case ITEM_COUNTER:
      // The report submenu is closed right after it is opened, leaving a place for the templates.
      // Each submenu opened here needs its own end entry, or the commands after it would fall
      // inside it.
      return {{ID_POLL_COUNTER},
              {ID_AUTO_POLL_PARAMS},
              {ID_MONITOR_PARAMS},
              separator,
              {0, ReportSubmenuName()},
              end,
              {ID_COUNTER_TEMPLATES},
              {ID_EXPORT_COUNTER},
              separator,
              {0, edit},
              {ID_PROPERTIES},
              separator,
              {ID_COPY_PARAMS},
              {ID_APPLY_PARAMS},
              separator,
              {ID_DELETE},
              end};
    default: return {};
  }
}

std::string ContextMenuText(UINT id) {
  // These commands have their own wording in context menus; the others take theirs from the
  // command table.
  switch (id) {
    case ID_POLL_COUNTER: return "Ручной опрос..."_cp;
    case ID_AUTO_POLL_PARAMS: return "Автоматический опрос..."_cp;
    case ID_MONITOR_PARAMS: return "Мониторинг..."_cp;
    case ID_POLL_GROUP: return "Ручной опрос группы..."_cp;
    case ID_EXPORT_COUNTER:
    case ID_EXPORT_GROUP: return "Экспорт в Microsoft Excel..."_cp;
    case ID_COUNTER_TEMPLATES: return "Шаблоны отчетов..."_cp;
    default: break;
  }
  const COMMAND_ROW* row = FindCommand(id);
  if (!row) return {};
  const std::string text = row->text;
  // Cuts the text at the first tab. Without a tab, find gives npos and substr returns the whole
  // text.
  return text.substr(0, text.find('\t'));
}

const char* ReportSubmenuName() { return "Создать отчет"_cp; }

}  // namespace shell
