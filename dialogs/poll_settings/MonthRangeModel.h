#pragma once
// The month-range dialog (7003, "Диапазон месяцев"): one ARCHIVE_RANGE of kind 0 (explicit months)
// or 6 (the last N months).
#include "dialogs/poll_settings/RangeModel.h"
#include "platform/os/LocalClock.h"

namespace dlg {

// The years a year box lists: from `first` to the later of `last` and the year after now, so that
// the current year can always be entered.
std::vector<std::string> YearItems(WORD first, WORD last, const SYSTEMTIME& now);
// The entry of a year in such a list; -1 when it does not hold it.
int YearEntry(const std::vector<std::string>& items, WORD year);

class CMonthRangeModel : public CRangeModel {
public:
  CMonthRangeModel(const ARCHIVE_RANGE& range, BOOL bCheck, const osfs::LocalClock& clock = {});

private:
  void Changed(int id) override;
  void SelectKind(int kind);
  bool Build(ARCHIVE_RANGE& out) const override;
};

}  // namespace dlg
