#include "program/shell/settings/GroupPropModel.h"

#include <cstring>

#include "platform/text/Cp1251.h"
#include "program/shell/settings/SettingsCommit.h"

CGroupPropModel::CGroupPropModel(const GROUP_RECORD* group) {
  ZeroRecord(m_Group);
  if (group) CopyRecord(m_Group, *group);
}

bool CGroupPropModel::Ok(ISettingsHost& host, const std::string& name) {
  const std::string text = name.substr(0, kMaxName);
  if (text.empty()) {
    ShowError(host, "Не введено имя группы!"_cp);
    return false;
  }
  if (text.find_first_not_of(" \t") == std::string::npos) {
    ShowError(host, "Некорректное имя группы!"_cp);
    return false;
  }
  GROUP_RECORD copy;
  CopyRecord(copy, m_Group);
  // The whole array is cleared so that no byte of a longer earlier name stays behind the terminator.
  std::memset(copy.szName, 0, sizeof copy.szName);
  CopyText(copy.szName, text.c_str());
  m_bChanged = SameRecord(copy, m_Group) ? FALSE : TRUE;
  CopyRecord(m_Group, copy);
  return true;
}
