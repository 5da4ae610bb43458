#pragma once
// The day-range dialog (7002, "Диапазон дат"): one ARCHIVE_RANGE of kind 0..5.
#include "dialogs/poll_settings/RangeModel.h"
#include "platform/os/LocalClock.h"

namespace dlg {

// A stored kind outside 0..5 leaves no kind chosen.
class CDayRangeModel : public CRangeModel {
public:
  CDayRangeModel(const ARCHIVE_RANGE& range, BOOL bCheck, const osfs::LocalClock& clock = {});

private:
  void Changed(int id) override;
  void SelectKind(int kind);
  bool Build(ARCHIVE_RANGE& out) const override;
};

}  // namespace dlg
