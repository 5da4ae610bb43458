/*
 * Turns the entries of a range dialog into its stored range, with the checks left to Build.
 */
#include "dialogs/poll_settings/RangeModel.h"

#include "platform/text/Cp1251.h"

namespace dlg {

const char* RangeErrorCaption() { return "Ошибка"_cp; }

bool CRangeModel::OnOK(const Ask& ask) {
  // A separate record keeps m_Range intact when Build fails.
  ARCHIVE_RANGE built;
  if (!Build(built)) {
    ask({"Архивный диапазон задан некорректно!"_cp, RangeErrorCaption(), MB_OK | MB_ICONERROR});
    return false;
  }
  m_Range = built;
  return true;
}

WORD CRangeModel::Entry(int id, int first, WORD stored, bool& missing) const {
  const std::optional<int> entry = Chosen(id);
  if (!entry) {
    // Set but not cleared here, so one flag can serve several calls.
    missing = true;
    return stored;
  }
  return static_cast<WORD>(*entry + first);
}

}  // namespace dlg
