#pragma once
// The month-range dialog (7003, "Диапазон месяцев"): one ARCHIVE_RANGE of kind 0 (explicit months)
// or 6 (the last N months). bCheck as in the day-range dialog.
#include "dialogs/common/DialogModel.h"
#include "include/ConfigRecords.h"
#include "platform/os/LocalClock.h"

namespace dlg {

// The years a year box lists: from `first` to the later of `last` and the year after now, so that
// the current year can always be entered.
std::vector<std::string> YearItems(WORD first, WORD last, const SYSTEMTIME& now);
// The entry of a year in such a list; -1 when it does not hold it.
int YearEntry(const std::vector<std::string>& items, WORD year);

class CMonthRangeModel : public CDialogModel {
public:
  CMonthRangeModel(const ARCHIVE_RANGE& range, BOOL bCheck, const osfs::LocalClock& clock = {});

  int Kind() const { return m_nKind; }
  bool OnOK(const Ask& ask);
  const ARCHIVE_RANGE& Range() const { return m_Range; }

private:
  void Changed(int id) override;
  void SelectKind(int kind);
  bool Build(ARCHIVE_RANGE& out) const;

  ARCHIVE_RANGE m_Range;
  BOOL m_bCheck;
  int m_nKind = 0;
};

}  // namespace dlg
