#pragma once
// Dialog 160, the name of a new (all-zero record) or existing group.
#include <string>

#include "program/shell/settings/SettingsHost.h"

class CGroupPropModel {
public:
  static constexpr int kMaxName = 127;

  // group null: a new group.
  explicit CGroupPropModel(const GROUP_RECORD* group);

  // The edit's text when the dialog opens (CP1251).
  std::string Name() const { return m_Group.szName; }

  // Takes the edit's text (CP1251, cut to kMaxName). An empty name or one of blanks only is refused
  // (false: the edit gets the focus back); otherwise the record takes the name.
  bool Ok(ISettingsHost& host, const std::string& name);
  // After Ok: whether the record differs from the one given.
  BOOL Changed() const { return m_bChanged; }
  void GetGroup(GROUP_RECORD* out) const { CopyRecord(*out, m_Group); }

private:
  GROUP_RECORD m_Group;
  BOOL m_bChanged = FALSE;
};
