/*
 * Edits a private copy of the global apply switches: the constructor reads them, and Ok writes
 * them back for ApplyCopiedParams to use.
 */
#include "program/shell/settings/ApplyParamsModel.h"

#include "platform/text/Cp1251.h"
#include "program/shell/settings/CopiedParams.h"

namespace {

// Indexed by SET, so the entries must stay in the order of that enum.
BOOL* const kSwitches[CApplyParamsModel::SET_COUNT] = {&g_bApplyManualQuery, &g_bApplyAutoQuery, &g_bApplyMonitor,
                                                       &g_bApplyReports};

}  // namespace

CApplyParamsModel::CApplyParamsModel(BOOL group, BOOL all) : m_bGroup(group), m_bAll(all) {
  for (int i = 0; i < SET_COUNT; ++i) m_bChecked[i] = *kSwitches[i] != 0;
}

std::string CApplyParamsModel::GroupBoxText() const {
  // The flag for all calculators wins when both flags are set.
  const char* target = m_bAll ? "ко всем вычислителям"_cp : m_bGroup ? "к группе вычислителей"_cp : "к вычислителю"_cp;
  return std::string("Укажите параметры, которые будут применены "_cp) + target;
}

void CApplyParamsModel::Ok() {
  for (int i = 0; i < SET_COUNT; ++i) *kSwitches[i] = m_bChecked[i] ? TRUE : FALSE;
}
