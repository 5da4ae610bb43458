#pragma once
// Dialog 199: which copied parameter sets are applied to one calculator, a group or all of them.
#include <string>

#include "include/WinTypes.h"

class CApplyParamsModel {
public:
  enum SET { MANUAL_QUERY, AUTO_QUERY, MONITOR, REPORTS, SET_COUNT };

  // The boxes show the switches; neither flag: one calculator.
  CApplyParamsModel(BOOL group, BOOL all);

  // "Укажите параметры, которые будут применены " and the target (CP1251).
  std::string GroupBoxText() const;
  bool Checked(SET set) const { return m_bChecked[set]; }
  void SetChecked(SET set, bool on) { m_bChecked[set] = on; }

  // Stores the boxes into the switches.
  void Ok();

private:
  BOOL m_bGroup;
  BOOL m_bAll;
  bool m_bChecked[SET_COUNT];
};
