/*
 * Collects calculator ids from the configuration for one tree item, for a group or for the whole
 * program. Each function reports a failed lookup through Fail, which shows the message and returns
 * false, so a caller can stop on false without a message of its own.
 */
#include "program/shell/control/CounterLists.h"

#include "platform/text/Cp1251.h"

namespace shell {
namespace {

bool Fail(IShellMessages& messages, const std::string& text) {
  ShowErrorMessage(messages, text.c_str());
  return false;
}

}  // namespace

bool CounterOfItem(CConfiguration& config, IShellMessages& messages, HTREEITEM item, WORD* id) {
  *id = config.GetCounterIdByItem(item);
  return *id != 0 || Fail(messages, config.m_strLastError);
}

bool GroupCountersOfItem(CConfiguration& config, IShellMessages& messages, HTREEITEM item, WORD* groupId,
                         std::vector<WORD>* ids) {
  *groupId = config.GetGroupIdByItem(item);
  // Id 0 means that no group was found; m_strLastError then supplies the message.
  if (*groupId == 0) return Fail(messages, config.m_strLastError);
  WORD count = 0;
  if (!config.GetGroupCounterIds(*groupId, &count, ids)) return Fail(messages, config.m_strLastError);
  if (count == 0 || ids->empty()) return Fail(messages, "В данной группе нет ни одного вычислителя !"_cp);
  return true;
}

bool AllCountersByName(CConfiguration& config, IShellMessages& messages, std::vector<WORD>* ids) {
  ids->clear();
  for (const COUNTER_RECORD& c : config.m_Counters) ids->push_back(c.wCounterId);
  // The ids are sorted in place, so the vector must be filled first.
  return config.SortCounterIds(static_cast<WORD>(ids->size()), ids->data()) || Fail(messages, config.m_strLastError);
}

}  // namespace shell
